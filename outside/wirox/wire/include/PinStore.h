// The servers' certificate fingerprints pinned on first use, one line per
// host and port ("host:port sha256-hex") in a file only the user can read.
// Every library that talks TLS to the platform server trusts it through the
// same file.
#pragma once

#include <string>

typedef struct x509_st X509;

namespace wiroxwire {

class PinStore {
 public:
  explicit PinStore(std::string path);
  static std::string DefaultPath();
  // The SHA-256 of the certificate's DER form, in lower-case hex.
  static std::string Fingerprint(X509* certificate);

  enum class Verdict { Pinned, Matches, Changed, Unwritable, Unknown };
  // Pins `fingerprint` for `endpoint` when nothing is pinned yet.
  Verdict Check(const std::string& endpoint, const std::string& fingerprint, std::string* pinned);
  // Only looks: Matches, Changed or Unknown (nothing pinned for `endpoint`).
  Verdict Find(const std::string& endpoint, const std::string& fingerprint, std::string* pinned) const;
  // Pins `fingerprint` unless another one was pinned for `endpoint` meanwhile.
  Verdict Pin(const std::string& endpoint, const std::string& fingerprint);

 private:
  Verdict FindLocked(const std::string& endpoint, const std::string& fingerprint, std::string* pinned) const;
  Verdict PinLocked(const std::string& endpoint, const std::string& fingerprint, std::string* pinned);

  std::string path_;
};

}  // namespace wiroxwire
