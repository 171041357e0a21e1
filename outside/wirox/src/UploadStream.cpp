/*
 * Sends an upload's records over a TLS connection of its own, as the body of an HTTP POST that
 * names the ticket. Open leads through resolving, connecting, the handshake and a certificate
 * check; from then on WriteNext empties the outbox one record at a time. Each handler holds a
 * shared pointer to the stream, so the object must be owned by one before Open. The state has no
 * lock: calls belong on the thread that runs the handlers.
 */
#include "UploadStream.h"

#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/write.hpp>

#include "PinStore.h"

namespace wirox {

namespace asio = boost::asio;

namespace {

constexpr std::chrono::seconds kOpenTimeout{15};

}  // namespace

UploadStream::UploadStream(asio::io_context& io, DataStreamTarget target, std::string ticket, FailedFn failed)
    : target_(std::move(target)), ticket_(std::move(ticket)), failed_(std::move(failed)), resolver_(io),
      openTimer_(io), tls_(io, *target_.tls) {}

void UploadStream::Open() {
  // The server name goes out in the handshake's first message, so it must be set before then.
  SSL_set_tlsext_host_name(tls_.native_handle(), target_.host.c_str());
  auto self = shared_from_this();
  openTimer_.expires_after(kOpenTimeout);
  // One limit spans all steps up to the certificate check. `open_` is tested too, because a timer
  // that has already expired can no longer be cancelled.
  openTimer_.async_wait([self](const boost::system::error_code& error) {
    if (!error && !self->open_) self->Fail("the upload's data stream did not open in time");
  });
  resolver_.async_resolve(target_.host, std::to_string(target_.port),
                          [self](const boost::system::error_code& error, asio::ip::tcp::resolver::results_type found) {
                            // Close makes pending steps end with an error; testing `closed_` first
                            // keeps that from being reported as a failure.
                            if (self->closed_) return;
                            if (error) return self->Fail("cannot resolve the server for an upload's data stream");
                            asio::async_connect(self->tls_.lowest_layer(), found,
                                                [self](const boost::system::error_code& error, const auto&) {
                                                  if (self->closed_) return;
                                                  if (error) return self->Fail("cannot open an upload's data stream");
                                                  self->OnConnected();
                                                });
                          });
}

void UploadStream::OnConnected() {
  auto self = shared_from_this();
  tls_.async_handshake(asio::ssl::stream_base::client, [self](const boost::system::error_code& error) {
    if (self->closed_) return;
    if (error) return self->Fail("TLS handshake of an upload's data stream failed");
    // Checked before anything is written, so the ticket goes only to a server with the session's
    // certificate.
    if (!self->ShowsSessionCertificate()) {
      return self->Fail("refused an upload's data stream: the server shows another certificate than the session's");
    }
    self->open_ = true;
    self->openTimer_.cancel();
    // Records sent while the stream was opening already wait in the outbox, and the request head
    // must precede them.
    self->outbox_.push_front(std::make_shared<const std::string>(
        "POST /upload/" + self->ticket_ + " HTTP/1.1\r\nHost: " + self->target_.host + ":" +
        std::to_string(self->target_.port) + "\r\nContent-Type: application/octet-stream\r\n\r\n"));
    self->WriteNext();
  });
}

bool UploadStream::ShowsSessionCertificate() {
  X509* certificate = SSL_get1_peer_certificate(tls_.native_handle());
  if (certificate == nullptr) return false;
  const std::string fingerprint = wiroxwire::PinStore::Fingerprint(certificate);
  X509_free(certificate);
  // An empty fingerprint never matches, even if the target's is empty too.
  return !fingerprint.empty() && fingerprint == target_.fingerprint;
}

void UploadStream::Send(std::shared_ptr<const std::string> record) {
  if (closed_) return;
  outbox_.push_back(std::move(record));
  WriteNext();
}

// A TLS stream takes one async_write at a time, which `writing_` ensures. The record stays at the
// front until its write ends, because asio does not copy the buffer.
void UploadStream::WriteNext() {
  if (!open_ || writing_ || closed_ || outbox_.empty()) return;
  writing_ = true;
  auto self = shared_from_this();
  asio::async_write(tls_, asio::buffer(*outbox_.front()), [self](const boost::system::error_code& error, size_t) {
    self->writing_ = false;
    if (self->closed_) return;
    if (error) return self->Fail("an upload's data stream was lost: " + error.message());
    self->outbox_.pop_front();
    self->WriteNext();
  });
}

void UploadStream::Close() {
  if (closed_) return;
  closed_ = true;
  resolver_.cancel();
  openTimer_.cancel();
  boost::system::error_code ignored;
  tls_.lowest_layer().close(ignored);
}

// Closes before calling back, so that the owner may close or drop the stream from there, and a
// later failure is not reported again.
void UploadStream::Fail(const std::string& reason) {
  if (closed_) return;
  Close();
  failed_(reason);
}

}  // namespace wirox
