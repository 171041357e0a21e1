#include "ScramSha256.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <stdexcept>
#include <vector>

namespace wiroxwire {

namespace {

constexpr size_t kKeyBytes = 32;

std::string Hmac(const std::string& key, const std::string& data) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(data.data()),
       data.size(), out, &length);
  return std::string(reinterpret_cast<char*>(out), length);
}

std::string Sha256(const std::string& data) {
  unsigned char out[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(data.data()), data.size(), out);
  return std::string(reinterpret_cast<char*>(out), sizeof(out));
}

std::string SaltedPassword(const std::string& password, const std::string& salt, int iterations) {
  std::string out(kKeyBytes, '\0');
  PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                    reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()), iterations,
                    EVP_sha256(), static_cast<int>(out.size()), reinterpret_cast<unsigned char*>(out.data()));
  return out;
}

std::string Xor(const std::string& a, const std::string& b) {
  std::string out(a);
  for (size_t i = 0; i < out.size() && i < b.size(); ++i) out[i] = static_cast<char>(out[i] ^ b[i]);
  return out;
}

bool ConstantTimeEqual(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

std::string EscapeName(const std::string& name) {
  std::string out;
  for (char c : name) {
    if (c == '=') out += "=3D";
    else if (c == ',') out += "=2C";
    else out += c;
  }
  return out;
}

std::optional<std::string> UnescapeName(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '=') {
      out += text[i];
      continue;
    }
    if (text.compare(i, 3, "=3D") == 0) out += '=';
    else if (text.compare(i, 3, "=2C") == 0) out += ',';
    else return std::nullopt;
    i += 2;
  }
  return out;
}

// The value of the attribute `name` ("r", "s", ...) of a comma-separated
// SCRAM message, or nullopt.
std::optional<std::string> Attribute(const std::string& message, char name) {
  size_t start = 0;
  while (start <= message.size()) {
    size_t end = message.find(',', start);
    if (end == std::string::npos) end = message.size();
    if (end - start >= 2 && message[start] == name && message[start + 1] == '=') {
      return message.substr(start + 2, end - start - 2);
    }
    start = end + 1;
  }
  return std::nullopt;
}

std::optional<int> ParseIterations(const std::string& text) {
  if (text.empty() || text.size() > 7) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value < ScramSha256::kMinIterations || value > ScramSha256::kMaxIterations) return std::nullopt;
  return value;
}

}  // namespace

std::string ScramSha256::RandomBytes(size_t count) {
  std::string out(count, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(count)) != 1) {
    throw std::runtime_error("no random bytes");
  }
  return out;
}

std::string ScramSha256::Base64Encode(const std::string& raw) {
  std::vector<unsigned char> out(4 * ((raw.size() + 2) / 3) + 1);
  int length = EVP_EncodeBlock(out.data(), reinterpret_cast<const unsigned char*>(raw.data()), static_cast<int>(raw.size()));
  return std::string(reinterpret_cast<char*>(out.data()), length);
}

std::optional<std::string> ScramSha256::Base64Decode(const std::string& text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::vector<unsigned char> out(text.size() / 4 * 3 + 1);
  int length = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  if (length < 0) return std::nullopt;
  size_t padding = 0;
  if (!text.empty() && text.back() == '=') ++padding;
  if (text.size() > 1 && text[text.size() - 2] == '=') ++padding;
  return std::string(reinterpret_cast<char*>(out.data()), static_cast<size_t>(length) - padding);
}

ScramVerifier ScramSha256::MakeVerifier(const std::string& password, int iterations, const std::string& salt) {
  ScramVerifier verifier;
  verifier.salt = salt.empty() ? RandomBytes(16) : salt;
  verifier.iterations = iterations;
  std::string salted = SaltedPassword(password, verifier.salt, iterations);
  verifier.storedKey = Sha256(Hmac(salted, "Client Key"));
  verifier.serverKey = Hmac(salted, "Server Key");
  return verifier;
}

std::string ScramSha256::FormatVerifier(const ScramVerifier& verifier) {
  return Base64Encode(verifier.salt) + ":" + std::to_string(verifier.iterations) + ":" +
         Base64Encode(verifier.storedKey) + ":" + Base64Encode(verifier.serverKey);
}

std::optional<ScramVerifier> ScramSha256::ParseVerifier(const std::string& text) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t end = text.find(':', start);
    parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  if (parts.size() != 4) return std::nullopt;
  auto salt = Base64Decode(parts[0]);
  auto iterations = ParseIterations(parts[1]);
  auto stored = Base64Decode(parts[2]);
  auto server = Base64Decode(parts[3]);
  if (!salt || salt->empty() || !iterations || !stored || stored->size() != kKeyBytes || !server ||
      server->size() != kKeyBytes) {
    return std::nullopt;
  }
  return ScramVerifier{*salt, *iterations, *stored, *server};
}

std::string ScramSha256::ClientFirst(const std::string& user, ScramClientState* state) {
  state->user = user;
  state->nonce = Base64Encode(RandomBytes(18));
  state->clientFirstBare = "n=" + EscapeName(user) + ",r=" + state->nonce;
  return "n,," + state->clientFirstBare;
}

std::optional<std::string> ScramSha256::ClientFinal(const std::string& password, const std::string& serverFirst,
                                                    ScramClientState* state) {
  auto nonce = Attribute(serverFirst, 'r');
  auto saltText = Attribute(serverFirst, 's');
  auto iterationText = Attribute(serverFirst, 'i');
  if (!nonce || !saltText || !iterationText) return std::nullopt;
  if (nonce->size() <= state->nonce.size() || nonce->compare(0, state->nonce.size(), state->nonce) != 0) {
    return std::nullopt;
  }
  auto salt = Base64Decode(*saltText);
  auto iterations = ParseIterations(*iterationText);
  if (!salt || salt->empty() || !iterations) return std::nullopt;
  std::string salted = SaltedPassword(password, *salt, *iterations);
  std::string clientKey = Hmac(salted, "Client Key");
  std::string storedKey = Sha256(clientKey);
  std::string withoutProof = "c=biws,r=" + *nonce;
  std::string authMessage = state->clientFirstBare + "," + serverFirst + "," + withoutProof;
  std::string proof = Xor(clientKey, Hmac(storedKey, authMessage));
  state->expectedServerSignature = Base64Encode(Hmac(Hmac(salted, "Server Key"), authMessage));
  return withoutProof + ",p=" + Base64Encode(proof);
}

bool ScramSha256::CheckServerFinal(const std::string& serverFinal, const ScramClientState& state) {
  auto signature = Attribute(serverFinal, 'v');
  return signature && !state.expectedServerSignature.empty() &&
         ConstantTimeEqual(*signature, state.expectedServerSignature);
}

std::optional<ScramSha256::ServerExchange> ScramSha256::ServerFirst(const std::string& clientFirst,
                                                                    const ScramVerifier& verifier) {
  if (clientFirst.compare(0, 3, "n,,") != 0) return std::nullopt;
  ServerExchange exchange;
  exchange.clientFirstBare = clientFirst.substr(3);
  auto name = Attribute(exchange.clientFirstBare, 'n');
  auto nonce = Attribute(exchange.clientFirstBare, 'r');
  if (!name || !nonce || nonce->empty() || nonce->size() > 256) return std::nullopt;
  auto user = UnescapeName(*name);
  if (!user) return std::nullopt;
  exchange.user = *user;
  exchange.nonce = *nonce + Base64Encode(RandomBytes(18));
  exchange.serverFirst = "r=" + exchange.nonce + ",s=" + Base64Encode(verifier.salt) + ",i=" +
                         std::to_string(verifier.iterations);
  return exchange;
}

std::optional<std::string> ScramSha256::ServerFinal(const ServerExchange& exchange, const std::string& clientFinal,
                                                    const ScramVerifier& verifier) {
  size_t proofAt = clientFinal.rfind(",p=");
  if (proofAt == std::string::npos) return std::nullopt;
  std::string withoutProof = clientFinal.substr(0, proofAt);
  auto nonce = Attribute(withoutProof, 'r');
  auto binding = Attribute(withoutProof, 'c');
  auto proof = Base64Decode(clientFinal.substr(proofAt + 3));
  if (!nonce || *nonce != exchange.nonce || !binding || *binding != "biws" || !proof || proof->size() != kKeyBytes) {
    return std::nullopt;
  }
  std::string authMessage = exchange.clientFirstBare + "," + exchange.serverFirst + "," + withoutProof;
  std::string clientKey = Xor(*proof, Hmac(verifier.storedKey, authMessage));
  if (!ConstantTimeEqual(Sha256(clientKey), verifier.storedKey)) return std::nullopt;
  return "v=" + Base64Encode(Hmac(verifier.serverKey, authMessage));
}

ScramVerifier ScramSha256::DecoyVerifier(const std::string& user, const std::string& secret) {
  ScramVerifier verifier;
  verifier.salt = Hmac(secret, "salt:" + user).substr(0, 16);
  verifier.iterations = kDefaultIterations;
  verifier.storedKey = Hmac(secret, "stored:" + user);
  verifier.serverKey = Hmac(secret, "server:" + user);
  return verifier;
}

std::string ScramSha256::ChangeProof(const std::string& oldPassword, const ScramVerifier& oldSaltAndIterations,
                                     const std::string& nonce, const std::string& newVerifierText) {
  std::string salted = SaltedPassword(oldPassword, oldSaltAndIterations.salt, oldSaltAndIterations.iterations);
  std::string clientKey = Hmac(salted, "Client Key");
  std::string storedKey = Sha256(clientKey);
  return Base64Encode(Xor(clientKey, Hmac(storedKey, "change," + nonce + "," + newVerifierText)));
}

bool ScramSha256::CheckChangeProof(const ScramVerifier& verifier, const std::string& nonce,
                                   const std::string& newVerifierText, const std::string& proofBase64) {
  auto proof = Base64Decode(proofBase64);
  if (!proof || proof->size() != kKeyBytes) return false;
  std::string clientKey = Xor(*proof, Hmac(verifier.storedKey, "change," + nonce + "," + newVerifierText));
  return ConstantTimeEqual(Sha256(clientKey), verifier.storedKey);
}

}  // namespace wiroxwire
