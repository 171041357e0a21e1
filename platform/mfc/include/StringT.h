// CStringT: the class library's string, wide (CStringW, CString) or narrow
// (CStringA). Text of the other width converts through the ANSI code page.
#pragma once

#include <windows.h>

#include <cstdarg>
#include <string>

template <typename BaseType>
class CStringT {
 public:
  using XCHAR = BaseType;
  using PXSTR = BaseType*;
  using PCXSTR = const BaseType*;
  using YCHAR = std::conditional_t<sizeof(BaseType) == 1, wchar_t, char>;
  using PCYSTR = const YCHAR*;

  CStringT() = default;
  CStringT(const CStringT& other) = default;
  CStringT(CStringT&& other) noexcept = default;
  CStringT(PCXSTR text);  // a value below 0x10000 is a string resource id
  CStringT(PCXSTR text, int length);
  CStringT(PCYSTR text);
  CStringT(const CStringT<YCHAR>& other);
  CStringT(XCHAR ch, int repeat = 1);
  explicit CStringT(const std::basic_string<XCHAR>& text) : m_text(text) {}

  CStringT& operator=(const CStringT& other) = default;
  CStringT& operator=(CStringT&& other) noexcept = default;
  CStringT& operator=(PCXSTR text);
  CStringT& operator=(PCYSTR text);
  CStringT& operator=(const CStringT<YCHAR>& other);
  CStringT& operator=(XCHAR ch);

  operator PCXSTR() const { return m_text.c_str(); }
  PCXSTR GetString() const { return m_text.c_str(); }
  int GetLength() const { return static_cast<int>(m_text.size()); }
  bool IsEmpty() const { return m_text.empty(); }
  void Empty() { m_text.clear(); }
  XCHAR GetAt(int index) const;
  void SetAt(int index, XCHAR ch);
  XCHAR operator[](int index) const { return GetAt(index); }
  void SetString(PCXSTR text);
  void SetString(PCXSTR text, int length);

  // The buffer holds at least minLength characters plus a terminator; after
  // writing into it call ReleaseBuffer (-1: up to the first terminator).
  PXSTR GetBuffer();
  PXSTR GetBuffer(int minLength);
  PXSTR GetBufferSetLength(int length);
  void ReleaseBuffer(int newLength = -1);
  void ReleaseBufferSetLength(int newLength) { ReleaseBuffer(newLength); }
  void Preallocate(int length);
  void FreeExtra() { m_text.shrink_to_fit(); }
  void Truncate(int length);

  void Format(PCXSTR format, ...);
  void Format(UINT formatId, ...);
  void FormatV(PCXSTR format, va_list args);
  void AppendFormat(PCXSTR format, ...);
  void AppendFormatV(PCXSTR format, va_list args);
  void Append(PCXSTR text);
  void Append(PCXSTR text, int length);
  void Append(const CStringT& text) { m_text += text.m_text; }
  void AppendChar(XCHAR ch) { m_text += ch; }
  BOOL LoadString(UINT id);

  CStringT Mid(int first) const;
  CStringT Mid(int first, int count) const;
  CStringT Left(int count) const;
  CStringT Right(int count) const;
  CStringT SpanIncluding(PCXSTR charSet) const;
  CStringT SpanExcluding(PCXSTR charSet) const;
  CStringT Tokenize(PCXSTR delimiters, int& start) const;

  int Find(XCHAR ch, int start = 0) const;
  int Find(PCXSTR text, int start = 0) const;
  int FindOneOf(PCXSTR charSet) const;
  int ReverseFind(XCHAR ch) const;

  int Replace(XCHAR oldChar, XCHAR newChar);
  int Replace(PCXSTR oldText, PCXSTR newText);
  int Remove(XCHAR ch);
  int Insert(int index, XCHAR ch);
  int Insert(int index, PCXSTR text);
  int Delete(int index, int count = 1);

  CStringT& Trim();
  CStringT& Trim(XCHAR ch);
  CStringT& Trim(PCXSTR charSet);
  CStringT& TrimLeft();
  CStringT& TrimLeft(XCHAR ch);
  CStringT& TrimLeft(PCXSTR charSet);
  CStringT& TrimRight();
  CStringT& TrimRight(XCHAR ch);
  CStringT& TrimRight(PCXSTR charSet);
  CStringT& MakeLower();
  CStringT& MakeUpper();
  CStringT& MakeReverse();

  int Compare(PCXSTR text) const;
  int CompareNoCase(PCXSTR text) const;
  int Collate(PCXSTR text) const;
  int CollateNoCase(PCXSTR text) const;

  CStringT& operator+=(const CStringT& text);
  CStringT& operator+=(PCXSTR text);
  CStringT& operator+=(PCYSTR text);
  CStringT& operator+=(XCHAR ch);

  friend CStringT operator+(const CStringT& a, const CStringT& b) { return CStringT(a.m_text + b.m_text); }
  friend CStringT operator+(const CStringT& a, PCXSTR b) { return CStringT(a) += b; }
  friend CStringT operator+(PCXSTR a, const CStringT& b) { return CStringT(a) += b; }
  friend CStringT operator+(const CStringT& a, XCHAR b) { return CStringT(a) += b; }
  friend CStringT operator+(XCHAR a, const CStringT& b) { return CStringT(a) += b; }

  friend bool operator==(const CStringT& a, const CStringT& b) { return a.m_text == b.m_text; }
  friend bool operator==(const CStringT& a, PCXSTR b) { return a.Compare(b) == 0; }
  friend bool operator!=(const CStringT& a, const CStringT& b) { return !(a == b); }
  friend bool operator!=(const CStringT& a, PCXSTR b) { return !(a == b); }
  friend bool operator<(const CStringT& a, const CStringT& b) { return a.Compare(b) < 0; }
  friend bool operator<(const CStringT& a, PCXSTR b) { return a.Compare(b) < 0; }
  friend bool operator<(PCXSTR a, const CStringT& b) { return b.Compare(a) > 0; }
  friend bool operator>(const CStringT& a, const CStringT& b) { return a.Compare(b) > 0; }
  friend bool operator>(const CStringT& a, PCXSTR b) { return a.Compare(b) > 0; }
  friend bool operator>(PCXSTR a, const CStringT& b) { return b.Compare(a) < 0; }
  friend bool operator<=(const CStringT& a, const CStringT& b) { return a.Compare(b) <= 0; }
  friend bool operator<=(const CStringT& a, PCXSTR b) { return a.Compare(b) <= 0; }
  friend bool operator>=(const CStringT& a, const CStringT& b) { return a.Compare(b) >= 0; }
  friend bool operator>=(const CStringT& a, PCXSTR b) { return a.Compare(b) >= 0; }

 private:
  std::basic_string<XCHAR> m_text;
};

extern template class CStringT<wchar_t>;
extern template class CStringT<char>;

using CStringW = CStringT<wchar_t>;
using CStringA = CStringT<char>;
using CString = CStringW;

namespace qm {
// Where CString::LoadString finds string resources: the resource script's
// string table until another loader is set.
using StringResourceLoader = bool (*)(UINT id, std::wstring& text);
void SetStringResourceLoader(StringResourceLoader loader);
}  // namespace qm
