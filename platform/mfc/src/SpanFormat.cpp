#include "SpanFormat.h"

CString FormatSpanText(LPCTSTR format, int64_t days, LONG hours, LONG minutes, LONG seconds) {
  CString text;
  for (const wchar_t* p = format; p && *p; ++p) {
    if (*p != L'%' || p[1] == 0) {
      text += *p;
      continue;
    }
    switch (*++p) {
      case L'D': text.AppendFormat(L"%I64d", days); break;
      case L'H': text.AppendFormat(L"%02ld", hours); break;
      case L'M': text.AppendFormat(L"%02ld", minutes); break;
      case L'S': text.AppendFormat(L"%02ld", seconds); break;
      default: text += *p; break;
    }
  }
  return text;
}
