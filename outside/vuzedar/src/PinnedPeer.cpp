#include "PinnedPeer.h"

#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include "Log.h"
#include "PinStore.h"

namespace vuz {

using wiroxwire::PinStore;

PinnedPeer::PinnedPeer(std::string endpoint, std::string pinFile)
    : endpoint_(std::move(endpoint)), pinFile_(std::move(pinFile)) {}

void PinnedPeer::Apply(CURL* curl) {
  // The verification below replaces the chain check: the server's
  // certificate is its own, so its pin is what it is trusted by.
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 0L);
  // No certificate authority is consulted, so none is read from disk: loading
  // the system's bundle on every connection made each request cost
  // milliseconds.
  curl_easy_setopt(curl, CURLOPT_CAINFO, nullptr);
  curl_easy_setopt(curl, CURLOPT_CAPATH, nullptr);
  curl_easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, OnSslContext);
  curl_easy_setopt(curl, CURLOPT_SSL_CTX_DATA, this);
}

CURLcode PinnedPeer::OnSslContext(CURL*, void* sslContext, void* self) {
  SSL_CTX_set_cert_verify_callback(static_cast<SSL_CTX*>(sslContext), OnVerify, self);
  return CURLE_OK;
}

int PinnedPeer::OnVerify(X509_STORE_CTX* store, void* self) {
  if (static_cast<PinnedPeer*>(self)->Trusts(store)) return 1;
  X509_STORE_CTX_set_error(store, X509_V_ERR_APPLICATION_VERIFICATION);
  return 0;
}

bool PinnedPeer::Trusts(X509_STORE_CTX* store) {
  X509* certificate = X509_STORE_CTX_get0_cert(store);
  std::string fingerprint = certificate != nullptr ? PinStore::Fingerprint(certificate) : std::string();
  if (fingerprint.empty()) {
    refusal_ = "the server " + endpoint_ + " shows no certificate";
    return false;
  }
  std::string pinned;
  switch (PinStore(pinFile_).Check(endpoint_, fingerprint, &pinned)) {
    case PinStore::Verdict::Pinned:
      Log("geocoder: pinned the certificate of " + endpoint_ + " (sha256 " + fingerprint + ")");
      return true;
    case PinStore::Verdict::Matches:
      return true;
    case PinStore::Verdict::Unknown:
    case PinStore::Verdict::Unwritable:
      refusal_ = "cannot write the certificate pin file";
      return false;
    case PinStore::Verdict::Changed:
      refusal_ = "refused: the certificate of " + endpoint_ + " changed (pinned sha256 " + pinned + ", offered " +
                 fingerprint + "); remove its line from the pin file to accept the new one";
      return false;
  }
  return false;
}

}  // namespace vuz
