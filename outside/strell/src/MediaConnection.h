// One TLS connection to the media server, read on the owner's thread; Wake
// from any thread makes a blocked read or connect return at once. It opens
// only to a server that shows the certificate the session pinned, and the
// opening request carries the session's token.
#pragma once

#include <atomic>
#include <mutex>
#include <string>

#include "ServerAddress.h"

typedef struct ssl_st SSL;

namespace strell {

class MediaConnection {
 public:
  MediaConnection();
  ~MediaConnection();
  MediaConnection(const MediaConnection&) = delete;
  MediaConnection& operator=(const MediaConnection&) = delete;

  // False when the server cannot be reached, shows another certificate than
  // `server.fingerprint`, or no session vouches (no token).
  bool Connect(const ServerAddress& server, int timeoutMs);
  // To the media server of MediaServerAddress, with its proof.
  bool Connect(int timeoutMs);
  // The opening request line with the session's token added.
  bool SendRequest(const std::string& request);
  bool Send(const std::string& bytes);
  // One line without its "\n" (at most 64 KiB).
  bool ReadLine(std::string* line, int timeoutMs);
  // Appends what arrives within the time; false when the connection ended,
  // failed or was woken.
  bool Read(std::string* bytes, int timeoutMs);
  void Close();
  // Puts bytes back in front of what arrives next.
  void Unread(const std::string& bytes) { pending_.insert(0, bytes); }
  // Waits; false when woken meanwhile.
  bool Sleep(int ms);
  void Wake();
  bool Woken() const { return woken_.load(); }
  // The session that vouched for this connection still lives.
  bool StillVouched() const;

 private:
  enum class Wait { Ready, Timeout, Stop };
  Wait WaitFor(int fd, short events, int timeoutMs);
  int OpenSocket(const ServerAddress& server, int timeoutMs);
  bool Handshake(SSL* ssl, int fd, int timeoutMs);
  bool ReadSocket(std::string* bytes, int timeoutMs);

  int socket_ = -1;        // written on the reading thread under sendLock_
  SSL* ssl_ = nullptr;     // likewise; each call on it under sslLock_
  std::string token_;
  int wake_ = -1;
  std::atomic<bool> woken_{false};
  std::string pending_;
  std::mutex sendLock_;
  std::mutex sslLock_;
};

}  // namespace strell
