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

bool es(PSID sid, WELL_KNOWN_SID_TYPE tipo) {
  BYTE conocido[SECURITY_MAX_SID_SIZE];
  DWORD n = sizeof conocido;
  return CreateWellKnownSid(tipo, nullptr, conocido, &n) && EqualSid(sid, conocido);
}

// Rights that give nothing of the contents: waiting on the file, reading its
// access list, its attributes and extended attributes.
constexpr ACCESS_MASK kInofensivos = SYNCHRONIZE | READ_CONTROL | FILE_READ_ATTRIBUTES | FILE_READ_EA;

// The SID of an ACE that grants, or nullptr for one that does not (denials
// only take away; audit entries do not belong to access). `reconocida` turns
// false for a type whose layout is not known here, which is refused.
PSID sid_que_recibe(const ACE_HEADER* cab, ACCESS_MASK& derechos, bool& reconocida) {
  reconocida = true;
  switch (cab->AceType) {
    case ACCESS_ALLOWED_ACE_TYPE:
    case ACCESS_ALLOWED_CALLBACK_ACE_TYPE: {
      // Same layout: the condition of a callback entry may hold, so it counts.
      const auto* a = reinterpret_cast<const ACCESS_ALLOWED_ACE*>(cab);
      derechos = a->Mask;
      return const_cast<DWORD*>(&a->SidStart);
    }
    case ACCESS_ALLOWED_OBJECT_ACE_TYPE:
    case ACCESS_ALLOWED_CALLBACK_OBJECT_ACE_TYPE: {
      // The SID follows the object types that are present.
      const auto* a = reinterpret_cast<const ACCESS_ALLOWED_OBJECT_ACE*>(cab);
      derechos = a->Mask;
      const BYTE* p = reinterpret_cast<const BYTE*>(&a->ObjectType);
      if (a->Flags & ACE_OBJECT_TYPE_PRESENT) p += sizeof(GUID);
      if (a->Flags & ACE_INHERITED_OBJECT_TYPE_PRESENT) p += sizeof(GUID);
      return const_cast<BYTE*>(p);
    }
    case ACCESS_DENIED_ACE_TYPE:
    case ACCESS_DENIED_OBJECT_ACE_TYPE:
    case ACCESS_DENIED_CALLBACK_ACE_TYPE:
    case ACCESS_DENIED_CALLBACK_OBJECT_ACE_TYPE:
    case SYSTEM_AUDIT_ACE_TYPE:
    case SYSTEM_ALARM_ACE_TYPE:
    case SYSTEM_AUDIT_OBJECT_ACE_TYPE:
    case SYSTEM_ALARM_OBJECT_ACE_TYPE:
    case SYSTEM_AUDIT_CALLBACK_ACE_TYPE:
    case SYSTEM_ALARM_CALLBACK_ACE_TYPE:
    case SYSTEM_AUDIT_CALLBACK_OBJECT_ACE_TYPE:
    case SYSTEM_ALARM_CALLBACK_OBJECT_ACE_TYPE:
    case SYSTEM_MANDATORY_LABEL_ACE_TYPE: return nullptr;
    default:  // a compound entry, or one of a later system
      reconocida = false;
      return nullptr;
  }
}

}  // namespace

bool duenio_admitido(const void* sid) {
  if (!sid) return false;
  PSID s = const_cast<void*>(sid);
  // An installer run as administrator leaves its files to the Administrators.
  if (es(s, WinBuiltinAdministratorsSid)) return true;
  const std::vector<BYTE> yo = sid_actual();
  return !yo.empty() && EqualSid(s, const_cast<BYTE*>(yo.data()));
}

bool lista_solo_del_usuario(const void* lista) {
  // No list at all grants everyone everything.
  if (!lista) return false;
  auto* dacl = static_cast<ACL*>(const_cast<void*>(lista));
  const std::vector<BYTE> yo = sid_actual();
  if (yo.empty()) return false;
  for (DWORD i = 0; i < dacl->AceCount; ++i) {
    void* ace = nullptr;
    if (!GetAce(dacl, i, &ace)) return false;
    const auto* cab = static_cast<const ACE_HEADER*>(ace);
    if (cab->AceFlags & INHERIT_ONLY_ACE) continue;  // for what is created inside, not for the file
    ACCESS_MASK derechos = 0;
    bool reconocida = true;
    PSID quien = sid_que_recibe(cab, derechos, reconocida);
    if (!reconocida) return false;
    if (!quien || (derechos & ~kInofensivos) == 0) continue;
    if (!IsValidSid(quien)) return false;
    if (EqualSid(quien, const_cast<BYTE*>(yo.data())) || es(quien, WinLocalSystemSid) ||
        es(quien, WinBuiltinAdministratorsSid) || es(quien, WinCreatorOwnerRightsSid))
      continue;
    return false;
  }
  return true;
}

bool del_usuario_actual(const std::filesystem::path& archivo) {
  PSID duenio = nullptr;
  PSECURITY_DESCRIPTOR sd = nullptr;
  if (GetNamedSecurityInfoW(archivo.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &duenio, nullptr, nullptr,
                            nullptr, &sd) != ERROR_SUCCESS)
    return false;
  const bool ok = duenio_admitido(duenio);
  LocalFree(sd);
  return ok;
}

bool solo_del_propietario(const std::filesystem::path& archivo) {
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR sd = nullptr;
  if (GetNamedSecurityInfoW(archivo.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl,
                            nullptr, &sd) != ERROR_SUCCESS)
    return false;
  const bool ok = lista_solo_del_usuario(dacl);
  LocalFree(sd);
  return ok;
}

const char* acceso_exigido() { return "en Propiedades > Seguridad, solo su usuario, SYSTEM y Administradores"; }

}  // namespace quelvara::plataforma
