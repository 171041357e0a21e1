#include "qt/HttpStub.h"

#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>

#include "qt/Loopback.h"

namespace qt {

HttpStub::HttpStub(Responder responder, Scheme scheme) : m_responder(std::move(responder)) {
  if (scheme == Scheme::Https && !MakeCertificate()) return;
  m_listener = ListenOnLoopback(8, &m_port);
  m_thread = std::thread([this] { Serve(); });
}

HttpStub::~HttpStub() {
  shutdown(m_listener, SHUT_RDWR);
  m_thread.join();
  close(m_listener);
  for (SSL* ssl : m_heldTls) SSL_free(ssl);
  for (int client : m_held) close(client);
  SSL_CTX_free(m_tls);
}

// A fresh key and a self-signed certificate for "127.0.0.1", one day long.
bool HttpStub::MakeCertificate() {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  X509* certificate = X509_new();
  bool made = key != nullptr && certificate != nullptr;
  if (made) {
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1);
    X509_gmtime_adj(X509_getm_notBefore(certificate), -60);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 86400);
    X509_set_pubkey(certificate, key);
    X509_NAME* name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1,
                               -1, 0);
    X509_set_issuer_name(certificate, name);
    m_tls = SSL_CTX_new(TLS_server_method());
    made = X509_sign(certificate, key, EVP_sha256()) > 0 && m_tls != nullptr &&
           SSL_CTX_use_certificate(m_tls, certificate) == 1 && SSL_CTX_use_PrivateKey(m_tls, key) == 1;
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned length = 0;
  if (made && X509_digest(certificate, EVP_sha256(), digest, &length) == 1) {
    char hex[3];
    for (unsigned i = 0; i < length; ++i) {
      std::snprintf(hex, sizeof(hex), "%02x", digest[i]);
      m_fingerprint += hex;
    }
  }
  X509_free(certificate);
  EVP_PKEY_free(key);
  return made && !m_fingerprint.empty();
}

std::string HttpStub::PinLine() const { return "127.0.0.1:" + std::to_string(m_port) + " " + m_fingerprint + "\n"; }

bool HttpStub::Receive(SSL* ssl, int client, std::string& received) {
  char buffer[4096];
  while (received.find("\r\n\r\n") == std::string::npos) {
    const int n = ssl != nullptr ? SSL_read(ssl, buffer, sizeof(buffer))
                                 : static_cast<int>(recv(client, buffer, sizeof(buffer), 0));
    if (n <= 0) return !received.empty();
    received.append(buffer, static_cast<size_t>(n));
  }
  return true;
}

std::vector<std::string> HttpStub::Targets() {
  std::lock_guard guard(m_lock);
  return m_targets;
}

std::string HttpStub::Reply(int status, const std::string& body) {
  return "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Type: application/json\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

void HttpStub::Serve() {
  if (m_listener < 0) return;
  for (int client; (client = accept(m_listener, nullptr, nullptr)) >= 0;) Answer(client);
}

void HttpStub::Answer(int client) {
  SSL* ssl = nullptr;
  if (m_tls != nullptr) {
    ssl = SSL_new(m_tls);
    SSL_set_fd(ssl, client);
    // A client that refuses the certificate leaves without a request.
    if (SSL_accept(ssl) != 1) {
      SSL_free(ssl);
      close(client);
      return;
    }
  }
  std::string received;
  Receive(ssl, client, received);
  size_t begin = received.find(' ');
  size_t end = begin == std::string::npos ? begin : received.find(' ', begin + 1);
  std::string target = end == std::string::npos ? std::string() : received.substr(begin + 1, end - begin - 1);
  {
    std::lock_guard guard(m_lock);
    m_targets.push_back(target);
  }
  std::string reply = m_responder(target);
  if (reply.empty()) {
    if (ssl != nullptr) m_heldTls.push_back(ssl);
    m_held.push_back(client);
    return;
  }
  if (ssl != nullptr) {
    SSL_write(ssl, reply.data(), static_cast<int>(reply.size()));
    SSL_shutdown(ssl);
    SSL_free(ssl);
  } else {
    send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
  }
  close(client);
}

}  // namespace qt
