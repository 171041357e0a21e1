// One HTTP request run by libcurl on a thread of its own. The body streams
// through a bounded buffer: the transfer pauses while the reader lags.
#pragma once

#include <windows.h>

#include <map>
#include <string>
#include <thread>
#include <vector>

#include "win/httppins.h"

namespace qm {

struct HttpRequest {
  std::string url;
  std::string verb = "GET";
  std::vector<std::string> headers;
  std::string body;
  DWORD connectTimeoutMs = 60000;
  DWORD receiveTimeoutMs = 60000;
  bool followRedirects = true;
};

class HttpTransfer {
 public:
  explicit HttpTransfer(HttpRequest request);
  HttpTransfer(const HttpTransfer&) = delete;
  HttpTransfer& operator=(const HttpTransfer&) = delete;
  ~HttpTransfer();

  // Waits for the reply's headers; 0, or the WinInet error of the failure.
  DWORD WaitForHeaders();
  // Up to `count` bytes as they arrive; 0 at the end of the body. Sets
  // `error` (and returns 0) when the transfer failed or timed out.
  size_t Read(char* out, size_t count, DWORD& error);
  size_t Available();
  void Abort();

  DWORD StatusCode();
  std::string StatusText();
  std::string RawHeaders();
  // The value of a reply header (case-insensitive name); false when absent.
  bool Header(const std::string& name, std::string& value);

 private:
  static size_t OnHeader(char* data, size_t size, size_t count, void* self);
  static size_t OnBody(char* data, size_t size, size_t count, void* self);
  static int OnProgress(void* self, int64_t, int64_t, int64_t, int64_t);
  void Perform();
  DWORD ErrorOf(int curlCode) const;

  HttpRequest m_request;
  // An https request's server, checked as the WinHTTP requests check it.
  qw::HttpsPeer m_peer;
  // Guarded by qw::WaitMutex().
  std::string m_buffer;
  size_t m_bufferPos = 0;
  bool m_headersDone = false;
  bool m_finished = false;
  bool m_aborted = false;
  DWORD m_error = 0;
  DWORD m_status = 0;
  std::string m_statusText;
  std::vector<std::string> m_headerLines;
  std::thread m_thread;
};

}  // namespace qm
