// SCRAM-SHA-256 (RFC 5802 / RFC 7677) for both ends of a login: the client
// proves it knows the password without sending it; the server keeps only a
// salted verifier.
#pragma once

#include <optional>
#include <string>

namespace wiroxwire {

struct ScramVerifier {
  std::string salt;        // raw bytes
  int iterations = 0;
  std::string storedKey;   // raw 32 bytes
  std::string serverKey;   // raw 32 bytes
};

// The client's view of one exchange.
struct ScramClientState {
  std::string user;
  std::string nonce;
  std::string clientFirstBare;
  std::string expectedServerSignature;  // base64, known after ClientFinal
};

class ScramSha256 {
 public:
  static constexpr int kDefaultIterations = 4096;
  // The rounds a server may ask of the client. Fewer than RFC 7677 advises
  // make a stolen exchange or password-change proof cheap to crack.
  static constexpr int kMinIterations = 4096;
  static constexpr int kMaxIterations = 1000000;

  static std::string RandomBytes(size_t count);
  static std::string Base64Encode(const std::string& raw);
  static std::optional<std::string> Base64Decode(const std::string& text);

  static ScramVerifier MakeVerifier(const std::string& password, int iterations = kDefaultIterations,
                                    const std::string& salt = std::string());
  // "salt:iterations:storedKey:serverKey", each base64: the form a fleet file keeps.
  static std::string FormatVerifier(const ScramVerifier& verifier);
  static std::optional<ScramVerifier> ParseVerifier(const std::string& text);

  // Client: "n,,n=user,r=nonce".
  static std::string ClientFirst(const std::string& user, ScramClientState* state);
  // Client: the final message for the server's first message, or nullopt when
  // that message is malformed or does not extend the client's nonce.
  static std::optional<std::string> ClientFinal(const std::string& password, const std::string& serverFirst,
                                                ScramClientState* state);
  static bool CheckServerFinal(const std::string& serverFinal, const ScramClientState& state);

  // Server: parses the client's first message; nullopt when malformed.
  struct ServerExchange {
    std::string user;
    std::string clientFirstBare;
    std::string serverFirst;
    std::string nonce;  // combined nonce
  };
  static std::optional<ServerExchange> ServerFirst(const std::string& clientFirst, const ScramVerifier& verifier);
  // Server: checks the client's final message; on success gives the server's
  // final message ("v=...").
  static std::optional<std::string> ServerFinal(const ServerExchange& exchange, const std::string& clientFinal,
                                                const ScramVerifier& verifier);

  // A verifier for a user that does not exist, the same for every call with
  // the same name, so that unknown users and wrong passwords look alike.
  static ScramVerifier DecoyVerifier(const std::string& user, const std::string& secret);

  // Change of password: the client proves the old password over a server
  // nonce and hands over the new verifier.
  static std::string ChangeProof(const std::string& oldPassword, const ScramVerifier& oldSaltAndIterations,
                                 const std::string& nonce, const std::string& newVerifierText);
  static bool CheckChangeProof(const ScramVerifier& verifier, const std::string& nonce,
                               const std::string& newVerifierText, const std::string& proofBase64);
};

}  // namespace wiroxwire
