#include <unistd.h>

#include <cstring>
#include <cwchar>

#include "ProcessInfo.h"
#include "ProcessObject.h"
#include "PseudoHandles.h"
#include "win/kernel.h"

namespace {

// A process token: root is the elevated administrator, every other user a
// standard user without a split token.
class TokenObject : public qw::KernelObject {
 public:
  explicit TokenObject(uid_t owner) : owner_(owner) {}
  bool IsAdministrator() const { return owner_ == 0; }

 private:
  const uid_t owner_;
};

// The one privilege this platform names; only root holds it.
constexpr LUID kDebugPrivilege = {20, 0};

struct Sid {
  SID_IDENTIFIER_AUTHORITY authority;
  BYTE count;
  DWORD subAuthorities[8];
};

BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

bool IsAdministratorsGroup(const Sid& sid) {
  static const SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
  return std::memcmp(sid.authority.Value, nt.Value, sizeof(nt.Value)) == 0 && sid.count == 2 &&
         sid.subAuthorities[0] == SECURITY_BUILTIN_DOMAIN_RID && sid.subAuthorities[1] == DOMAIN_ALIAS_RID_ADMINS;
}

template <class T>
BOOL Answer(const T& value, LPVOID buffer, DWORD length, PDWORD returned) {
  if (returned) *returned = sizeof(T);
  if (!buffer || length < sizeof(T)) return Fail(ERROR_INSUFFICIENT_BUFFER);
  std::memcpy(buffer, &value, sizeof(T));
  return TRUE;
}

}  // namespace

WIN_EXTERN_C_BEGIN

BOOL WINAPI OpenProcessToken(HANDLE ProcessHandle, DWORD DesiredAccess, PHANDLE TokenHandle) {
  if (!TokenHandle) return Fail(ERROR_INVALID_PARAMETER);
  auto process = std::dynamic_pointer_cast<qw::ProcessObject>(qw::ResolveHandle(ProcessHandle));
  if (!process || process->Pid() == 0) return Fail(ERROR_INVALID_HANDLE);
  uid_t owner = ::geteuid();
  if (static_cast<pid_t>(process->Pid()) != ::getpid()) {
    const auto info = qw::ReadProcessInfo(static_cast<pid_t>(process->Pid()));
    if (!info) return Fail(ERROR_INVALID_HANDLE);
    owner = info->owner;
  }
  *TokenHandle = qw::RegisterHandle(std::make_shared<TokenObject>(owner));
  return TRUE;
}

BOOL WINAPI GetTokenInformation(HANDLE TokenHandle, TOKEN_INFORMATION_CLASS TokenInformationClass,
                                LPVOID TokenInformation, DWORD TokenInformationLength, PDWORD ReturnLength) {
  auto token = qw::LookupHandleAs<TokenObject>(TokenHandle);
  if (!token) return Fail(ERROR_INVALID_HANDLE);
  switch (TokenInformationClass) {
    case TokenElevation:
      return Answer(TOKEN_ELEVATION{token->IsAdministrator() ? 1u : 0u}, TokenInformation, TokenInformationLength,
                    ReturnLength);
    case TokenElevationType:
      return Answer(TokenElevationTypeDefault, TokenInformation, TokenInformationLength, ReturnLength);
    default:
      return Fail(ERROR_INVALID_PARAMETER);
  }
}

BOOL WINAPI LookupPrivilegeValueW(LPCWSTR lpSystemName, LPCWSTR lpName, PLUID lpLuid) {
  if (!lpName || !lpLuid) return Fail(ERROR_INVALID_PARAMETER);
  if (std::wcscmp(lpName, SE_DEBUG_NAME) != 0) return Fail(ERROR_NO_SUCH_PRIVILEGE);
  *lpLuid = kDebugPrivilege;
  return TRUE;
}

// Succeeds as the system does, and reports with ERROR_NOT_ALL_ASSIGNED when
// the token does not hold a privilege asked for.
BOOL WINAPI AdjustTokenPrivileges(HANDLE TokenHandle, BOOL DisableAllPrivileges, PTOKEN_PRIVILEGES NewState,
                                  DWORD BufferLength, PTOKEN_PRIVILEGES PreviousState, PDWORD ReturnLength) {
  auto token = qw::LookupHandleAs<TokenObject>(TokenHandle);
  if (!token) return Fail(ERROR_INVALID_HANDLE);
  if (!DisableAllPrivileges && !NewState) return Fail(ERROR_INVALID_PARAMETER);
  if (ReturnLength) *ReturnLength = 0;
  const bool enables = !DisableAllPrivileges && NewState->PrivilegeCount > 0;
  SetLastError(enables && !token->IsAdministrator() ? ERROR_NOT_ALL_ASSIGNED : ERROR_SUCCESS);
  return TRUE;
}

BOOL WINAPI AllocateAndInitializeSid(PSID_IDENTIFIER_AUTHORITY pIdentifierAuthority, BYTE nSubAuthorityCount,
                                     DWORD nSubAuthority0, DWORD nSubAuthority1, DWORD nSubAuthority2,
                                     DWORD nSubAuthority3, DWORD nSubAuthority4, DWORD nSubAuthority5,
                                     DWORD nSubAuthority6, DWORD nSubAuthority7, PSID* pSid) {
  if (!pIdentifierAuthority || !pSid || nSubAuthorityCount > 8) return Fail(ERROR_INVALID_PARAMETER);
  *pSid = new Sid{*pIdentifierAuthority,
                  nSubAuthorityCount,
                  {nSubAuthority0, nSubAuthority1, nSubAuthority2, nSubAuthority3, nSubAuthority4, nSubAuthority5,
                   nSubAuthority6, nSubAuthority7}};
  return TRUE;
}

PVOID WINAPI FreeSid(PSID pSid) {
  delete static_cast<Sid*>(pSid);
  return nullptr;
}

// A null token stands for the caller's own.
BOOL WINAPI CheckTokenMembership(HANDLE TokenHandle, PSID SidToCheck, PBOOL IsMember) {
  if (!SidToCheck || !IsMember) return Fail(ERROR_INVALID_PARAMETER);
  bool administrator = ::geteuid() == 0;
  if (TokenHandle) {
    auto token = qw::LookupHandleAs<TokenObject>(TokenHandle);
    if (!token) return Fail(ERROR_INVALID_HANDLE);
    administrator = token->IsAdministrator();
  }
  *IsMember = IsAdministratorsGroup(*static_cast<Sid*>(SidToCheck)) && administrator ? TRUE : FALSE;
  return TRUE;
}

WIN_EXTERN_C_END
