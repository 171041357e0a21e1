/*
 * Provides a P-256 key with a matching self-signed certificate, either as two PEM files kept in a
 * data folder or as two PEM strings. Both entry points build the pair through MakePair and differ
 * in where it goes: WritePem sends it to a stdio file, PemText to an OpenSSL memory buffer. A pair
 * already on disk is reused, so the certificate stays the same from one run to the next.
 */
#include "Certificate.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <ctime>
#include <functional>
#include <memory>

namespace qorvisim {

namespace {

// Turns an OpenSSL free function into a stateless deleter, so an early return releases whatever
// was made so far.
template <class T, void (*Free)(T*)>
struct Deleter {
  void operator()(T* p) const { Free(p); }
};
using Key = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using Cert = std::unique_ptr<X509, Deleter<X509, X509_free>>;

// Created with its mode, so a key is never readable by others, not even
// for a moment; an older file gets the mode too.
bool WritePem(const std::string& path, mode_t mode, const std::function<int(FILE*)>& write) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0) return false;
  ::fchmod(fd, mode);
  // From here the stream owns the descriptor and fclose closes both; only when fdopen fails must
  // fd be closed by hand.
  FILE* file = ::fdopen(fd, "wb");
  if (file == nullptr) {
    ::close(fd);
    return false;
  }
  bool ok = write(file) == 1;
  // The fclose comes first so that it runs even after a failed write; it also flushes the buffer,
  // so a full disk may show up only here.
  return std::fclose(file) == 0 && ok;
}

// A fresh P-256 key and its self-signed certificate for ten years.
bool MakePair(Key* key, Cert* cert, std::string* error) {
  key->reset(EVP_EC_gen("P-256"));
  cert->reset(X509_new());
  if (!*key || !*cert) {
    *error = "cannot make a key";
    return false;
  }
  // The field counts from zero: 2 means X.509 v3.
  X509_set_version(cert->get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert->get()), static_cast<long>(std::time(nullptr)));
  // Starting an hour in the past lets a client whose clock is a little slow accept a new
  // certificate.
  X509_gmtime_adj(X509_getm_notBefore(cert->get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert->get()), 10L * 365 * 24 * 3600);
  X509_set_pubkey(cert->get(), key->get());
  X509_NAME* name = X509_get_subject_name(cert->get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("qorvi-sim"), -1, -1, 0);
  // Issuer and subject are the same name, as self-signing needs; the signature covers all fields,
  // so signing has to come last.
  X509_set_issuer_name(cert->get(), name);
  if (X509_sign(cert->get(), key->get(), EVP_sha256()) == 0) {
    *error = "cannot sign the certificate";
    return false;
  }
  return true;
}

std::string PemText(const std::function<int(BIO*)>& write) {
  std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>> bio(BIO_new(BIO_s_mem()));
  if (!bio || write(bio.get()) != 1) return std::string();
  char* data = nullptr;
  // The pointer leads into the BIO's own memory, so the text is copied out before the BIO is
  // freed.
  const long size = BIO_get_mem_data(bio.get(), &data);
  return std::string(data, static_cast<size_t>(size));
}

}  // namespace

bool Certificate::Ensure(const std::string& dataDir, std::string* keyPath, std::string* certPath, std::string* error) {
  namespace fs = std::filesystem;
  std::error_code code;
  // A failure is not reported here; it shows when WritePem cannot open its file.
  fs::create_directories(dataDir, code);
  *keyPath = (fs::path(dataDir) / "sim-key.pem").string();
  *certPath = (fs::path(dataDir) / "sim-cert.pem").string();
  // With either file missing both are written anew, because a key and a certificate of different
  // pairs do not match.
  if (fs::exists(*keyPath) && fs::exists(*certPath)) return true;

  Key key;
  Cert cert;
  if (!MakePair(&key, &cert, error)) return false;
  bool written =
      WritePem(*keyPath, 0600,
               [&](FILE* f) { return PEM_write_PrivateKey(f, key.get(), nullptr, nullptr, 0, nullptr, nullptr); }) &&
      WritePem(*certPath, 0644, [&](FILE* f) { return PEM_write_X509(f, cert.get()); });
  if (!written) *error = "cannot write the key and certificate into " + dataDir;
  return written;
}

bool Certificate::InMemory(std::string* keyPem, std::string* certPem, std::string* error) {
  Key key;
  Cert cert;
  if (!MakePair(&key, &cert, error)) return false;
  *keyPem = PemText([&](BIO* b) { return PEM_write_bio_PrivateKey(b, key.get(), nullptr, nullptr, 0, nullptr, nullptr); });
  *certPem = PemText([&](BIO* b) { return PEM_write_bio_X509(b, cert.get()); });
  if (keyPem->empty() || certPem->empty()) *error = "cannot write the key and certificate";
  return !keyPem->empty() && !certPem->empty();
}

}  // namespace qorvisim
