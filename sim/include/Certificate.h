// The server's own TLS key and self-signed certificate, made on first start
// in the data folder and kept there.
#pragma once

#include <string>

namespace qorvisim {

class Certificate {
 public:
  // Paths of "sim-key.pem" (0600) and "sim-cert.pem", made when missing.
  static bool Ensure(const std::string& dataDir, std::string* keyPath, std::string* certPath, std::string* error);
  // A throwaway key and certificate, PEM, for a server without a data folder.
  static bool InMemory(std::string* keyPem, std::string* certPem, std::string* error);
};

}  // namespace qorvisim
