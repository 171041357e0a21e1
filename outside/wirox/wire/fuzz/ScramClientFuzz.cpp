// The client's side of a SCRAM login against whatever the server answers: its
// first message (an "@" stands for the client's nonce, so that inputs can
// extend it) up to the first line break, then its final message (an "@"
// stands for the signature the client expects); and the verifier text a
// fleet file keeps.
#include <cstddef>
#include <cstdint>
#include <string>

#include "ScramSha256.h"

namespace {

std::string WithMarkerReplaced(std::string text, const std::string& value) {
  for (size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + value.size())) {
    text.replace(at, 1, value);
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  using wiroxwire::ScramSha256;
  if (auto verifier = ScramSha256::ParseVerifier(input)) {
    if (ScramSha256::ParseVerifier(ScramSha256::FormatVerifier(*verifier)) == std::nullopt) __builtin_trap();
  }
  const size_t split = input.find('\n');
  wiroxwire::ScramClientState state;
  ScramSha256::ClientFirst("admin", &state);
  const std::string serverFirst = WithMarkerReplaced(input.substr(0, split), state.nonce);
  const auto clientFinal = ScramSha256::ClientFinal("fuzz-password", serverFirst, &state);
  const std::string serverFinal =
      split == std::string::npos ? std::string() : WithMarkerReplaced(input.substr(split + 1), state.expectedServerSignature);
  const bool proven = ScramSha256::CheckServerFinal(serverFinal, state);
  // Without a final message of its own the client has nothing a server could prove.
  if (proven && !clientFinal) __builtin_trap();
  return 0;
}
