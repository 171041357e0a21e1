/*
 * Adds HTTP requests and reply queries to CInternetFile. A file built from a request keeps it in
 * m_pending, where headers can still be added, until SendRequest turns it into a running
 * HttpTransfer and drops it. From then on the queries read the transfer's status and headers, and
 * the base class reads the body. Queries made before that find no transfer and fail.
 */
#include "HttpFile.h"

#include "HttpTransfer.h"
#include "qw/Format.h"

#include <cstring>

namespace {

// A negative length means that the text is zero-terminated; null gives an empty string.
std::string Narrow(LPCTSTR text, int length = -1) {
  if (text == nullptr) return std::string();
  size_t size = length < 0 ? std::wcslen(text) : static_cast<size_t>(length);
  return qw::WideToMultiByteText(CP_UTF8, text, size);
}

// Splits "A: 1\r\nB: 2" into single header lines.
std::vector<std::string> HeaderLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    // The "\n" after a "\r" gives an empty piece, which is skipped. In "A: 1\r\nB: 2" the first
    // end is 4, then start and end are both 5, and the next line begins at 6.
    if (end > start) lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

}  // namespace

CHttpFile::CHttpFile(std::unique_ptr<qm::HttpTransfer> transfer, LPCTSTR url, DWORD_PTR context)
    : CInternetFile(std::move(transfer), url, context) {}

CHttpFile::CHttpFile(const qm::HttpRequest& request, LPCTSTR url, DWORD_PTR context)
    : CInternetFile(nullptr, url, context), m_pending(std::make_unique<qm::HttpRequest>(request)) {}

CHttpFile::~CHttpFile() = default;

BOOL CHttpFile::AddRequestHeaders(LPCTSTR headers, DWORD, int length) {
  if (!m_pending || headers == nullptr) return FALSE;
  for (const std::string& line : HeaderLines(Narrow(headers, length))) m_pending->headers.push_back(line);
  return TRUE;
}

BOOL CHttpFile::SendRequest(LPCTSTR headers, DWORD headersLength, LPVOID optional, DWORD optionalLength) {
  // The pending request is gone after the first send, whether that succeeded or not, so a second
  // call throws.
  if (!m_pending) throw new CInternetException(ERROR_INTERNET_INCORRECT_HANDLE_STATE, m_dwContext);
  // A headersLength of 0 is passed on as -1, so the headers are then read up to their terminator.
  if (headers) AddRequestHeaders(headers, HTTP_ADDREQ_FLAG_ADD, headersLength ? static_cast<int>(headersLength) : -1);
  if (optional && optionalLength) m_pending->body.assign(static_cast<const char*>(optional), optionalLength);
  m_transfer = std::make_unique<qm::HttpTransfer>(*m_pending);
  m_pending.reset();
  // This returns once the headers are in; the body may still be streaming on the worker thread.
  DWORD error = m_transfer->WaitForHeaders();
  if (error != 0) {
    // Resetting aborts the transfer and joins its thread, so no worker outlives the exception and
    // later queries find no reply.
    m_transfer.reset();
    throw new CInternetException(error, m_dwContext);
  }
  return TRUE;
}

bool CHttpFile::QueryText(DWORD infoLevel, std::string& value) const {
  if (!m_transfer) return false;
  // The attribute number sits in the low word; the mask drops modifier flags held in the high
  // bits.
  switch (infoLevel & 0xFFFF) {
    case HTTP_QUERY_STATUS_CODE: value = std::to_string(m_transfer->StatusCode()); return true;
    case HTTP_QUERY_STATUS_TEXT: value = m_transfer->StatusText(); return true;
    case HTTP_QUERY_RAW_HEADERS_CRLF:
    case HTTP_QUERY_RAW_HEADERS: value = m_transfer->RawHeaders(); return true;
    case HTTP_QUERY_CONTENT_LENGTH: return m_transfer->Header("Content-Length", value);
    case HTTP_QUERY_CONTENT_TYPE: return m_transfer->Header("Content-Type", value);
    case HTTP_QUERY_DATE: return m_transfer->Header("Date", value);
    case HTTP_QUERY_LAST_MODIFIED: return m_transfer->Header("Last-Modified", value);
    case HTTP_QUERY_LOCATION: return m_transfer->Header("Location", value);
    default: return false;
  }
}

BOOL CHttpFile::QueryInfoStatusCode(DWORD& status) const {
  status = 0;
  if (!m_transfer) return FALSE;
  status = m_transfer->StatusCode();
  // The status stays 0 until a status line has been parsed, so 0 means that there is no reply to
  // report.
  return status != 0;
}

BOOL CHttpFile::QueryInfo(DWORD infoLevel, CString& value, LPDWORD) const {
  std::string text;
  if (!QueryText(infoLevel, text)) {
    SetLastError(ERROR_HTTP_HEADER_NOT_FOUND);
    return FALSE;
  }
  value = CString(qw::MultiByteToWideText(CP_UTF8, text.data(), text.size()));
  return TRUE;
}

BOOL CHttpFile::QueryInfo(DWORD infoLevel, DWORD& value, LPDWORD) const {
  std::string text;
  if (!QueryText(infoLevel, text)) {
    SetLastError(ERROR_HTTP_HEADER_NOT_FOUND);
    return FALSE;
  }
  char* end = nullptr;
  value = static_cast<DWORD>(std::strtoul(text.c_str(), &end, 10));
  // Text that does not start with a number leaves end at the beginning and gives FALSE. A value
  // such as "12 bytes" yields 12.
  return end != text.c_str();
}

BOOL CHttpFile::QueryInfo(DWORD infoLevel, LPVOID buffer, LPDWORD bufferLength, LPDWORD index) const {
  if (bufferLength == nullptr) return FALSE;
  if (infoLevel & HTTP_QUERY_FLAG_NUMBER) {
    DWORD number = 0;
    // The flag is removed before the call, so the overload for numbers sees the plain attribute.
    if (*bufferLength < sizeof(DWORD) || !QueryInfo(infoLevel & ~HTTP_QUERY_FLAG_NUMBER, number, index)) return FALSE;
    std::memcpy(buffer, &number, sizeof(number));
    *bufferLength = sizeof(DWORD);
    return TRUE;
  }
  CString text;
  if (!QueryInfo(infoLevel, text, index)) return FALSE;
  // Sizes are in bytes and include the terminator here, but the length reported on success leaves
  // it out. The text "200" needs 8 bytes and reports 6.
  DWORD needed = static_cast<DWORD>((text.GetLength() + 1) * sizeof(wchar_t));
  if (buffer == nullptr || *bufferLength < needed) {
    *bufferLength = needed;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(buffer, text.GetString(), needed);
  *bufferLength = needed - sizeof(wchar_t);
  return TRUE;
}

CString CHttpFile::GetVerb() const {
  std::string verb = m_pending ? m_pending->verb : "GET";
  return CString(verb.c_str());
}
