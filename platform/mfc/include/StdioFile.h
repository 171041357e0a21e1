// CStdioFile: a CFile with line reading and writing. In text mode (the
// default; typeBinary turns it off) "\n" is written as "\r\n" and "\r\n" is
// read back as "\n". Wide lines are stored in the ANSI code page.
#pragma once

#include "File.h"

#include <string>

class CStdioFile : public CFile {
 public:
  CStdioFile() = default;
  CStdioFile(LPCTSTR fileName, UINT openFlags);

  BOOL Open(LPCTSTR fileName, UINT openFlags, CFileException* error = nullptr) override;
  // A line without its end; FALSE at the end of the file with nothing read.
  virtual BOOL ReadString(CString& line);
  BOOL ReadString(CStringA& line);
  // Up to maxChars - 1 characters, keeping the "\n"; null at the end of the file.
  virtual LPTSTR ReadString(LPTSTR buffer, UINT maxChars);
  virtual void WriteString(LPCTSTR text);
  void WriteString(LPCSTR text);

  UINT Read(void* buffer, UINT count) override;
  void Write(const void* buffer, UINT count) override;
  ULONGLONG Seek(LONGLONG offset, UINT from) override;
  ULONGLONG GetPosition() const override;
  void Close() override;
  void Abort() override;

 protected:
  // Where the bytes come from; the file handle unless a subclass reads elsewhere.
  virtual UINT ReadRaw(void* buffer, UINT count) { return CFile::Read(buffer, count); }

  bool m_text = true;

 private:
  // The next byte as the text mode gives it, or -1 at the end of the file.
  int NextByte();
  int RawByte();
  int PeekRawByte();
  bool ReadLineBytes(std::string& line);
  void DropReadAhead();
  void WriteBytes(const std::string& bytes);

  std::string m_readAhead;
  size_t m_readPos = 0;
};
