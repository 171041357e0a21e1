// Fetching of pages, style sheets and pictures for the browser control:
// http, https (the peer's certificate verified) and file addresses, with
// redirects inside http and https, and a limit on what one fetch may bring.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace qorviweb {

// The fetch library's process-wide start, once; any thread.
void InitFetchLibrary();

struct FetchResult {
  bool ok = false;
  long status = 0;          // the HTTP status; 0 for files
  std::string finalUrl;     // after redirects
  std::string contentType;
  std::string body;
  std::string error;        // why the fetch failed, for the error page
};

struct FetchRequest {
  std::string url;
  FetchResult result;
};

class PageLoader {
 public:
  static constexpr size_t kMaxBytes = 32u << 20;

  FetchResult Fetch(const std::string& url) const;
  // Fetches all at once (pictures of one page).
  void FetchAll(std::vector<FetchRequest>& requests) const;
  // Fetches stop soon after the flag is set.
  void SetCancel(std::shared_ptr<const std::atomic<bool>> cancel) { m_cancel = std::move(cancel); }
  // Local files only: nothing leaves the machine.
  void RestrictToFiles() { m_protocols = "file"; }

 private:
  std::shared_ptr<const std::atomic<bool>> m_cancel;
  const char* m_protocols = "http,https,file";
};

// `reference` resolved against `base` ("a.png" on "http://h/p/x.html" is
// "http://h/p/a.png"); an address with a scheme stays as it is.
std::string ResolveUrl(const std::string& base, const std::string& reference);

}  // namespace qorviweb
