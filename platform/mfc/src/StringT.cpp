#include "StringT.h"

#include "qw/Format.h"
#include "qw/Resources.h"

#include <algorithm>
#include <cwctype>
#include <stdexcept>

namespace qm {
namespace {
bool LoadScriptString(UINT id, std::wstring& text) {
  auto found = qw::FindString(id);
  if (!found) return false;
  text = std::move(*found);
  return true;
}

StringResourceLoader g_stringLoader = LoadScriptString;
}  // namespace

void SetStringResourceLoader(StringResourceLoader loader) { g_stringLoader = loader; }

}  // namespace qm

namespace {

std::wstring Convert(const char* text) { return qw::AnsiToWideText(text, std::strlen(text)); }
std::string Convert(const wchar_t* text) { return qw::WideToAnsiText(text, std::wcslen(text)); }

template <typename Ch>
std::basic_string<Ch> FormatText(const Ch* format, va_list args) {
  if constexpr (sizeof(Ch) == sizeof(wchar_t)) {
    return qw::FormatWide(format, args);
  } else {
    return qw::FormatNarrow(format, args);
  }
}

template <typename Ch>
bool IsResourceId(const Ch* text) {
  return text != nullptr && reinterpret_cast<uintptr_t>(text) < 0x10000;
}

template <typename Ch>
size_t Length(const Ch* text) {
  return text ? std::char_traits<Ch>::length(text) : 0;
}

template <typename Ch>
std::basic_string<Ch> Text(const Ch* text) {
  return text ? std::basic_string<Ch>(text) : std::basic_string<Ch>();
}

template <typename Ch>
Ch Lower(Ch c) {
  if constexpr (sizeof(Ch) == 1) {
    return static_cast<Ch>(std::tolower(static_cast<unsigned char>(c)));
  } else {
    return static_cast<Ch>(std::towlower(c));
  }
}

template <typename Ch>
Ch Upper(Ch c) {
  if constexpr (sizeof(Ch) == 1) {
    return static_cast<Ch>(std::toupper(static_cast<unsigned char>(c)));
  } else {
    return static_cast<Ch>(std::towupper(c));
  }
}

int Sign(int value) { return (value > 0) - (value < 0); }

int CompareNoCaseText(const wchar_t* a, const wchar_t* b) { return _wcsicmp(a, b); }
int CompareNoCaseText(const char* a, const char* b) { return _stricmp(a, b); }

}  // namespace

template <typename T>
CStringT<T>::CStringT(PCXSTR text) {
  if (IsResourceId(text)) {
    LoadString(static_cast<UINT>(reinterpret_cast<uintptr_t>(text)));
  } else {
    m_text = Text(text);
  }
}

template <typename T>
CStringT<T>::CStringT(PCXSTR text, int length) : m_text(text ? text : PCXSTR(), text ? std::max(length, 0) : 0) {}

template <typename T>
CStringT<T>::CStringT(PCYSTR text) {
  if (text) m_text = Convert(text);
}

template <typename T>
CStringT<T>::CStringT(const CStringT<YCHAR>& other) : m_text(Convert(other.GetString())) {}

template <typename T>
CStringT<T>::CStringT(XCHAR ch, int repeat) : m_text(std::max(repeat, 0), ch) {}

template <typename T>
CStringT<T>& CStringT<T>::operator=(PCXSTR text) {
  m_text = Text(text);
  return *this;
}

template <typename T>
CStringT<T>& CStringT<T>::operator=(PCYSTR text) {
  m_text = text ? Convert(text) : std::basic_string<T>();
  return *this;
}

template <typename T>
CStringT<T>& CStringT<T>::operator=(const CStringT<YCHAR>& other) {
  m_text = Convert(other.GetString());
  return *this;
}

template <typename T>
CStringT<T>& CStringT<T>::operator=(XCHAR ch) {
  m_text.assign(1, ch);
  return *this;
}

template <typename T>
T CStringT<T>::GetAt(int index) const {
  if (index < 0 || index >= GetLength()) throw std::out_of_range("invalid string position");
  return m_text[index];
}

template <typename T>
void CStringT<T>::SetAt(int index, XCHAR ch) {
  if (index < 0 || index >= GetLength()) throw std::out_of_range("invalid string position");
  m_text[index] = ch;
}

template <typename T>
void CStringT<T>::SetString(PCXSTR text) {
  m_text = Text(text);
}

template <typename T>
void CStringT<T>::SetString(PCXSTR text, int length) {
  m_text.assign(text ? text : PCXSTR(), text ? std::max(length, 0) : 0);
}

template <typename T>
T* CStringT<T>::GetBuffer() {
  return m_text.data();
}

template <typename T>
T* CStringT<T>::GetBuffer(int minLength) {
  if (minLength > GetLength()) m_text.resize(minLength);
  return m_text.data();
}

template <typename T>
T* CStringT<T>::GetBufferSetLength(int length) {
  m_text.resize(std::max(length, 0));
  return m_text.data();
}

template <typename T>
void CStringT<T>::ReleaseBuffer(int newLength) {
  if (newLength < 0) newLength = static_cast<int>(std::char_traits<T>::length(m_text.c_str()));
  m_text.resize(std::min(newLength, GetLength()));
}

template <typename T>
void CStringT<T>::Preallocate(int length) {
  m_text.reserve(std::max(length, 0));
}

template <typename T>
void CStringT<T>::Truncate(int length) {
  if (length >= 0 && length < GetLength()) m_text.resize(length);
}

template <typename T>
void CStringT<T>::Format(PCXSTR format, ...) {
  va_list args;
  va_start(args, format);
  FormatV(format, args);
  va_end(args);
}

template <typename T>
void CStringT<T>::Format(UINT formatId, ...) {
  CStringT format;
  if (!format.LoadString(formatId)) return;
  va_list args;
  va_start(args, formatId);
  FormatV(format, args);
  va_end(args);
}

template <typename T>
void CStringT<T>::FormatV(PCXSTR format, va_list args) {
  m_text = FormatText(format, args);
}

template <typename T>
void CStringT<T>::AppendFormat(PCXSTR format, ...) {
  va_list args;
  va_start(args, format);
  AppendFormatV(format, args);
  va_end(args);
}

template <typename T>
void CStringT<T>::AppendFormatV(PCXSTR format, va_list args) {
  m_text += FormatText(format, args);
}

template <typename T>
void CStringT<T>::Append(PCXSTR text) {
  if (text) m_text += text;
}

template <typename T>
void CStringT<T>::Append(PCXSTR text, int length) {
  if (text && length > 0) m_text.append(text, length);
}

template <typename T>
BOOL CStringT<T>::LoadString(UINT id) {
  std::wstring text;
  if (qm::g_stringLoader == nullptr || !qm::g_stringLoader(id, text)) return FALSE;
  *this = CStringW(text.c_str());
  return TRUE;
}

template <typename T>
CStringT<T> CStringT<T>::Mid(int first) const {
  return Mid(first, GetLength());
}

template <typename T>
CStringT<T> CStringT<T>::Mid(int first, int count) const {
  first = std::max(first, 0);
  count = std::max(count, 0);
  if (first >= GetLength()) return CStringT();
  return CStringT(m_text.substr(first, count));
}

template <typename T>
CStringT<T> CStringT<T>::Left(int count) const {
  return CStringT(m_text.substr(0, std::max(count, 0)));
}

template <typename T>
CStringT<T> CStringT<T>::Right(int count) const {
  count = std::clamp(count, 0, GetLength());
  return CStringT(m_text.substr(GetLength() - count));
}

template <typename T>
CStringT<T> CStringT<T>::SpanIncluding(PCXSTR charSet) const {
  return Left(static_cast<int>(m_text.find_first_not_of(Text(charSet))));
}

template <typename T>
CStringT<T> CStringT<T>::SpanExcluding(PCXSTR charSet) const {
  return Left(static_cast<int>(std::min(m_text.find_first_of(Text(charSet)), m_text.size())));
}

// Empty tokens are skipped; when no token is left, start becomes -1.
template <typename T>
CStringT<T> CStringT<T>::Tokenize(PCXSTR delimiters, int& start) const {
  if (start < 0 || start >= GetLength()) {
    start = -1;
    return CStringT();
  }
  std::basic_string<T> set = Text(delimiters);
  size_t begin = m_text.find_first_not_of(set, start);
  if (begin == std::basic_string<T>::npos) {
    start = -1;
    return CStringT();
  }
  size_t end = std::min(m_text.find_first_of(set, begin), m_text.size());
  start = static_cast<int>(end) + 1;
  return CStringT(m_text.substr(begin, end - begin));
}

template <typename T>
int CStringT<T>::Find(XCHAR ch, int start) const {
  if (start < 0 || start >= GetLength()) return -1;
  size_t found = m_text.find(ch, start);
  return found == std::basic_string<T>::npos ? -1 : static_cast<int>(found);
}

template <typename T>
int CStringT<T>::Find(PCXSTR text, int start) const {
  if (text == nullptr || start < 0 || start > GetLength()) return -1;
  size_t found = m_text.find(text, start);
  return found == std::basic_string<T>::npos ? -1 : static_cast<int>(found);
}

template <typename T>
int CStringT<T>::FindOneOf(PCXSTR charSet) const {
  if (charSet == nullptr || *charSet == 0) return -1;
  size_t found = m_text.find_first_of(charSet);
  return found == std::basic_string<T>::npos ? -1 : static_cast<int>(found);
}

template <typename T>
int CStringT<T>::ReverseFind(XCHAR ch) const {
  size_t found = m_text.rfind(ch);
  return found == std::basic_string<T>::npos ? -1 : static_cast<int>(found);
}

template <typename T>
int CStringT<T>::Replace(XCHAR oldChar, XCHAR newChar) {
  int count = 0;
  for (T& c : m_text) {
    if (c == oldChar) {
      c = newChar;
      ++count;
    }
  }
  return count;
}

template <typename T>
int CStringT<T>::Replace(PCXSTR oldText, PCXSTR newText) {
  size_t oldLength = Length(oldText);
  if (oldLength == 0) return 0;
  std::basic_string<T> replacement = Text(newText);
  int count = 0;
  for (size_t at = m_text.find(oldText); at != std::basic_string<T>::npos;
       at = m_text.find(oldText, at + replacement.size())) {
    m_text.replace(at, oldLength, replacement);
    ++count;
  }
  return count;
}

template <typename T>
int CStringT<T>::Remove(XCHAR ch) {
  size_t before = m_text.size();
  m_text.erase(std::remove(m_text.begin(), m_text.end(), ch), m_text.end());
  return static_cast<int>(before - m_text.size());
}

template <typename T>
int CStringT<T>::Insert(int index, XCHAR ch) {
  m_text.insert(std::clamp(index, 0, GetLength()), 1, ch);
  return GetLength();
}

template <typename T>
int CStringT<T>::Insert(int index, PCXSTR text) {
  if (text) m_text.insert(std::clamp(index, 0, GetLength()), text);
  return GetLength();
}

template <typename T>
int CStringT<T>::Delete(int index, int count) {
  index = std::max(index, 0);
  if (count > 0 && index < GetLength()) m_text.erase(index, count);
  return GetLength();
}

template <typename T>
CStringT<T>& CStringT<T>::Trim() {
  return TrimRight().TrimLeft();
}

template <typename T>
CStringT<T>& CStringT<T>::Trim(XCHAR ch) {
  return TrimRight(ch).TrimLeft(ch);
}

template <typename T>
CStringT<T>& CStringT<T>::Trim(PCXSTR charSet) {
  return TrimRight(charSet).TrimLeft(charSet);
}

template <typename T>
CStringT<T>& CStringT<T>::TrimLeft() {
  if constexpr (sizeof(T) == 1) {
    return TrimLeft(" \t\r\n\v\f");
  } else {
    return TrimLeft(L" \t\r\n\v\f\u3000");
  }
}

template <typename T>
CStringT<T>& CStringT<T>::TrimLeft(XCHAR ch) {
  const T set[] = {ch, 0};
  return TrimLeft(set);
}

template <typename T>
CStringT<T>& CStringT<T>::TrimLeft(PCXSTR charSet) {
  m_text.erase(0, std::min(m_text.find_first_not_of(Text(charSet)), m_text.size()));
  return *this;
}

template <typename T>
CStringT<T>& CStringT<T>::TrimRight() {
  if constexpr (sizeof(T) == 1) {
    return TrimRight(" \t\r\n\v\f");
  } else {
    return TrimRight(L" \t\r\n\v\f\u3000");
  }
}

template <typename T>
CStringT<T>& CStringT<T>::TrimRight(XCHAR ch) {
  const T set[] = {ch, 0};
  return TrimRight(set);
}

template <typename T>
CStringT<T>& CStringT<T>::TrimRight(PCXSTR charSet) {
  size_t last = m_text.find_last_not_of(Text(charSet));
  m_text.resize(last == std::basic_string<T>::npos ? 0 : last + 1);
  return *this;
}

template <typename T>
CStringT<T>& CStringT<T>::MakeLower() {
  std::transform(m_text.begin(), m_text.end(), m_text.begin(), Lower<T>);
  return *this;
}

template <typename T>
CStringT<T>& CStringT<T>::MakeUpper() {
  std::transform(m_text.begin(), m_text.end(), m_text.begin(), Upper<T>);
  return *this;
}

template <typename T>
CStringT<T>& CStringT<T>::MakeReverse() {
  std::reverse(m_text.begin(), m_text.end());
  return *this;
}

template <typename T>
int CStringT<T>::Compare(PCXSTR text) const {
  static constexpr T kEmpty[1] = {};
  return Sign(m_text.compare(text ? text : kEmpty));
}

template <typename T>
int CStringT<T>::CompareNoCase(PCXSTR text) const {
  return Sign(CompareNoCaseText(m_text.c_str(), text ? text : CStringT().GetString()));
}

template <typename T>
int CStringT<T>::Collate(PCXSTR text) const {
  if constexpr (sizeof(T) == 1) {
    return Sign(std::strcoll(m_text.c_str(), text ? text : ""));
  } else {
    return Sign(std::wcscoll(m_text.c_str(), text ? text : L""));
  }
}

template <typename T>
int CStringT<T>::CollateNoCase(PCXSTR text) const {
  CStringT a(*this), b(text);
  return a.MakeLower().Collate(b.MakeLower());
}

template <typename T>
CStringT<T>& CStringT<T>::operator+=(const CStringT& text) {
  m_text += text.m_text;
  return *this;
}

template <typename T>
CStringT<T>& CStringT<T>::operator+=(PCXSTR text) {
  Append(text);
  return *this;
}

template <typename T>
CStringT<T>& CStringT<T>::operator+=(PCYSTR text) {
  if (text) m_text += Convert(text);
  return *this;
}

template <typename T>
CStringT<T>& CStringT<T>::operator+=(XCHAR ch) {
  m_text += ch;
  return *this;
}

template class CStringT<wchar_t>;
template class CStringT<char>;
