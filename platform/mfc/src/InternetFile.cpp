/*
 * Presents the body of an HttpTransfer as a forward-only, read-only file. Reads go through
 * Transfer(), which throws if there is none, and transfer errors become CInternetException.
 */
#include "InternetFile.h"

#include "HttpTransfer.h"

CInternetFile::CInternetFile(std::unique_ptr<qm::HttpTransfer> transfer, LPCTSTR url, DWORD_PTR context)
    : m_transfer(std::move(transfer)), m_dwContext(context) {
  m_strFileName = url;
  m_text = false;
}

CInternetFile::~CInternetFile() = default;

qm::HttpTransfer* CInternetFile::Transfer() const {
  if (!m_transfer) throw new CInternetException(ERROR_INTERNET_INCORRECT_HANDLE_STATE, m_dwContext);
  return m_transfer.get();
}

UINT CInternetFile::ReadRaw(void* buffer, UINT count) {
  DWORD error = 0;
  size_t read = Transfer()->Read(static_cast<char*>(buffer), count, error);
  if (error != 0) throw new CInternetException(error, m_dwContext);
  m_bytesRead += read;
  return static_cast<UINT>(read);
}

ULONGLONG CInternetFile::Seek(LONGLONG, UINT) {
  throw new CInternetException(ERROR_INTERNET_INCORRECT_HANDLE_STATE, m_dwContext);
}

// Counts the bytes that have arrived and are not yet read, not the size of the whole body.
ULONGLONG CInternetFile::GetLength() const { return Transfer()->Available(); }

void CInternetFile::Write(const void*, UINT) {
  throw new CInternetException(ERROR_INTERNET_INCORRECT_HANDLE_STATE, m_dwContext);
}

// Destroying the transfer aborts it and waits for its thread; later reads throw.
void CInternetFile::Close() { m_transfer.reset(); }
