// The servers' certificate fingerprints pinned on first use, one line per
// host and port ("host:port sha256-hex") in a file only the user can read.
#pragma once

#include <string>

namespace wirox {

class PinStore {
 public:
  explicit PinStore(std::string path);
  static std::string DefaultPath();

  enum class Verdict { Pinned, Matches, Changed, Unwritable };
  // Pins `fingerprint` for `endpoint` when nothing is pinned yet.
  Verdict Check(const std::string& endpoint, const std::string& fingerprint, std::string* pinned);

 private:
  std::string path_;
};

}  // namespace wirox
