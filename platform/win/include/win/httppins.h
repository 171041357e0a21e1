// The file of pinned server certificates that WinHTTP's https requests trust
// a server by when its certificate does not chain to a known authority: the
// file the session library pins the platform server in on first login.
#pragma once

#include <string>

namespace qw {

// Empty: the per-user default file.
__attribute__((visibility("default"))) void SetHttpPinFile(const std::string& path);

// The server end of one https transfer: the host it names and "host:port",
// which its pinned certificate is looked up by.
struct HttpsPeer {
  std::string host;
  std::string endpoint;
  std::string pinFile;
};

// The host and "host:port" of an https address; false for any other address.
__attribute__((visibility("default"))) bool HttpsPeerOf(const std::string& url, HttpsPeer* peer);

// Makes a libcurl transfer (`curl` is its CURL*) trust the server as the
// WinHTTP requests do: a certificate chaining to a known authority and
// naming the host, or the one pinned for the peer's endpoint. The peer must
// outlive the transfer; its pin file is set to the current one.
__attribute__((visibility("default"))) void TrustHttpsPeer(void* curl, HttpsPeer* peer);

}  // namespace qw
