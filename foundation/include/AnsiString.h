// A narrow byte string with the operations of the class library's string type,
// for texts that must stay in the ANSI code page or in UTF-8.
#pragma once

#include <string>

class CAnsiString {
 public:
  CAnsiString();
  CAnsiString(const CAnsiString& other);
  CAnsiString(char c);
  CAnsiString(const char* text);
  CAnsiString(const std::string& text);
  ~CAnsiString();

  CAnsiString& operator=(const CAnsiString& other);
  CAnsiString& operator=(const std::string& text);
  CAnsiString& operator=(char c);
  CAnsiString& operator=(const char* text);

  char* GetData() const { return m_pData; }
  const char* GetString() const { return m_str.c_str(); }
  int GetLength() const { return static_cast<int>(m_str.size()); }
  bool IsEmpty() const { return m_str.empty(); }
  char GetAt(int pos) const;
  char operator[](int pos) const { return GetAt(pos); }
  void SetAt(int pos, char c);
  char* GetBuffer(int minLength);
  void Empty();

  CAnsiString& operator+=(const CAnsiString& other);
  CAnsiString& operator+=(char c);
  CAnsiString& operator+=(const char* text);
  friend CAnsiString operator+(const CAnsiString& a, const CAnsiString& b);
  friend CAnsiString operator+(const CAnsiString& a, char c);
  friend CAnsiString operator+(char c, const CAnsiString& a);
  friend CAnsiString operator+(const CAnsiString& a, const char* text);
  friend CAnsiString operator+(const char* text, const CAnsiString& a);

  int Format(const char* format, ...) __attribute__((format(printf, 2, 3)));

  int Compare(const CAnsiString& other) const;
  int Compare(const char* text) const;
  int CompareNoCase(const CAnsiString& other) const;
  int CompareNoCase(const char* text) const;

  int Find(char c, int start = 0) const;
  int Find(const char* text, int start = 0) const;
  int ReverseFind(char c) const;
  int FindOneOf(const char* set) const;

  int Insert(int pos, char c);
  int Insert(int pos, const char* text);
  int Delete(int pos, int count = 1);
  int Remove(char c);
  int Replace(char oldChar, char newChar);
  int Replace(const char* from, const char* to);
  void MakeLower();
  void MakeUpper();
  void MakeReverse();
  void TrimLeft(char c);
  void TrimLeft();
  void TrimLeft(const char* text);
  void TrimRight(char c);
  void TrimRight();
  void TrimRight(const char* text);

  CAnsiString Left(int count) const;
  CAnsiString Right(int count) const;
  CAnsiString Mid(int start) const;
  CAnsiString Mid(int start, int count) const;

 private:
  void Sync() { m_pData = m_str.data(); }

  char* m_pData;
  std::string m_str;
};

bool operator==(const CAnsiString& a, const CAnsiString& b);
bool operator==(const CAnsiString& a, const char* b);
bool operator==(const char* a, const CAnsiString& b);
bool operator!=(const CAnsiString& a, const CAnsiString& b);
bool operator!=(const CAnsiString& a, const char* b);
bool operator!=(const char* a, const CAnsiString& b);
bool operator<(const CAnsiString& a, const CAnsiString& b);
bool operator<(const CAnsiString& a, const char* b);
bool operator<(const char* a, const CAnsiString& b);
bool operator<=(const CAnsiString& a, const CAnsiString& b);
bool operator<=(const CAnsiString& a, const char* b);
bool operator<=(const char* a, const CAnsiString& b);
bool operator>(const CAnsiString& a, const CAnsiString& b);
bool operator>(const CAnsiString& a, const char* b);
bool operator>(const char* a, const CAnsiString& b);
bool operator>=(const CAnsiString& a, const CAnsiString& b);
bool operator>=(const CAnsiString& a, const char* b);
bool operator>=(const char* a, const CAnsiString& b);
