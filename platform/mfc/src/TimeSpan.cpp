#include "TimeSpan.h"

CString CTimeSpan::Format(LPCTSTR format) const {
  CString text;
  for (const wchar_t* p = format; p && *p; ++p) {
    if (*p != L'%' || p[1] == 0) {
      text += *p;
      continue;
    }
    switch (*++p) {
      case L'D': text.AppendFormat(L"%I64d", GetDays()); break;
      case L'H': text.AppendFormat(L"%02ld", GetHours()); break;
      case L'M': text.AppendFormat(L"%02ld", GetMinutes()); break;
      case L'S': text.AppendFormat(L"%02ld", GetSeconds()); break;
      default: text += *p; break;
    }
  }
  return text;
}
