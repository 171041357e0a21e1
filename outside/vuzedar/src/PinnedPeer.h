// Makes a libcurl transfer to the platform server trust the server the way the
// session library does: by the certificate fingerprint pinned for its host and
// port on first use, in the same pin file. Anything else is refused.
#pragma once

#include <curl/curl.h>

#include <string>

typedef struct x509_store_ctx_st X509_STORE_CTX;

namespace vuz {

class PinnedPeer {
 public:
  // `endpoint` is "host:port"; an empty `pinFile` means the per-user default.
  PinnedPeer(std::string endpoint, std::string pinFile);
  PinnedPeer(const PinnedPeer&) = delete;
  PinnedPeer& operator=(const PinnedPeer&) = delete;

  // Sets up `curl` to check the peer against the pin; this object must
  // outlive the transfer.
  void Apply(CURL* curl);
  // Why the peer's certificate was refused; empty when it was not.
  const std::string& Refusal() const { return refusal_; }

 private:
  static CURLcode OnSslContext(CURL* curl, void* sslContext, void* self);
  static int OnVerify(X509_STORE_CTX* store, void* self);
  bool Trusts(X509_STORE_CTX* store);

  std::string endpoint_;
  std::string pinFile_;
  std::string refusal_;
};

}  // namespace vuz
