/*
 * Holds a span as a fractional count of days; whole seconds come from rounding, because most times
 * of day have no exact binary fraction.
 */
#include "OleDateTimeSpan.h"

#include "SpanFormat.h"

#include <cmath>

void COleDateTimeSpan::SetDateTimeSpan(LONG days, int hours, int minutes, int seconds) {
  m_span = days + (hours * 3600.0 + minutes * 60.0 + seconds) / 86400.0;
  m_status = valid;
}

int64_t COleDateTimeSpan::TotalWholeSeconds() const { return std::llround(m_span * 86400.0); }

CString COleDateTimeSpan::Format(LPCTSTR format) const {
  return FormatSpanText(format, GetDays(), GetHours(), GetMinutes(), GetSeconds());
}
