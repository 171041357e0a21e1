// A date-time display format ("yyyy-MM-dd", "HH':'mm':'ss", ...) split into
// fields and literal texts, and what each field shows and accepts.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace qc {

enum class FieldKind { Literal, Year, Month, Day, Weekday, Hour12, Hour24, Minute, Second, AmPm };

struct DateTimeField {
  FieldKind kind = FieldKind::Literal;
  int letters = 0;    // how many pattern letters: "MM" is 2, "MMMM" is 4
  std::wstring text;  // a literal's text
  bool Editable() const { return kind != FieldKind::Literal; }
};

class DateTimeFormat {
 public:
  // Letters d, M, y, h, H, m, s and t make fields; text in single quotes
  // (two quotes for a quote) and every other character are literals. An
  // unclosed quote runs to the end.
  explicit DateTimeFormat(const std::wstring& pattern);

  const std::vector<DateTimeField>& Fields() const { return fields_; }
  std::wstring FieldText(const DateTimeField& field, const SYSTEMTIME& time) const;
  std::wstring Text(const SYSTEMTIME& time) const;
  // Steps the field's part of `time` by `delta`, wrapping inside the field.
  static void Step(const DateTimeField& field, SYSTEMTIME& time, int delta);
  // Sets the field to a typed number; false when the number does not fit it.
  static bool SetNumber(const DateTimeField& field, SYSTEMTIME& time, int number);
  // Digits a typed number of the field can have.
  static int MaxDigits(const DateTimeField& field);

 private:
  void AddLiteral(const std::wstring& text);
  std::vector<DateTimeField> fields_;
};

}  // namespace qc
