#include <windows.h>

#include <system_error>

#include "platform/proceso.h"
#include "platform/rutas.h"

namespace quelvara::plataforma {

namespace {

std::wstring ancho(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring w(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), w.data(), n);
  return w;
}

// One argument quoted the way the C runtime splits a command line back.
void agregar_argumento(std::wstring& linea, const std::wstring& a) {
  if (!linea.empty()) linea += L' ';
  if (!a.empty() && a.find_first_of(L" \t\"") == std::wstring::npos) {
    linea += a;
    return;
  }
  linea += L'"';
  size_t barras = 0;
  for (wchar_t c : a) {
    if (c == L'\\') {
      ++barras;
      continue;
    }
    if (c == L'"') linea.append(barras * 2 + 1, L'\\');
    else linea.append(barras, L'\\');
    barras = 0;
    linea += c;
  }
  linea.append(barras * 2, L'\\');
  linea += L'"';
}

HANDLE heredable(const std::filesystem::path& archivo) {
  if (archivo.empty()) return INVALID_HANDLE_VALUE;
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  return CreateFileW(archivo.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &sa,
                     CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

std::unique_ptr<Proceso> Proceso::iniciar(const std::filesystem::path& programa,
                                          const std::vector<std::string>& argumentos,
                                          const std::filesystem::path& salida, const std::filesystem::path& errores) {
  std::wstring linea;
  agregar_argumento(linea, programa.wstring());
  for (const auto& a : argumentos) agregar_argumento(linea, ancho(a));
  HANDLE out = heredable(salida), err = heredable(errores);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  si.hStdOutput = out != INVALID_HANDLE_VALUE ? out : GetStdHandle(STD_OUTPUT_HANDLE);
  si.hStdError = err != INVALID_HANDLE_VALUE ? err : GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION pi{};
  // A start refused for want of system resources is tried again a few times:
  // a loaded machine (or wine's server under many quick starts) may refuse
  // one for a moment.
  BOOL ok = FALSE;
  DWORD e = 0;
  for (int intento = 1; intento <= 5; ++intento) {
    std::wstring copia = linea;  // CreateProcessW may write into the command line
    ok = CreateProcessW(programa.c_str(), copia.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
    e = ok ? 0 : GetLastError();
    if (ok || (e != ERROR_INTERNAL_ERROR && e != ERROR_NOT_ENOUGH_MEMORY && e != ERROR_NO_SYSTEM_RESOURCES &&
               e != ERROR_COMMITMENT_LIMIT))
      break;
    Sleep(static_cast<DWORD>(100 * intento));
  }
  if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
  if (err != INVALID_HANDLE_VALUE) CloseHandle(err);
  if (!ok) throw std::system_error(static_cast<int>(e), std::system_category(), "spawn " + texto_utf8(programa));
  CloseHandle(pi.hThread);
  std::unique_ptr<Proceso> p(new Proceso());
  p->h_ = reinterpret_cast<intptr_t>(pi.hProcess);
  return p;
}

Proceso::~Proceso() {
  if (h_ == -1) return;
  if (!terminado_) {
    matar();
    esperar();
  }
  CloseHandle(reinterpret_cast<HANDLE>(h_));
}

int Proceso::esperar() {
  if (terminado_) return estado_;
  HANDLE h = reinterpret_cast<HANDLE>(h_);
  WaitForSingleObject(h, INFINITE);
  DWORD codigo = 0;
  GetExitCodeProcess(h, &codigo);
  terminado_ = true;
  // A child ended by matar() reports the code given to TerminateProcess.
  estado_ = codigo == 0xDEAD ? -1 : static_cast<int>(codigo);
  return estado_;
}

void Proceso::matar() {
  if (!terminado_) TerminateProcess(reinterpret_cast<HANDLE>(h_), 0xDEAD);
}

}  // namespace quelvara::plataforma
