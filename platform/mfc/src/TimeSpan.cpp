#include "TimeSpan.h"

#include "SpanFormat.h"

CString CTimeSpan::Format(LPCTSTR format) const {
  return FormatSpanText(format, GetDays(), GetHours(), GetMinutes(), GetSeconds());
}
