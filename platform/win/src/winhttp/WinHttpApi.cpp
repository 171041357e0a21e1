// WinHTTP over libcurl. Requests run synchronously on the calling thread;
// the reply is kept whole in memory for the reads that follow.
#include "winhttp.h"

#include <curl/curl.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <openssl/x509_vfy.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

#include "PinStore.h"
#include "win/httppins.h"

namespace {

// The kind is set once, at construction, and decides which calls take the handle: a Session opens
// connections, a Connect opens requests, and a Request takes headers, is sent and is read.
// WinHttpSetTimeouts and WinHttpCloseHandle accept all three.
enum class HttpHandleKind { Session, Connect, Request };

// Replies larger than this end the request with an error rather than
// filling the memory of a client that expected a short text.
constexpr size_t kMaxReplyBytes = 64u * 1024u * 1024u;

// Times are in milliseconds. A handle copies these values from its parent when it is opened, so a
// later WinHttpSetTimeouts on a session does not reach the connections and requests already opened
// from it.
struct HttpTimeouts {
  int resolve = 0;
  int connect = 60000;
  int send = 30000;
  int receive = 30000;
};

// One struct serves the three kinds. A child copies what it needs from its parent and keeps no
// pointer to it, so a request goes on working after its session and connection handles are closed.
struct HttpHandle {
  explicit HttpHandle(HttpHandleKind k) : kind(k) {}
  HttpHandleKind kind;
  HttpTimeouts timeouts;
  std::string agent;
  std::string host;
  INTERNET_PORT port = 0;
  std::string verb;
  std::string path;
  bool secure = false;
  // Set by WinHttpSendRequest, which only records that the request is ready; the network exchange
  // happens in WinHttpReceiveResponse.
  bool sent = false;
  // Set only after the whole exchange has succeeded. The query and read calls demand it, and a
  // second receive is refused once it is set.
  bool received = false;
  // Header lines gathered over one or more calls, each addition ended by CRLF; PerformHttpRequest
  // splits them again for curl.
  std::string headers;
  DWORD status = 0;
  std::string body;
  // How much of the body has been handed out. It never passes body.size(), so the unsigned
  // subtractions in the query and read calls cannot wrap.
  size_t readPos = 0;
};

// Guards the set of open handles. FindHttpHandle releases it before returning, so a long transfer
// on one request does not hold up calls on other handles.
std::mutex& HttpHandleLock() {
  static std::mutex lock;
  return lock;
}

// Every open handle is in this set. A handle value is looked up by address before it is
// dereferenced, so null or a made-up value is refused as invalid instead of being followed. Being
// local to the function, the set is built on first use, whatever the order of static
// initialization.
std::set<HttpHandle*>& LiveHttpHandles() {
  static std::set<HttpHandle*> handles;
  return handles;
}

// Call this last, with the fields already filled: from here on other threads can find the handle.
// It belongs to the set until WinHttpCloseHandle deletes it.
HINTERNET RegisterHttpHandle(HttpHandle* handle) {
  std::lock_guard guard(HttpHandleLock());
  LiveHttpHandles().insert(handle);
  return handle;
}

// The handle when it is open and of the kind asked for; else null with the
// error set.
HttpHandle* FindHttpHandle(HINTERNET h, HttpHandleKind kind) {
  std::lock_guard guard(HttpHandleLock());
  auto found = LiveHttpHandles().find(static_cast<HttpHandle*>(h));
  if (found == LiveHttpHandles().end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if ((*found)->kind != kind) {
    SetLastError(ERROR_WINHTTP_INCORRECT_HANDLE_TYPE);
    return nullptr;
  }
  return *found;
}

std::string WideToUtf8Text(LPCWSTR text) {
  if (text == nullptr || *text == 0) return std::string();
  // With a length of -1 the size counts the terminator, so "abc" gives 4 and the string below is
  // made 3 long. A size of 0 is a failed conversion and also ends as empty text.
  int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return std::string();
  std::string out(static_cast<size_t>(size - 1), '\0');
  // The terminator lands on the zero that std::string already keeps behind its last character.
  WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
  return out;
}

// The default escaping of the object name: blanks, control and non-ASCII
// bytes and the characters that may not stand in a URL go out as %XX; a
// percent sign is taken as already escaped.
std::string EscapeObjectName(const std::string& path) {
  static const char* const kHex = "0123456789ABCDEF";
  std::string out;
  // The bytes are taken unsigned, as a negative value would index kHex outside its digits. A zero
  // byte is caught by the first test, before strchr could match its own terminator. A blank
  // becomes %20 and the two UTF-8 bytes C3 A9 become %C3%A9, while %41, slashes and question marks
  // pass unchanged.
  for (unsigned char c : path) {
    if (c <= 0x20 || c >= 0x7F || std::strchr("\"<>\\^`{|}", c) != nullptr) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// Codes without a case of their own end as a connection error. Among them are the write error curl
// reports when CollectReplyBody refuses a piece, and the one for too many redirects.
DWORD WinHttpErrorOf(CURLcode code) {
  switch (code) {
    case CURLE_OK: return 0;
    case CURLE_URL_MALFORMAT: return ERROR_WINHTTP_INVALID_URL;
    case CURLE_COULDNT_RESOLVE_HOST: return ERROR_WINHTTP_NAME_NOT_RESOLVED;
    case CURLE_COULDNT_CONNECT: return ERROR_WINHTTP_CANNOT_CONNECT;
    case CURLE_OPERATION_TIMEDOUT: return ERROR_WINHTTP_TIMEOUT;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR: return ERROR_WINHTTP_SECURE_FAILURE;
    // The scheme is always http or https: an unsupported protocol is a reply
    // that is not HTTP (curl's refusal of HTTP/0.9).
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_GOT_NOTHING:
    case CURLE_WEIRD_SERVER_REPLY: return ERROR_WINHTTP_INVALID_SERVER_RESPONSE;
    default: return ERROR_WINHTTP_CONNECTION_ERROR;
  }
}

// curl hands over the body piece by piece and treats a returned count other than the one it gave
// as a reason to stop, so 0 ends the transfer here. A body of exactly 67108864 bytes still passes;
// one byte more fails.
size_t CollectReplyBody(char* data, size_t size, size_t count, void* user) {
  auto* request = static_cast<HttpHandle*>(user);
  size_t bytes = size * count;
  if (request->body.size() + bytes > kMaxReplyBytes) return 0;
  request->body.append(data, bytes);
  return bytes;
}

// curl calls this for each header line of each reply, redirects and interim replies included. A
// later status line overwrites the earlier one: "HTTP/1.1 301 Moved" followed by "HTTP/1.1 200 OK"
// leaves 200. Other header lines are not kept.
size_t CollectReplyHeader(char* data, size_t size, size_t count, void* user) {
  auto* request = static_cast<HttpHandle*>(user);
  std::string line(data, size * count);
  if (line.rfind("HTTP/", 0) == 0) {
    size_t space = line.find(' ');
    if (space != std::string::npos) request->status = static_cast<DWORD>(std::strtoul(line.c_str() + space + 1, nullptr, 10));
  }
  return size * count;
}

std::mutex g_httpPinMutex;
std::string g_httpPinFile;

// Returns a copy made under the lock, as SetHttpPinFile may replace the string from another
// thread.
std::string HttpPinFile() {
  std::lock_guard<std::mutex> guard(g_httpPinMutex);
  return g_httpPinFile;
}

// A certificate is trusted when it chains to a known authority and names the
// host, or else when it is the one pinned for the host and port.
int VerifyHttpPeer(X509_STORE_CTX* store, void* arg) {
  const auto* peer = static_cast<const qw::HttpsPeer*>(arg);
  X509* certificate = X509_STORE_CTX_get0_cert(store);
  if (certificate == nullptr) return 0;
  // The host may be a name or an address, so both checks are tried. OpenSSL returns negative
  // values for errors, such as text that is no address; comparing with 1 keeps those from counting
  // as a match.
  const bool named = X509_check_host(certificate, peer->host.c_str(), peer->host.size(), 0, nullptr) == 1 ||
                     X509_check_ip_asc(certificate, peer->host.c_str(), 0) == 1;
  // Both conditions are needed: a good chain issued for another host falls through to the pin
  // lookup.
  if (X509_verify_cert(store) == 1 && named) return 1;
  std::string pinned;
  const std::string fingerprint = wiroxwire::PinStore::Fingerprint(certificate);
  if (!fingerprint.empty() && wiroxwire::PinStore(peer->pinFile).Find(peer->endpoint, fingerprint, &pinned) ==
                                  wiroxwire::PinStore::Verdict::Matches) {
    // The failed chain check has left its error in the store. Without this reset
    // SSL_get_verify_result would still report a failure for the accepted certificate.
    X509_STORE_CTX_set_error(store, X509_V_OK);
    return 1;
  }
  // When the chain was good and only the name was wrong, the store still says X509_V_OK, so the
  // refusal needs an error of its own.
  X509_STORE_CTX_set_error(store, X509_V_ERR_APPLICATION_VERIFICATION);
  return 0;
}

// This replaces OpenSSL's whole certificate check, not just the callback for single certificates.
// OpenSSL keeps the bare `peer` pointer, so the object must outlive the transfer.
CURLcode OnHttpSslContext(CURL*, void* sslContext, void* peer) {
  SSL_CTX_set_cert_verify_callback(static_cast<SSL_CTX*>(sslContext), VerifyHttpPeer, peer);
  return CURLE_OK;
}

long CurlMilliseconds(int ms) { return ms <= 0 ? 0L : static_cast<long>(ms); }

// Makes a new curl handle from the request's fields and blocks until the transfer ends. The result
// code is returned, while status and body arrive in the request through the two callbacks.
CURLcode PerformHttpRequest(HttpHandle* request) {
  static std::once_flag curlInit;
  // curl's global setup must come before the first easy handle; call_once makes threads that start
  // their first requests together wait for it.
  std::call_once(curlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  std::string url = std::string(request->secure ? "https://" : "http://") + request->host + ":" +
                    std::to_string(request->port) + request->path;
  CURL* curl = curl_easy_init();
  if (curl == nullptr) return CURLE_OUT_OF_MEMORY;
  curl_slist* headerList = nullptr;
  size_t begin = 0;
  while (begin < request->headers.size()) {
    size_t end = request->headers.find("\r\n", begin);
    if (end == std::string::npos) end = request->headers.size();
    // Empty pieces are skipped, since a caller's own trailing CRLF is followed by the one
    // WinHttpAddRequestHeaders adds. "A: 1\r\n\r\nB: 2\r\n" gives the two headers "A: 1" and "B:
    // 2". The list copies each string, so the temporary may go.
    if (end > begin) headerList = curl_slist_append(headerList, request->headers.substr(begin, end - begin).c_str());
    begin = end + 2;
  }
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  // The peer check above replaces curl's own host check, which a pinned
  // certificate need not pass.
  qw::HttpsPeer peer{request->host, request->host + ":" + std::to_string(request->port), std::string()};
  // curl gets only the address of `peer`, which therefore has to stay in this scope until
  // curl_easy_perform has returned.
  if (request->secure) qw::TrustHttpsPeer(curl, &peer);
  // Keeps curl from using signals for its time-outs, which do not mix with several threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request->verb.c_str());
  // CURLOPT_CUSTOMREQUEST changes only the method word. Without NOBODY curl would wait for a body
  // that a reply to HEAD does not carry.
  if (request->verb == "HEAD") curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
  if (!request->agent.empty()) curl_easy_setopt(curl, CURLOPT_USERAGENT, request->agent.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headerList);
  // Redirects are followed, as WinHTTP does by default, but never from
  // https to http.
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, request->secure ? "https" : "http,https");
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, CurlMilliseconds(request->timeouts.connect));
  // The receive time-out: the reply stalls (no byte for that long) or, at
  // the latest, send and receive time-outs after the connection.
  const HttpTimeouts& t = request->timeouts;
  if (t.receive > 0) {
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // curl counts whole seconds here and takes 0 as no check, so the value is rounded up: 1500 ms
    // gives 2 and 1 ms gives 1.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, std::max(1L, static_cast<long>((t.receive + 999) / 1000)));
    if (t.send > 0 && t.connect > 0) {
      // With the default times this is 60000 + 30000 + 30000 = 120000 ms for the whole transfer.
      // If one of the three is without limit, no total is set.
      curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(t.connect) + t.send + t.receive);
    }
  }
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &CollectReplyHeader);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, request);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &CollectReplyBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, request);
  CURLcode code = curl_easy_perform(curl);
  // curl does not copy the header list, so it is freed only once the transfer is over.
  curl_slist_free_all(headerList);
  curl_easy_cleanup(curl);
  return code;
}

}  // namespace

HINTERNET WINAPI WinHttpOpen(LPCWSTR pszAgentW, DWORD, LPCWSTR, LPCWSTR, DWORD dwFlags) {
  // The calls here block and report through their return values, so a session that expects
  // callbacks is refused.
  if (dwFlags & WINHTTP_FLAG_ASYNC) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto* session = new HttpHandle(HttpHandleKind::Session);
  session->agent = WideToUtf8Text(pszAgentW);
  return RegisterHttpHandle(session);
}

BOOL WINAPI WinHttpSetTimeouts(HINTERNET hInternet, int nResolveTimeout, int nConnectTimeout, int nSendTimeout,
                               int nReceiveTimeout) {
  // All four values are checked before the handle is touched, so a bad one changes nothing.
  if (nResolveTimeout < -1 || nConnectTimeout < -1 || nSendTimeout < -1 || nReceiveTimeout < -1) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Time-outs may be set on a handle of any kind, hence the direct search in place of
  // FindHttpHandle, which demands one.
  std::lock_guard guard(HttpHandleLock());
  auto found = LiveHttpHandles().find(static_cast<HttpHandle*>(hInternet));
  if (found == LiveHttpHandles().end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // -1 waits without limit, as 0 does.
  (*found)->timeouts = HttpTimeouts{std::max(0, nResolveTimeout), std::max(0, nConnectTimeout),
                                    std::max(0, nSendTimeout), std::max(0, nReceiveTimeout)};
  return TRUE;
}

// No connection is made here; the host and port are only remembered for the requests opened from
// this handle.
HINTERNET WINAPI WinHttpConnect(HINTERNET hSession, LPCWSTR pswzServerName, INTERNET_PORT nServerPort, DWORD) {
  HttpHandle* session = FindHttpHandle(hSession, HttpHandleKind::Session);
  if (session == nullptr) return nullptr;
  std::string host = WideToUtf8Text(pswzServerName);
  // These characters would end or split the host part of the URL built later: with "a@b" curl
  // would contact b, while the certificate check would look for "a@b".
  if (host.empty() || host.find_first_of("/?#@ \t\r\n") != std::string::npos) {
    SetLastError(ERROR_WINHTTP_INVALID_URL);
    return nullptr;
  }
  auto* connect = new HttpHandle(HttpHandleKind::Connect);
  connect->agent = session->agent;
  connect->timeouts = session->timeouts;
  connect->host = host;
  connect->port = nServerPort;
  return RegisterHttpHandle(connect);
}

HINTERNET WINAPI WinHttpOpenRequest(HINTERNET hConnect, LPCWSTR pwszVerb, LPCWSTR pwszObjectName, LPCWSTR,
                                    LPCWSTR, LPCWSTR*, DWORD dwFlags) {
  HttpHandle* connect = FindHttpHandle(hConnect, HttpHandleKind::Connect);
  if (connect == nullptr) return nullptr;
  auto* request = new HttpHandle(HttpHandleKind::Request);
  request->agent = connect->agent;
  request->timeouts = connect->timeouts;
  request->host = connect->host;
  request->secure = (dwFlags & WINHTTP_FLAG_SECURE) != 0;
  // A default port can be settled only now, as the secure flag comes with the request: it becomes
  // 443 with the flag and 80 without. An explicit port such as 8443 is kept either way.
  request->port = connect->port != INTERNET_DEFAULT_PORT
                      ? connect->port
                      : (request->secure ? INTERNET_DEFAULT_HTTPS_PORT : INTERNET_DEFAULT_HTTP_PORT);
  std::string verb = WideToUtf8Text(pwszVerb);
  request->verb = verb.empty() ? "GET" : verb;
  std::string path = EscapeObjectName(WideToUtf8Text(pwszObjectName));
  // An empty name becomes "/" and "status" becomes "/status", as the path is appended right behind
  // the port.
  request->path = path.empty() || path[0] != '/' ? "/" + path : path;
  return RegisterHttpHandle(request);
}

BOOL WINAPI WinHttpAddRequestHeaders(HINTERNET hRequest, LPCWSTR lpszHeaders, DWORD dwHeadersLength, DWORD) {
  HttpHandle* request = FindHttpHandle(hRequest, HttpHandleKind::Request);
  if (request == nullptr) return FALSE;
  if (lpszHeaders == nullptr) return TRUE;
  // A length of -1 means the text runs to its terminator; with another length exactly that many
  // characters are taken, and no terminator is needed.
  std::wstring text = dwHeadersLength == static_cast<DWORD>(-1) ? std::wstring(lpszHeaders)
                                                                : std::wstring(lpszHeaders, dwHeadersLength);
  request->headers += WideToUtf8Text(text.c_str()) + "\r\n";
  return TRUE;
}

BOOL WINAPI WinHttpSendRequest(HINTERNET hRequest, LPCWSTR lpszHeaders, DWORD dwHeadersLength, LPVOID, DWORD,
                               DWORD, DWORD_PTR) {
  if (lpszHeaders != nullptr && !WinHttpAddRequestHeaders(hRequest, lpszHeaders, dwHeadersLength, 0)) return FALSE;
  HttpHandle* request = FindHttpHandle(hRequest, HttpHandleKind::Request);
  if (request == nullptr) return FALSE;
  request->sent = true;
  return TRUE;
}

BOOL WINAPI WinHttpReceiveResponse(HINTERNET hRequest, LPVOID) {
  HttpHandle* request = FindHttpHandle(hRequest, HttpHandleKind::Request);
  if (request == nullptr) return FALSE;
  // Receiving works once per successful exchange, and only after WinHttpSendRequest.
  if (!request->sent || request->received) {
    SetLastError(ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
    return FALSE;
  }
  CURLcode code = PerformHttpRequest(request);
  if (code != CURLE_OK) {
    // A transfer may break off after part of the body has come, and that part is dropped.
    // `received` stays false, so the reads keep refusing the request.
    request->body.clear();
    SetLastError(WinHttpErrorOf(code));
    return FALSE;
  }
  request->received = true;
  return TRUE;
}

BOOL WINAPI WinHttpQueryHeaders(HINTERNET hRequest, DWORD dwInfoLevel, LPCWSTR, LPVOID lpBuffer,
                                LPDWORD lpdwBufferLength, LPDWORD) {
  HttpHandle* request = FindHttpHandle(hRequest, HttpHandleKind::Request);
  if (request == nullptr) return FALSE;
  if (!request->received) {
    SetLastError(ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
    return FALSE;
  }
  DWORD value = 0;
  // The low 16 bits name the header; the flags, such as the one asking for a number, sit above
  // them.
  switch (dwInfoLevel & 0xFFFF) {
    case WINHTTP_QUERY_STATUS_CODE: value = request->status; break;
    // This is the number of bytes collected, not the server's own header, so it is there even when
    // the server sent no length.
    case WINHTTP_QUERY_CONTENT_LENGTH: value = static_cast<DWORD>(request->body.size()); break;
    default: SetLastError(ERROR_WINHTTP_HEADER_NOT_FOUND); return FALSE;
  }
  if (lpdwBufferLength == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (dwInfoLevel & WINHTTP_QUERY_FLAG_NUMBER) {
    // A null or short buffer gets the needed size back, so a caller can ask once for the size and
    // again for the value.
    if (lpBuffer == nullptr || *lpdwBufferLength < sizeof(DWORD)) {
      *lpdwBufferLength = sizeof(DWORD);
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return FALSE;
    }
    std::memcpy(lpBuffer, &value, sizeof(value));
    *lpdwBufferLength = sizeof(DWORD);
    return TRUE;
  }
  std::wstring text = std::to_wstring(value);
  // The size needed includes the terminator, the size reported on success does not. For status 200
  // and a two-byte wchar_t that is 8 bytes needed and 6 reported.
  DWORD bytes = static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t));
  if (lpBuffer == nullptr || *lpdwBufferLength < bytes) {
    *lpdwBufferLength = bytes;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(lpBuffer, text.c_str(), bytes);
  *lpdwBufferLength = bytes - sizeof(wchar_t);
  return TRUE;
}

// The reply is already complete in memory, so this is all that is left to read; 0 means its end.
BOOL WINAPI WinHttpQueryDataAvailable(HINTERNET hRequest, LPDWORD lpdwNumberOfBytesAvailable) {
  HttpHandle* request = FindHttpHandle(hRequest, HttpHandleKind::Request);
  if (request == nullptr) return FALSE;
  if (!request->received) {
    SetLastError(ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
    return FALSE;
  }
  if (lpdwNumberOfBytesAvailable != nullptr) {
    *lpdwNumberOfBytesAvailable = static_cast<DWORD>(request->body.size() - request->readPos);
  }
  return TRUE;
}

BOOL WINAPI WinHttpReadData(HINTERNET hRequest, LPVOID lpBuffer, DWORD dwNumberOfBytesToRead,
                            LPDWORD lpdwNumberOfBytesRead) {
  HttpHandle* request = FindHttpHandle(hRequest, HttpHandleKind::Request);
  if (request == nullptr) return FALSE;
  // A null buffer is accepted as long as no bytes are asked for.
  if (!request->received || (lpBuffer == nullptr && dwNumberOfBytesToRead > 0)) {
    SetLastError(request->received ? ERROR_INVALID_PARAMETER : ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
    return FALSE;
  }
  // With a body of 10 bytes of which 8 are read, a request for 4 yields 2. The next call succeeds
  // with 0 bytes, which is how the end of the reply shows.
  size_t taken = std::min<size_t>(dwNumberOfBytesToRead, request->body.size() - request->readPos);
  if (taken > 0) std::memcpy(lpBuffer, request->body.data() + request->readPos, taken);
  request->readPos += taken;
  if (lpdwNumberOfBytesRead != nullptr) *lpdwNumberOfBytesRead = static_cast<DWORD>(taken);
  return TRUE;
}

BOOL WINAPI WinHttpCloseHandle(HINTERNET hInternet) {
  std::lock_guard guard(HttpHandleLock());
  auto found = LiveHttpHandles().find(static_cast<HttpHandle*>(hInternet));
  if (found == LiveHttpHandles().end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // The deletion and the removal happen under one lock, so no lookup can find the handle in
  // between. Erasing through the iterator needs no further use of the deleted pointer.
  delete *found;
  LiveHttpHandles().erase(found);
  return TRUE;
}

namespace qw {

// Applies to transfers set up from now on; TrustHttpsPeer has already copied the former path for
// those under way.
void SetHttpPinFile(const std::string& path) {
  std::lock_guard<std::mutex> guard(g_httpPinMutex);
  g_httpPinFile = path;
}

bool HttpsPeerOf(const std::string& url, HttpsPeer* peer) {
  CURLU* parts = curl_url();
  char* scheme = nullptr;
  char* host = nullptr;
  char* port = nullptr;
  const bool secure = curl_url_set(parts, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
                      curl_url_get(parts, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
                      std::string(scheme) == "https" &&
                      curl_url_get(parts, CURLUPART_HOST, &host, 0) == CURLUE_OK &&
                      curl_url_get(parts, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK;
  if (secure) {
    peer->host = host;
    peer->endpoint = std::string(host) + ":" + port;
  }
  curl_free(scheme);
  curl_free(host);
  curl_free(port);
  curl_url_cleanup(parts);
  return secure;
}

void TrustHttpsPeer(void* curl, HttpsPeer* peer) {
  peer->pinFile = HttpPinFile();
  // Peer verification must stay on for the verdict of VerifyHttpPeer to count; the host check goes
  // off because that function makes its own. `peer` has to outlive the transfers made with this
  // curl handle.
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 0L);
  curl_easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, OnHttpSslContext);
  curl_easy_setopt(curl, CURLOPT_SSL_CTX_DATA, peer);
}

}  // namespace qw
