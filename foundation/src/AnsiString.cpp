#include "AnsiString.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace {

const char* OrEmpty(const char* text) { return text ? text : ""; }

int CompareBytes(const std::string& a, const char* b) {
  const size_t bLength = std::strlen(b);
  const size_t common = std::min(a.size(), bLength);
  const int byBytes = std::memcmp(a.data(), b, common);
  if (byBytes != 0) return byBytes;
  if (a.size() == bLength) return 0;
  return a.size() < bLength ? -1 : 1;
}

void ThrowBadPosition() { throw std::out_of_range("invalid string position"); }

}  // namespace

CAnsiString::CAnsiString() { Sync(); }
CAnsiString::CAnsiString(const CAnsiString& other) : m_str(other.m_str) { Sync(); }
CAnsiString::CAnsiString(char c) : m_str(1, c) { Sync(); }
CAnsiString::CAnsiString(const char* text) : m_str(OrEmpty(text)) { Sync(); }
CAnsiString::CAnsiString(const std::string& text) : m_str(text) { Sync(); }
CAnsiString::~CAnsiString() = default;

CAnsiString& CAnsiString::operator=(const CAnsiString& other) {
  if (this != &other) m_str = other.m_str;
  Sync();
  return *this;
}

CAnsiString& CAnsiString::operator=(const std::string& text) {
  m_str = text;
  Sync();
  return *this;
}

CAnsiString& CAnsiString::operator=(char c) {
  m_str.assign(1, c);
  Sync();
  return *this;
}

CAnsiString& CAnsiString::operator=(const char* text) {
  m_str = OrEmpty(text);
  Sync();
  return *this;
}

char CAnsiString::GetAt(int pos) const {
  if (pos < 0 || pos >= GetLength()) ThrowBadPosition();
  return m_str[pos];
}

void CAnsiString::SetAt(int pos, char c) {
  if (pos < 0 || pos >= GetLength()) ThrowBadPosition();
  m_str[pos] = c;
}

char* CAnsiString::GetBuffer(int minLength) {
  if (minLength > GetLength()) m_str.resize(minLength, '\0');
  Sync();
  return m_pData;
}

void CAnsiString::Empty() {
  m_str.clear();
  Sync();
}

CAnsiString& CAnsiString::operator+=(const CAnsiString& other) {
  m_str += other.m_str;
  Sync();
  return *this;
}

CAnsiString& CAnsiString::operator+=(char c) {
  m_str += c;
  Sync();
  return *this;
}

CAnsiString& CAnsiString::operator+=(const char* text) {
  m_str += OrEmpty(text);
  Sync();
  return *this;
}

CAnsiString operator+(const CAnsiString& a, const CAnsiString& b) { return CAnsiString(a.m_str + b.m_str); }
CAnsiString operator+(const CAnsiString& a, char c) { return CAnsiString(a.m_str + c); }
CAnsiString operator+(char c, const CAnsiString& a) { return CAnsiString(c + a.m_str); }
CAnsiString operator+(const CAnsiString& a, const char* text) { return CAnsiString(a.m_str + OrEmpty(text)); }
CAnsiString operator+(const char* text, const CAnsiString& a) { return CAnsiString(OrEmpty(text) + a.m_str); }

int CAnsiString::Format(const char* format, ...) {
  if (!format) return -1;
  va_list args;
  va_start(args, format);
  va_list counting;
  va_copy(counting, args);
  const int needed = std::max(0, std::vsnprintf(nullptr, 0, format, counting));
  va_end(counting);

  char stackBuffer[256];
  std::vector<char> heapBuffer;
  char* buffer = stackBuffer;
  size_t size = sizeof(stackBuffer);
  if (needed + 1 >= static_cast<int>(sizeof(stackBuffer))) {
    heapBuffer.resize(needed + 2);
    buffer = heapBuffer.data();
    size = heapBuffer.size();
  }
  const int written = std::vsnprintf(buffer, size, format, args);
  va_end(args);
  if (written > 0) {
    m_str.assign(buffer, written);
    Sync();
  }
  return written;
}

int CAnsiString::Compare(const CAnsiString& other) const { return Compare(other.GetString()); }
int CAnsiString::Compare(const char* text) const { return CompareBytes(m_str, OrEmpty(text)); }
int CAnsiString::CompareNoCase(const CAnsiString& other) const { return CompareNoCase(other.GetString()); }
int CAnsiString::CompareNoCase(const char* text) const { return strcasecmp(m_str.c_str(), OrEmpty(text)); }

int CAnsiString::Find(char c, int start) const {
  if (start < 0) start = 0;
  if (start >= GetLength()) return -1;
  const size_t at = m_str.find(c, start);
  return at == std::string::npos ? -1 : static_cast<int>(at);
}

int CAnsiString::Find(const char* text, int start) const {
  if (!text) return -1;
  if (start < 0) start = 0;
  if (start >= GetLength()) return -1;
  const size_t at = m_str.find(text, start);
  return at == std::string::npos ? -1 : static_cast<int>(at);
}

int CAnsiString::ReverseFind(char c) const {
  const size_t at = m_str.rfind(c);
  return at == std::string::npos ? -1 : static_cast<int>(at);
}

int CAnsiString::FindOneOf(const char* set) const {
  if (!set || !*set) return -1;
  const size_t at = m_str.find_first_of(set);
  return at == std::string::npos ? -1 : static_cast<int>(at);
}

int CAnsiString::Insert(int pos, char c) {
  if (pos < 0 || pos > GetLength()) ThrowBadPosition();
  m_str.insert(m_str.begin() + pos, c);
  Sync();
  return GetLength();
}

int CAnsiString::Insert(int pos, const char* text) {
  if (pos < 0 || pos > GetLength()) ThrowBadPosition();
  if (text) m_str.insert(pos, text);
  Sync();
  return GetLength();
}

int CAnsiString::Delete(int pos, int count) {
  if (pos >= 0 && pos < GetLength() && count > 0) m_str.erase(pos, count);
  Sync();
  return GetLength();
}

int CAnsiString::Remove(char c) {
  const size_t before = m_str.size();
  m_str.erase(std::remove(m_str.begin(), m_str.end(), c), m_str.end());
  Sync();
  return static_cast<int>(before - m_str.size());
}

int CAnsiString::Replace(char oldChar, char newChar) {
  if (oldChar == newChar) return 0;
  const int count = static_cast<int>(std::count(m_str.begin(), m_str.end(), oldChar));
  std::replace(m_str.begin(), m_str.end(), oldChar, newChar);
  return count;
}

int CAnsiString::Replace(const char* from, const char* to) {
  if (!from || !to || !*from || std::strcmp(from, to) == 0) return 0;
  const size_t fromLength = std::strlen(from);
  const size_t toLength = std::strlen(to);
  int count = 0;
  for (size_t at = m_str.find(from); at != std::string::npos; at = m_str.find(from, at + toLength)) {
    m_str.replace(at, fromLength, to);
    ++count;
  }
  Sync();
  return count;
}

void CAnsiString::MakeLower() {
  for (char& c : m_str) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

void CAnsiString::MakeUpper() {
  for (char& c : m_str) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

void CAnsiString::MakeReverse() { std::reverse(m_str.begin(), m_str.end()); }

void CAnsiString::TrimLeft(char c) {
  const size_t first = m_str.find_first_not_of(c);
  m_str.erase(0, first == std::string::npos ? m_str.size() : first);
  Sync();
}

void CAnsiString::TrimLeft() { TrimLeft(' '); }

void CAnsiString::TrimLeft(const char* text) {
  if (!text || !*text) return;
  const size_t length = std::strlen(text);
  while (m_str.compare(0, length, text) == 0) m_str.erase(0, length);
  Sync();
}

void CAnsiString::TrimRight(char c) {
  const size_t last = m_str.find_last_not_of(c);
  m_str.erase(last == std::string::npos ? 0 : last + 1);
  Sync();
}

void CAnsiString::TrimRight() { TrimRight(' '); }

// Removes trailing copies of the text only while none of its characters occurs
// before the copy: the first byte that belongs to the set must start it.
void CAnsiString::TrimRight(const char* text) {
  if (!text || !*text) return;
  const int length = static_cast<int>(std::strlen(text));
  while (GetLength() >= length && FindOneOf(text) == GetLength() - length &&
         m_str.compare(GetLength() - length, length, text) == 0) {
    m_str.erase(GetLength() - length);
  }
  Sync();
}

CAnsiString CAnsiString::Left(int count) const {
  if (count <= 0) return CAnsiString();
  return CAnsiString(m_str.substr(0, count));
}

CAnsiString CAnsiString::Right(int count) const {
  if (count <= 0) return CAnsiString();
  if (count >= GetLength()) return *this;
  return CAnsiString(m_str.substr(GetLength() - count));
}

CAnsiString CAnsiString::Mid(int start) const {
  if (start <= 0) return *this;
  if (start >= GetLength()) return CAnsiString();
  return CAnsiString(m_str.substr(start));
}

CAnsiString CAnsiString::Mid(int start, int count) const {
  if (start < 0) start = 0;
  if (count <= 0 || start >= GetLength()) return CAnsiString();
  return CAnsiString(m_str.substr(start, count));
}

bool operator==(const CAnsiString& a, const CAnsiString& b) { return a.Compare(b) == 0; }
bool operator==(const CAnsiString& a, const char* b) { return a.Compare(b) == 0; }
bool operator==(const char* a, const CAnsiString& b) { return b.Compare(a) == 0; }
bool operator!=(const CAnsiString& a, const CAnsiString& b) { return a.Compare(b) != 0; }
bool operator!=(const CAnsiString& a, const char* b) { return a.Compare(b) != 0; }
bool operator!=(const char* a, const CAnsiString& b) { return b.Compare(a) != 0; }
bool operator<(const CAnsiString& a, const CAnsiString& b) { return a.Compare(b) < 0; }
bool operator<(const CAnsiString& a, const char* b) { return a.Compare(b) < 0; }
bool operator<(const char* a, const CAnsiString& b) { return b.Compare(a) > 0; }
bool operator<=(const CAnsiString& a, const CAnsiString& b) { return a.Compare(b) <= 0; }
bool operator<=(const CAnsiString& a, const char* b) { return a.Compare(b) <= 0; }
bool operator<=(const char* a, const CAnsiString& b) { return b.Compare(a) >= 0; }
bool operator>(const CAnsiString& a, const CAnsiString& b) { return a.Compare(b) > 0; }
bool operator>(const CAnsiString& a, const char* b) { return a.Compare(b) > 0; }
bool operator>(const char* a, const CAnsiString& b) { return b.Compare(a) < 0; }
bool operator>=(const CAnsiString& a, const CAnsiString& b) { return a.Compare(b) >= 0; }
bool operator>=(const CAnsiString& a, const char* b) { return a.Compare(b) >= 0; }
bool operator>=(const char* a, const CAnsiString& b) { return b.Compare(a) <= 0; }
