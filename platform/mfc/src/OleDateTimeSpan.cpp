#include "OleDateTimeSpan.h"

#include <cmath>

void COleDateTimeSpan::SetDateTimeSpan(LONG days, int hours, int minutes, int seconds) {
  m_span = days + (hours * 3600.0 + minutes * 60.0 + seconds) / 86400.0;
  m_status = valid;
}

int64_t COleDateTimeSpan::TotalWholeSeconds() const { return std::llround(m_span * 86400.0); }

CString COleDateTimeSpan::Format(LPCTSTR format) const {
  CString text;
  for (const wchar_t* p = format; p && *p; ++p) {
    if (*p != L'%' || p[1] == 0) {
      text += *p;
      continue;
    }
    switch (*++p) {
      case L'D': text.AppendFormat(L"%ld", GetDays()); break;
      case L'H': text.AppendFormat(L"%02ld", GetHours()); break;
      case L'M': text.AppendFormat(L"%02ld", GetMinutes()); break;
      case L'S': text.AppendFormat(L"%02ld", GetSeconds()); break;
      default: text += *p; break;
    }
  }
  return text;
}
