#include <windows.h>
// windows.h first: the security headers need its types.
#include <aclapi.h>
#include <sddl.h>

#include <vector>

#include "platform/propietario.h"

namespace quelvara::plataforma {

namespace {

// The SID of the user running the program.
std::vector<BYTE> sid_actual() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
  DWORD largo = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &largo);
  std::vector<BYTE> buf(largo);
  std::vector<BYTE> sid;
  if (largo && GetTokenInformation(token, TokenUser, buf.data(), largo, &largo)) {
    PSID s = reinterpret_cast<TOKEN_USER*>(buf.data())->User.Sid;
    sid.assign(static_cast<BYTE*>(s), static_cast<BYTE*>(s) + GetLengthSid(s));
  }
  CloseHandle(token);
  return sid;
}

}  // namespace

bool del_usuario_actual(const std::filesystem::path& archivo) {
  PSID duenio = nullptr;
  PSECURITY_DESCRIPTOR sd = nullptr;
  if (GetNamedSecurityInfoW(archivo.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &duenio, nullptr, nullptr,
                            nullptr, &sd) != ERROR_SUCCESS)
    return false;
  std::vector<BYTE> yo = sid_actual();
  const bool ok = !yo.empty() && duenio && EqualSid(duenio, yo.data());
  LocalFree(sd);
  return ok;
}

bool solo_del_propietario(const std::filesystem::path& archivo) {
  PSID duenio = nullptr;
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR sd = nullptr;
  if (GetNamedSecurityInfoW(archivo.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                            &duenio, nullptr, &dacl, nullptr, &sd) != ERROR_SUCCESS)
    return false;
  // No list at all grants everyone everything.
  bool ok = dacl != nullptr;
  BYTE sistema[SECURITY_MAX_SID_SIZE], administradores[SECURITY_MAX_SID_SIZE];
  DWORD n1 = sizeof sistema, n2 = sizeof administradores;
  ok = ok && CreateWellKnownSid(WinLocalSystemSid, nullptr, sistema, &n1) &&
       CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, administradores, &n2);
  for (DWORD i = 0; ok && i < dacl->AceCount; ++i) {
    void* ace = nullptr;
    if (!GetAce(dacl, i, &ace)) {
      ok = false;
      break;
    }
    const auto* cab = static_cast<ACE_HEADER*>(ace);
    if (cab->AceType != ACCESS_ALLOWED_ACE_TYPE) continue;  // denials only take away
    PSID quien = &static_cast<ACCESS_ALLOWED_ACE*>(ace)->SidStart;
    ok = EqualSid(quien, duenio) || EqualSid(quien, sistema) || EqualSid(quien, administradores);
  }
  LocalFree(sd);
  return ok;
}

}  // namespace quelvara::plataforma
