#include "UserPrivilegeManger.h"

#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cwchar>

#include "AutoLock.h"

namespace {

// The piece's leading decimal number; 0 when it has none or does not fit.
int PieceValue(const std::wstring& piece) {
  errno = 0;
  wchar_t* end = nullptr;
  const long value = wcstol(piece.c_str(), &end, 10);
  if (errno == ERANGE || value > INT_MAX || value < INT_MIN) return 0;
  return static_cast<int>(value);
}

bool AnsiToWide(const char* text, std::wstring& out) {
  const int length = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  if (length <= 0) return false;
  out.assign(static_cast<size_t>(length), L'\0');
  if (MultiByteToWideChar(CP_ACP, 0, text, -1, out.data(), length) <= 0) return false;
  out.resize(static_cast<size_t>(length - 1));
  return true;
}

}  // namespace

int CUserPrivilegeManger::HasPrivilege(int right) {
  if (m_nRestricted.load() == 0) return 1;
  CAutoLock guard(&m_Lock);
  return std::find(m_vecRights.begin(), m_vecRights.end(), right) != m_vecRights.end() ? 1 : 0;
}

bool CUserPrivilegeManger::IsAllPrivilege() const { return m_nRestricted.load() == 0; }

void CUserPrivilegeManger::SetPrivilege(int restricted, const char* list) {
  CAutoLock guard(&m_Lock);
  m_vecRights.clear();
  m_nRestricted.store(restricted);
  if (restricted == 0 || list == nullptr) return;
  std::wstring text;
  if (AnsiToWide(list, text)) ParsePrivilegeList(text, L',', m_vecRights);
}

void CUserPrivilegeManger::ParsePrivilegeList(const std::wstring& text, wchar_t separator, std::vector<int>& rights) {
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(separator, start);
    if (end == std::wstring::npos) end = text.size();
    const std::wstring piece = text.substr(start, end - start);
    if (!piece.empty()) {
      const int value = PieceValue(piece);
      if (value >= 1) rights.push_back(value);
    }
    start = end + 1;
  }
}
