/*
 * Fetches addresses with libcurl into FetchResult values, several at a time, and blocks until all
 * transfers have ended. Fetch is a batch of one, so both ways share FetchAll. That method gives
 * each request a handle from MakeEasy, drives them together on the calling thread, and lets Finish
 * turn each outcome into a status, an error or a body. The handles hold plain pointers to the
 * results, error buffers and peers, none of which may move or go away before the handles are gone.
 * ResolveUrl stands apart and makes addresses absolute.
 */
#include "PageLoader.h"

#include <curl/curl.h>
#include <litehtml/url.h>

#include <memory>
#include <mutex>

#include "win/httppins.h"

namespace qorviweb {
namespace {

constexpr long kConnectTimeoutSeconds = 10;
constexpr long kTimeoutSeconds = 30;
constexpr long kMaxRedirects = 5;

size_t AppendBody(char* data, size_t size, size_t count, void* user) {
  auto* result = static_cast<FetchResult*>(user);
  const size_t bytes = size * count;
  // Curl takes a count other than the one it offered as a write error. The test comes before the
  // append, so the body does not grow past the limit.
  if (result->body.size() + bytes > PageLoader::kMaxBytes) return 0;  // ends the transfer
  result->body.append(data, bytes);
  return bytes;
}

int CheckCancel(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  const auto* cancel = static_cast<const std::atomic<bool>*>(user);
  // A nonzero value makes curl abort the transfer. Without a flag the transfer cannot be
  // cancelled.
  return cancel && *cancel ? 1 : 0;
}

struct EasyDeleter {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
using Easy = std::unique_ptr<CURL, EasyDeleter>;

// An https peer is trusted as the client's other https requests trust it: a
// certificate of a known authority naming the host, or the platform server's
// certificate pinned at login. Such a page redirects only within https.
Easy MakeEasy(const std::string& url, FetchResult* result, char* errorBuffer, const std::atomic<bool>* cancel,
              const char* protocols, qw::HttpsPeer* peer) {
  Easy easy(curl_easy_init());
  if (!easy) return easy;
  CURL* e = easy.get();
  curl_easy_setopt(e, CURLOPT_URL, url.c_str());
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, protocols);
  const bool secure = qw::HttpsPeerOf(url, peer);
  if (secure) qw::TrustHttpsPeer(e, peer);
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, kMaxRedirects);
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
  curl_easy_setopt(e, CURLOPT_TIMEOUT, kTimeoutSeconds);
  // Keeps curl from using signals for its timeouts, which would not suit a program with several
  // threads.
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(e, CURLOPT_USERAGENT, "QorviWeb/1.0");
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, AppendBody);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, result);
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, errorBuffer);
  // Progress reports are off by default, and without them CheckCancel would not be called.
  curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, CheckCancel);
  curl_easy_setopt(e, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(cancel));
  // Finish takes an empty buffer to mean that curl left no message of its own.
  errorBuffer[0] = 0;
  return easy;
}

void Finish(CURL* easy, CURLcode code, const char* errorBuffer, FetchResult* result) {
  char* finalUrl = nullptr;
  curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &finalUrl);
  if (finalUrl) result->finalUrl = finalUrl;
  char* type = nullptr;
  curl_easy_getinfo(easy, CURLINFO_CONTENT_TYPE, &type);
  if (type) result->contentType = type;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &result->status);
  if (code != CURLE_OK) {
    result->error = *errorBuffer ? errorBuffer : curl_easy_strerror(code);
    if (result->body.size() >= PageLoader::kMaxBytes) result->error = "the page is too large";
  } else if (result->status >= 400) {
    result->error = "HTTP " + std::to_string(result->status);
  }
  result->ok = result->error.empty();
  // A failed fetch hands out neither a partial body nor the server's error page.
  if (!result->ok) result->body.clear();
}

}  // namespace

void InitFetchLibrary() {
  static std::once_flag once;
  // Runs the global setup once, even when several threads make their first fetch together.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

FetchResult PageLoader::Fetch(const std::string& url) const {
  std::vector<FetchRequest> one{{url, {}}};
  FetchAll(one);
  return std::move(one[0].result);
}

void PageLoader::FetchAll(std::vector<FetchRequest>& requests) const {
  InitFetchLibrary();
  CURLM* multi = curl_multi_init();
  std::vector<Easy> handles;
  std::vector<std::unique_ptr<char[]>> errors;
  // Each transfer's peer outlives it.
  std::vector<qw::HttpsPeer> peers(requests.size());
  for (size_t i = 0; i < requests.size(); ++i) {
    FetchRequest& request = requests[i];
    request.result = FetchResult{};
    // The requested address stands in until Finish learns where redirects led.
    request.result.finalUrl = request.url;
    errors.push_back(std::make_unique<char[]>(CURL_ERROR_SIZE));
    Easy easy = MakeEasy(request.url, &request.result, errors.back().get(), m_cancel.get(), m_protocols, &peers[i]);
    if (easy) {
      curl_multi_add_handle(multi, easy.get());
    } else {
      request.result.error = "out of memory";
    }
    handles.push_back(std::move(easy));
  }
  int running = 0;
  do {
    if (curl_multi_perform(multi, &running) != CURLM_OK) break;
    // Waits for traffic, but at most a second, so the loop keeps turning while the servers are
    // silent.
    if (running) curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
  } while (running);
  int left = 0;
  while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
    if (message->msg != CURLMSG_DONE) continue;
    // Transfers end in any order, so the handle is looked up to find its request; handles, errors
    // and requests share one index.
    for (size_t i = 0; i < handles.size(); ++i) {
      if (handles[i].get() == message->easy_handle) {
        Finish(message->easy_handle, message->data.result, errors[i].get(), &requests[i].result);
      }
    }
  }
  // The handles have to leave the multi handle before they are freed, and it is cleaned up last.
  for (Easy& easy : handles) {
    if (easy) curl_multi_remove_handle(multi, easy.get());
  }
  handles.clear();
  curl_multi_cleanup(multi);
}

std::string ResolveUrl(const std::string& base, const std::string& reference) {
  // Without a base the reference is returned unchanged, even when it is relative.
  if (base.empty()) return reference;
  std::string resolved = litehtml::resolve(litehtml::url(base), litehtml::url(reference)).string();
  // A file address keeps its empty host: "file:/x" is "file:///x".
  if (resolved.rfind("file:/", 0) == 0 && resolved.rfind("file://", 0) != 0) resolved.insert(5, "//");
  return resolved;
}

}  // namespace qorviweb
