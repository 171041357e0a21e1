// CHttpFile: an HTTP request and its reply.
#pragma once

#include "InternetFile.h"

#include <string>

#define HTTP_QUERY_CONTENT_TYPE 1
#define HTTP_QUERY_CONTENT_LENGTH 5
#define HTTP_QUERY_DATE 9
#define HTTP_QUERY_LAST_MODIFIED 11
#define HTTP_QUERY_STATUS_CODE 19
#define HTTP_QUERY_STATUS_TEXT 20
#define HTTP_QUERY_RAW_HEADERS 21
#define HTTP_QUERY_RAW_HEADERS_CRLF 22
#define HTTP_QUERY_LOCATION 33
#define HTTP_QUERY_FLAG_NUMBER 0x20000000
#define HTTP_STATUS_OK 200
#define HTTP_STATUS_NOT_FOUND 404
#define HTTP_ADDREQ_FLAG_ADD 0x20000000
#define HTTP_ADDREQ_FLAG_REPLACE 0x80000000

namespace qm {
struct HttpRequest;
}

class CHttpFile : public CInternetFile {
 public:
  // A reply that is already on its way (OpenURL).
  CHttpFile(std::unique_ptr<qm::HttpTransfer> transfer, LPCTSTR url, DWORD_PTR context);
  // A request not yet sent (CHttpConnection::OpenRequest).
  CHttpFile(const qm::HttpRequest& request, LPCTSTR url, DWORD_PTR context);
  ~CHttpFile() override;

  BOOL AddRequestHeaders(LPCTSTR headers, DWORD flags = HTTP_ADDREQ_FLAG_ADD, int length = -1);
  // Sends the request and waits for the reply's headers; throws
  // CInternetException* when that fails.
  BOOL SendRequest(LPCTSTR headers = nullptr, DWORD headersLength = 0, LPVOID optional = nullptr,
                   DWORD optionalLength = 0);
  BOOL QueryInfoStatusCode(DWORD& status) const;
  BOOL QueryInfo(DWORD infoLevel, CString& value, LPDWORD index = nullptr) const;
  BOOL QueryInfo(DWORD infoLevel, DWORD& value, LPDWORD index = nullptr) const;
  BOOL QueryInfo(DWORD infoLevel, LPVOID buffer, LPDWORD bufferLength, LPDWORD index = nullptr) const;
  CString GetVerb() const;
  CString GetFileURL() const { return m_strFileName; }

 private:
  bool QueryText(DWORD infoLevel, std::string& value) const;

  std::unique_ptr<qm::HttpRequest> m_pending;
};
