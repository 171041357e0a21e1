/*
 * Runs one request with libcurl on a worker thread that the constructor starts and the destructor
 * stops. The curl callbacks store status, header lines and body under qw::WaitMutex(), and the
 * reader waits for them in WaitForHeaders and Read. The body buffer is bounded: OnBody blocks the
 * worker until Read has made room. Changes that a waiter may depend on are followed by
 * WakeAllWaiters, and an abort is noticed by the callbacks, which make curl give up.
 */
#include "HttpTransfer.h"

#include "qw/ThreadNames.h"

#include "InternetException.h"
#include "qw/WaitCore.h"

#include <curl/curl.h>

#include <algorithm>
#include <mutex>

namespace qm {
namespace {

constexpr size_t kMaxBuffered = 256 * 1024;
// A server that keeps redirecting (to itself, say) ends the request with an
// error instead of holding it for ever.
constexpr long kMaxRedirects = 30;

void InitCurlOnce() {
  // Global setup must run once before curl is used, and several transfers may be constructed at
  // the same time.
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string Trim(const std::string& text) {
  size_t begin = text.find_first_not_of(" \t\r\n");
  if (begin == std::string::npos) return std::string();
  size_t end = text.find_last_not_of(" \t\r\n");
  return text.substr(begin, end - begin + 1);
}

bool SameNoCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && _strnicmp(a.c_str(), b.c_str(), a.size()) == 0;
}

}  // namespace

HttpTransfer::HttpTransfer(HttpRequest request) : m_request(std::move(request)) {
  InitCurlOnce();
  // The worker uses this object directly, so m_request has to be filled before the thread starts.
  m_thread = std::thread([this] { Perform(); });
}

HttpTransfer::~HttpTransfer() {
  // Abort has to come before join: a worker waiting for buffer room has no deadline and would
  // otherwise never end.
  Abort();
  if (m_thread.joinable()) m_thread.join();
}

void HttpTransfer::Abort() {
  std::lock_guard lock(qw::WaitMutex());
  m_aborted = true;
  qw::WakeAllWaiters();
}

DWORD HttpTransfer::ErrorOf(int curlCode) const {
  switch (curlCode) {
    case CURLE_OK: return 0;
    case CURLE_URL_MALFORMAT: return ERROR_INTERNET_INVALID_URL;
    case CURLE_UNSUPPORTED_PROTOCOL: return ERROR_INTERNET_UNRECOGNIZED_SCHEME;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return ERROR_INTERNET_NAME_NOT_RESOLVED;
    case CURLE_COULDNT_CONNECT: return ERROR_INTERNET_CANNOT_CONNECT;
    case CURLE_OPERATION_TIMEDOUT: return ERROR_INTERNET_TIMEOUT;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR: return ERROR_INTERNET_SEC_CERT_ERRORS;
    // The header and body callbacks stop curl by returning 0, which it reports as a write error,
    // so that code counts as a cancellation too.
    case CURLE_WRITE_ERROR:
    case CURLE_ABORTED_BY_CALLBACK: return ERROR_INTERNET_OPERATION_CANCELLED;
    case CURLE_GOT_NOTHING:
    case CURLE_WEIRD_SERVER_REPLY: return ERROR_HTTP_INVALID_SERVER_RESPONSE;
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR: return ERROR_INTERNET_CONNECTION_RESET;
    default: return ERROR_INTERNET_CONNECTION_ABORTED;
  }
}

void HttpTransfer::Perform() {
  qw::NameCurrentThread("http");
  CURL* curl = curl_easy_init();
  if (qw::HttpsPeerOf(m_request.url, &m_peer)) {
    qw::TrustHttpsPeer(curl, &m_peer);
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  }
  curl_slist* headers = nullptr;
  for (const std::string& header : m_request.headers) headers = curl_slist_append(headers, header.c_str());
  curl_easy_setopt(curl, CURLOPT_URL, m_request.url.c_str());
  // Keeps curl from using signals for its timeouts, which would be unsafe in a process with
  // several threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, m_request.verb.c_str());
  // CUSTOMREQUEST changes just the word sent; NOBODY is what stops curl from waiting for a body
  // that a HEAD reply does not have.
  if (m_request.verb == "HEAD") curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
  // A POST without a body still takes this path, so that it is sent with a length of 0.
  if (!m_request.body.empty() || m_request.verb == "POST") {
    // curl keeps this pointer without copying the data, so m_request.body must stay unchanged
    // until the transfer ends. The explicit size lets the body contain zero bytes.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, m_request.body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(m_request.body.size()));
  }
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, m_request.followRedirects ? 1L : 0L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(m_request.connectTimeoutMs));
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &HttpTransfer::OnHeader);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, this);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &HttpTransfer::OnBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
  // The progress callback runs only when NOPROGRESS is off, and it is how an abort gets through
  // while no data arrives.
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &HttpTransfer::OnProgress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
  CURLcode code = curl_easy_perform(curl);
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);

  std::lock_guard lock(qw::WaitMutex());
  m_error = ErrorOf(code);
  m_finished = true;
  // A reply without a body never reaches OnBody, and a failed connection has no headers, so the
  // end of the transfer must also release WaitForHeaders.
  m_headersDone = true;
  qw::WakeAllWaiters();
}

size_t HttpTransfer::OnHeader(char* data, size_t size, size_t count, void* self) {
  HttpTransfer* transfer = static_cast<HttpTransfer*>(self);
  std::string line(data, size * count);
  std::lock_guard lock(qw::WaitMutex());
  if (transfer->m_aborted) return 0;
  // "HTTP/1.1 404 Not Found" has its first space at 8 and the next at 12, giving status 404 and
  // text "Not Found". Without a second space the text is empty.
  if (line.rfind("HTTP/", 0) == 0) {
    // A new reply (after a redirect or a 100 Continue) replaces the last.
    transfer->m_headerLines.clear();
    size_t codeStart = line.find(' ');
    if (codeStart != std::string::npos) {
      transfer->m_status = static_cast<DWORD>(std::strtoul(line.c_str() + codeStart + 1, nullptr, 10));
      size_t textStart = line.find(' ', codeStart + 1);
      transfer->m_statusText = textStart == std::string::npos ? std::string() : Trim(line.substr(textStart + 1));
    }
  }
  std::string trimmed = Trim(line);
  // The status line is stored as well, so RawHeaders begins with it; the blank line that ends the
  // headers is left out.
  if (!trimmed.empty()) transfer->m_headerLines.push_back(trimmed);
  return size * count;
}

int HttpTransfer::OnProgress(void* self, int64_t, int64_t, int64_t, int64_t) {
  HttpTransfer* transfer = static_cast<HttpTransfer*>(self);
  std::lock_guard lock(qw::WaitMutex());
  // A nonzero return makes curl end the transfer.
  return transfer->m_aborted ? 1 : 0;
}

size_t HttpTransfer::OnBody(char* data, size_t size, size_t count, void* self) {
  HttpTransfer* transfer = static_cast<HttpTransfer*>(self);
  size_t bytes = size * count;
  std::unique_lock lock(qw::WaitMutex());
  // Body data means that the final headers are complete, so WaitForHeaders can return while the
  // transfer goes on.
  transfer->m_headersDone = true;
  qw::WakeAllWaiters();
  qw::WaitUntil(lock, qw::kNoDeadline, [transfer] {
    // A chunk is taken whole as soon as the unread part is below the limit, so the buffer can pass
    // it by one chunk: 262143 unread bytes still admit 16384 more.
    return transfer->m_aborted || transfer->m_buffer.size() - transfer->m_bufferPos < kMaxBuffered;
  });
  if (transfer->m_aborted) return 0;
  if (transfer->m_bufferPos > 0) {
    // Read merely moves m_bufferPos forward; the bytes already read are dropped here, before the
    // next chunk is appended.
    transfer->m_buffer.erase(0, transfer->m_bufferPos);
    transfer->m_bufferPos = 0;
  }
  transfer->m_buffer.append(data, bytes);
  qw::WakeAllWaiters();
  return bytes;
}

DWORD HttpTransfer::WaitForHeaders() {
  std::unique_lock lock(qw::WaitMutex());
  // Connecting and waiting for the reply share one deadline, 60000 + 60000 = 120000 ms by default.
  uint64_t deadline = qw::DeadlineAfter(m_request.connectTimeoutMs + m_request.receiveTimeoutMs);
  if (!qw::WaitUntil(lock, deadline, [this] { return m_headersDone || m_aborted; })) {
    return ERROR_INTERNET_TIMEOUT;
  }
  if (m_aborted) return ERROR_INTERNET_OPERATION_CANCELLED;
  // While the transfer still runs m_error is not settled, so 0 is returned and a later failure
  // comes out through Read.
  return m_finished ? m_error : 0;
}

size_t HttpTransfer::Read(char* out, size_t count, DWORD& error) {
  error = 0;
  std::unique_lock lock(qw::WaitMutex());
  auto ready = [this] { return m_bufferPos < m_buffer.size() || m_finished || m_aborted; };
  if (!qw::WaitUntil(lock, qw::DeadlineAfter(m_request.receiveTimeoutMs), ready)) {
    error = ERROR_INTERNET_TIMEOUT;
    return 0;
  }
  size_t available = m_buffer.size() - m_bufferPos;
  // Buffered bytes are handed out before any error is reported, even after an abort. A return of 0
  // with error 0 marks the end of the body.
  if (available == 0) {
    error = m_aborted ? ERROR_INTERNET_OPERATION_CANCELLED : m_error;
    return 0;
  }
  size_t taken = std::min(available, count);
  std::copy(m_buffer.begin() + m_bufferPos, m_buffer.begin() + m_bufferPos + taken, out);
  m_bufferPos += taken;
  // The worker may be waiting in OnBody for the room just made.
  qw::WakeAllWaiters();
  return taken;
}

size_t HttpTransfer::Available() {
  std::lock_guard lock(qw::WaitMutex());
  return m_buffer.size() - m_bufferPos;
}

DWORD HttpTransfer::StatusCode() {
  std::lock_guard lock(qw::WaitMutex());
  return m_status;
}

std::string HttpTransfer::StatusText() {
  std::lock_guard lock(qw::WaitMutex());
  return m_statusText;
}

std::string HttpTransfer::RawHeaders() {
  std::lock_guard lock(qw::WaitMutex());
  std::string text;
  for (const std::string& line : m_headerLines) text += line + "\r\n";
  // The extra line break restores the blank line that closes a header block.
  return text + "\r\n";
}

bool HttpTransfer::Header(const std::string& name, std::string& value) {
  std::lock_guard lock(qw::WaitMutex());
  // The first match wins when a header occurs more than once, and value is untouched when there is
  // none.
  for (const std::string& line : m_headerLines) {
    size_t colon = line.find(':');
    if (colon != std::string::npos && SameNoCase(Trim(line.substr(0, colon)), name)) {
      value = Trim(line.substr(colon + 1));
      return true;
    }
  }
  return false;
}

}  // namespace qm
