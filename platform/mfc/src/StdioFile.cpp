#include "StdioFile.h"

#include "qw/Format.h"

#include <cstring>

namespace {
constexpr UINT kReadChunk = 4096;
}  // namespace

CStdioFile::CStdioFile(LPCTSTR fileName, UINT openFlags) {
  CFileException error;
  if (!Open(fileName, openFlags, &error)) {
    throw new CFileException(error.m_cause, error.m_lOsError, error.m_strFileName);
  }
}

BOOL CStdioFile::Open(LPCTSTR fileName, UINT openFlags, CFileException* error) {
  DropReadAhead();
  m_text = (openFlags & typeBinary) == 0;
  return CFile::Open(fileName, openFlags & ~(typeText | typeBinary), error);
}

int CStdioFile::PeekRawByte() {
  if (m_readPos >= m_readAhead.size()) {
    m_readAhead.resize(kReadChunk);
    UINT read = ReadRaw(m_readAhead.data(), kReadChunk);
    m_readAhead.resize(read);
    m_readPos = 0;
    if (read == 0) return -1;
  }
  return static_cast<unsigned char>(m_readAhead[m_readPos]);
}

int CStdioFile::RawByte() {
  int c = PeekRawByte();
  if (c >= 0) ++m_readPos;
  return c;
}

int CStdioFile::NextByte() {
  int c = RawByte();
  if (m_text && c == '\r' && PeekRawByte() == '\n') c = RawByte();
  return c;
}

bool CStdioFile::ReadLineBytes(std::string& line) {
  line.clear();
  int c = NextByte();
  if (c < 0) return false;
  while (c >= 0 && c != '\n') {
    line += static_cast<char>(c);
    c = NextByte();
  }
  return true;
}

BOOL CStdioFile::ReadString(CString& line) {
  std::string bytes;
  if (!ReadLineBytes(bytes)) {
    line.Empty();
    return FALSE;
  }
  line = CString(qw::AnsiToWideText(bytes.data(), bytes.size()));
  return TRUE;
}

BOOL CStdioFile::ReadString(CStringA& line) {
  std::string bytes;
  if (!ReadLineBytes(bytes)) {
    line.Empty();
    return FALSE;
  }
  line = CStringA(bytes);
  return TRUE;
}

LPTSTR CStdioFile::ReadString(LPTSTR buffer, UINT maxChars) {
  if (buffer == nullptr || maxChars == 0) return nullptr;
  std::string bytes;
  int c = NextByte();
  if (c < 0) return nullptr;
  std::wstring text;
  for (; c >= 0; c = NextByte()) {
    bytes += static_cast<char>(c);
    if (c == '\n') break;
  }
  text = qw::AnsiToWideText(bytes.data(), bytes.size());
  size_t kept = std::min<size_t>(text.size(), maxChars - 1);
  if (kept < text.size()) {
    std::string rest = qw::WideToAnsiText(text.data() + kept, text.size() - kept);
    m_readAhead.insert(m_readPos, rest);
  }
  std::copy(text.begin(), text.begin() + kept, buffer);
  buffer[kept] = 0;
  return buffer;
}

void CStdioFile::WriteString(LPCTSTR text) {
  if (text == nullptr) AfxThrowFileException(CFileException::genericException, ERROR_INVALID_PARAMETER, m_strFileName);
  WriteBytes(qw::WideToAnsiText(text, std::wcslen(text)));
}

void CStdioFile::WriteString(LPCSTR text) {
  if (text == nullptr) AfxThrowFileException(CFileException::genericException, ERROR_INVALID_PARAMETER, m_strFileName);
  WriteBytes(text);
}

void CStdioFile::WriteBytes(const std::string& bytes) {
  DropReadAhead();
  if (!m_text) {
    CFile::Write(bytes.data(), static_cast<UINT>(bytes.size()));
    return;
  }
  std::string translated;
  translated.reserve(bytes.size() + bytes.size() / 16);
  for (char c : bytes) {
    if (c == '\n') translated += '\r';
    translated += c;
  }
  CFile::Write(translated.data(), static_cast<UINT>(translated.size()));
}

UINT CStdioFile::Read(void* buffer, UINT count) {
  char* out = static_cast<char*>(buffer);
  UINT done = 0;
  while (done < count) {
    int c = NextByte();
    if (c < 0) break;
    out[done++] = static_cast<char>(c);
  }
  return done;
}

void CStdioFile::Write(const void* buffer, UINT count) {
  WriteBytes(std::string(static_cast<const char*>(buffer), count));
}

void CStdioFile::DropReadAhead() {
  size_t unread = m_readAhead.size() - m_readPos;
  m_readAhead.clear();
  m_readPos = 0;
  if (unread > 0 && m_hFile != INVALID_HANDLE_VALUE) CFile::Seek(-static_cast<LONGLONG>(unread), current);
}

ULONGLONG CStdioFile::Seek(LONGLONG offset, UINT from) {
  DropReadAhead();
  return CFile::Seek(offset, from);
}

ULONGLONG CStdioFile::GetPosition() const { return CFile::GetPosition() - (m_readAhead.size() - m_readPos); }

void CStdioFile::Close() {
  m_readAhead.clear();
  m_readPos = 0;
  CFile::Close();
}

void CStdioFile::Abort() {
  m_readAhead.clear();
  m_readPos = 0;
  CFile::Abort();
}
