#include "apoyo/permisos.h"

#ifdef _WIN32
#include <windows.h>
// windows.h first: the security headers need its types.
#include <aclapi.h>

#include <vector>
#endif

namespace quelvara::prueba {

bool solo_para_el_duenio(const std::filesystem::path& archivo) {
#ifdef _WIN32
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
  DWORD largo = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &largo);
  std::vector<BYTE> buf(largo);
  const bool ok_token = largo && GetTokenInformation(token, TokenUser, buf.data(), largo, &largo);
  CloseHandle(token);
  if (!ok_token) return false;
  EXPLICIT_ACCESSW ea{};
  ea.grfAccessPermissions = GENERIC_ALL;
  ea.grfAccessMode = SET_ACCESS;
  ea.grfInheritance = NO_INHERITANCE;
  ea.Trustee.TrusteeForm = TRUSTEE_IS_SID;
  ea.Trustee.TrusteeType = TRUSTEE_IS_USER;
  ea.Trustee.ptstrName = static_cast<LPWSTR>(reinterpret_cast<TOKEN_USER*>(buf.data())->User.Sid);
  PACL acl = nullptr;
  if (SetEntriesInAclW(1, &ea, nullptr, &acl) != ERROR_SUCCESS) return false;
  std::wstring nombre = archivo.wstring();
  const DWORD r = SetNamedSecurityInfoW(nombre.data(), SE_FILE_OBJECT,
                                        DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                                        nullptr, acl, nullptr);
  LocalFree(acl);
  return r == ERROR_SUCCESS;
#else
  using std::filesystem::perms;
  std::error_code ec;
  std::filesystem::permissions(archivo, perms::owner_read | perms::owner_write, ec);
  return !ec;
#endif
}

}  // namespace quelvara::prueba
