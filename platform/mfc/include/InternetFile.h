// CInternetFile: a file read from the network as its body streams in.
#pragma once

#include "InternetException.h"
#include "StdioFile.h"

#include <memory>

namespace qm {
class HttpTransfer;
}

class CInternetFile : public CStdioFile {
 public:
  ~CInternetFile() override;

  ULONGLONG Seek(LONGLONG offset, UINT from) override;
  ULONGLONG GetLength() const override;
  ULONGLONG GetPosition() const override { return m_bytesRead; }
  void Write(const void* buffer, UINT count) override;
  void Close() override;
  void Abort() override { Close(); }
  DWORD_PTR GetContext() const { return m_dwContext; }

 protected:
  CInternetFile(std::unique_ptr<qm::HttpTransfer> transfer, LPCTSTR url, DWORD_PTR context);
  UINT ReadRaw(void* buffer, UINT count) override;
  qm::HttpTransfer* Transfer() const;

  std::unique_ptr<qm::HttpTransfer> m_transfer;
  DWORD_PTR m_dwContext;
  ULONGLONG m_bytesRead = 0;
};
