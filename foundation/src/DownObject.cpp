#include "DownObject.h"

#include <cwchar>

void CDownObject::SetDownFileName(const wchar_t* name) {
  if (name == nullptr) name = L"";
  wcsncpy(m_szDownFileName, name, MAX_PATH - 1);
  m_szDownFileName[MAX_PATH - 1] = L'\0';
}
