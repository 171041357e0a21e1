/*
 * Splits a pattern once into an ordered list of fields and literals, then shows, steps and sets
 * parts of a SYSTEMTIME by that list. The whole text is the field texts joined in order. Stepping
 * and number entry work on the caller's time and keep nothing in the object. After a change to any
 * part, they first cut the day to the month's length and then recompute the weekday, because a new
 * year or month can leave the old day past the end.
 */
#include "datetime/DateTimeFormat.h"

#include <algorithm>

#include "datetime/CalendarMath.h"

namespace qc {
namespace {

const wchar_t* const kMonthNames[] = {L"January", L"February", L"March",     L"April",   L"May",      L"June",
                                      L"July",    L"August",   L"September", L"October", L"November", L"December"};
const wchar_t* const kDayNames[] = {L"Sunday",   L"Monday", L"Tuesday", L"Wednesday",
                                    L"Thursday", L"Friday", L"Saturday"};

FieldKind KindOf(wchar_t letter) {
  switch (letter) {
    case L'y': return FieldKind::Year;
    case L'M': return FieldKind::Month;
    case L'd': return FieldKind::Day;
    case L'h': return FieldKind::Hour12;
    case L'H': return FieldKind::Hour24;
    case L'm': return FieldKind::Minute;
    case L's': return FieldKind::Second;
    case L't': return FieldKind::AmPm;
    default: return FieldKind::Literal;
  }
}

// Pads with zeros but does not cut: 7 with two digits gives "07", while 2024 with two digits stays
// "2024". The year case therefore takes the remainder by 100 first.
std::wstring Number(int value, int digits) {
  std::wstring text = std::to_wstring(value);
  if (static_cast<int>(text.size()) < digits) text.insert(0, static_cast<size_t>(digits) - text.size(), L'0');
  return text;
}

// The remainder of a negative number is negative in C++, so span is added before the second
// remainder. Wrap(0, 1, 12) goes -1, 11, 11 and returns 12.
int Wrap(int value, int low, int high) {
  const int span = high - low + 1;
  return low + ((value - low) % span + span) % span;
}

// Needs a valid month, since DaysInMonth gives 0 otherwise. 31 with February 2023 becomes 28.
void ClampDay(SYSTEMTIME& time) {
  time.wDay = static_cast<WORD>(std::min<int>(time.wDay, DaysInMonth(time.wYear, time.wMonth)));
}

}  // namespace

// "HH':'mm" becomes three entries: Hour24 with 2 letters, the literal ":" and Minute with 2
// letters.
DateTimeFormat::DateTimeFormat(const std::wstring& pattern) {
  size_t i = 0;
  while (i < pattern.size()) {
    const wchar_t letter = pattern[i];
    if (letter == L'\'') {
      std::wstring literal;
      ++i;
      while (i < pattern.size()) {
        if (pattern[i] == L'\'') {
          // Inside quotes a doubled quote stands for one and does not end the text: 'o''clock'
          // yields o'clock.
          if (i + 1 < pattern.size() && pattern[i + 1] == L'\'') {
            literal += L'\'';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        literal += pattern[i++];
      }
      AddLiteral(literal);
      continue;
    }
    const FieldKind kind = KindOf(letter);
    if (kind == FieldKind::Literal) {
      AddLiteral(std::wstring(1, letter));
      ++i;
      continue;
    }
    size_t run = 1;
    while (i + run < pattern.size() && pattern[i + run] == letter) ++run;
    DateTimeField field;
    field.kind = kind;
    field.letters = static_cast<int>(run);
    // d and dd are the day number; three or more letters turn the run into a weekday name.
    if (kind == FieldKind::Day && run >= 3) field.kind = FieldKind::Weekday;
    fields_.push_back(field);
    i += run;
  }
}

void DateTimeFormat::AddLiteral(const std::wstring& text) {
  if (text.empty()) return;
  // Neighbouring literals are joined, so a stretch of fixed text takes one entry however it was
  // quoted.
  if (!fields_.empty() && fields_.back().kind == FieldKind::Literal) {
    fields_.back().text += text;
    return;
  }
  DateTimeField field;
  field.text = text;
  fields_.push_back(field);
}

std::wstring DateTimeFormat::FieldText(const DateTimeField& field, const SYSTEMTIME& time) const {
  const int padded = field.letters >= 2 ? 2 : 1;
  switch (field.kind) {
    case FieldKind::Literal: return field.text;
    case FieldKind::Year:
      // The year 2005 shows as "5" for y, "05" for yy and "2005" from three letters on.
      return field.letters >= 3 ? Number(time.wYear, 4) : Number(time.wYear % 100, field.letters == 2 ? 2 : 1);
    case FieldKind::Month:
      if (field.letters >= 3) {
        // Month 1 gives index 0 and month 12 gives 23 % 12 = 11. Month 0 also stays inside the
        // table.
        const std::wstring name = kMonthNames[(time.wMonth + 11) % 12];
        return field.letters == 3 ? name.substr(0, 3) : name;
      }
      return Number(time.wMonth, padded);
    case FieldKind::Day: return Number(time.wDay, padded);
    case FieldKind::Weekday: {
      // The weekday is worked out from the date, so a stale wDayOfWeek does not show.
      const std::wstring name = kDayNames[DayOfWeek(time.wYear, time.wMonth, time.wDay)];
      return field.letters == 3 ? name.substr(0, 3) : name;
    }
    // Hours 0 and 12 both show as 12; hour 15 shows as 3.
    case FieldKind::Hour12: return Number(time.wHour % 12 == 0 ? 12 : time.wHour % 12, padded);
    case FieldKind::Hour24: return Number(time.wHour, padded);
    case FieldKind::Minute: return Number(time.wMinute, padded);
    case FieldKind::Second: return Number(time.wSecond, padded);
    case FieldKind::AmPm: {
      const std::wstring mark = time.wHour < 12 ? L"AM" : L"PM";
      return field.letters == 1 ? mark.substr(0, 1) : mark;
    }
  }
  return {};
}

std::wstring DateTimeFormat::Text(const SYSTEMTIME& time) const {
  std::wstring text;
  for (const auto& field : fields_) text += FieldText(field, time);
  return text;
}

void DateTimeFormat::Step(const DateTimeField& field, SYSTEMTIME& time, int delta) {
  switch (field.kind) {
    case FieldKind::Literal: return;
    // The year stops at its limits instead of wrapping.
    case FieldKind::Year: time.wYear = static_cast<WORD>(std::clamp(time.wYear + delta, kFirstYear, kLastYear)); break;
    case FieldKind::Month: time.wMonth = static_cast<WORD>(Wrap(time.wMonth + delta, 1, 12)); break;
    case FieldKind::Day:
    case FieldKind::Weekday:
      // Wraps inside the current month: 31 January plus 1 is 1 January, with the month unchanged.
      time.wDay = static_cast<WORD>(Wrap(time.wDay + delta, 1, DaysInMonth(time.wYear, time.wMonth)));
      break;
    case FieldKind::Hour12:
    // Both hour kinds run over 24 hours, so a 12-hour field goes from 11 AM to 12 PM.
    case FieldKind::Hour24: time.wHour = static_cast<WORD>(Wrap(time.wHour + delta, 0, 23)); break;
    case FieldKind::Minute: time.wMinute = static_cast<WORD>(Wrap(time.wMinute + delta, 0, 59)); break;
    case FieldKind::Second: time.wSecond = static_cast<WORD>(Wrap(time.wSecond + delta, 0, 59)); break;
    // delta is ignored, since a step in either direction swaps the halves: 15 becomes 3 and 3
    // becomes 15.
    case FieldKind::AmPm: time.wHour = static_cast<WORD>((time.wHour + 12) % 24); break;
  }
  ClampDay(time);
  FixDayOfWeek(time);
}

// Zero tells the picker's TypeDigit that the field takes no typed digits.
int DateTimeFormat::MaxDigits(const DateTimeField& field) {
  if (field.kind == FieldKind::Year) return field.letters >= 3 ? 4 : 2;
  return field.kind == FieldKind::Literal || field.kind == FieldKind::AmPm || field.kind == FieldKind::Weekday ? 0 : 2;
}

bool DateTimeFormat::SetNumber(const DateTimeField& field, SYSTEMTIME& time, int number) {
  switch (field.kind) {
    case FieldKind::Year:
      // A one- or two-letter year is read as 2000 plus the number, so 24 means 2024.
      if (field.letters < 3) number += 2000;
      if (number < kFirstYear || number > kLastYear) return false;
      time.wYear = static_cast<WORD>(number);
      break;
    case FieldKind::Month:
      if (number < 1 || number > 12) return false;
      time.wMonth = static_cast<WORD>(number);
      break;
    case FieldKind::Day:
      // The limit is that of the month now set, so 31 is refused in April.
      if (number < 1 || number > DaysInMonth(time.wYear, time.wMonth)) return false;
      time.wDay = static_cast<WORD>(number);
      break;
    case FieldKind::Hour12:
      if (number < 1 || number > 12) return false;
      // Keeps the current half of the day. At 15:00, typing 3 gives 3 + 12 = 15 and typing 12
      // gives 0 + 12 = 12.
      time.wHour = static_cast<WORD>(number % 12 + (time.wHour >= 12 ? 12 : 0));
      break;
    case FieldKind::Hour24:
      if (number > 23) return false;
      time.wHour = static_cast<WORD>(number);
      break;
    case FieldKind::Minute:
      if (number > 59) return false;
      time.wMinute = static_cast<WORD>(number);
      break;
    case FieldKind::Second:
      if (number > 59) return false;
      time.wSecond = static_cast<WORD>(number);
      break;
    // Every refusal returns before time is written, so the caller can reuse its copy.
    default: return false;
  }
  ClampDay(time);
  FixDayOfWeek(time);
  return true;
}

}  // namespace qc
