// One TCP connection to the media server, read on the owner's thread; Wake
// from any thread makes a blocked read or connect return at once.
#pragma once

#include <atomic>
#include <mutex>
#include <string>

namespace strell {

class MediaConnection {
 public:
  MediaConnection();
  ~MediaConnection();
  MediaConnection(const MediaConnection&) = delete;
  MediaConnection& operator=(const MediaConnection&) = delete;

  bool Connect(const std::string& host, int port, int timeoutMs);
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

 private:
  enum class Wait { Ready, Timeout, Stop };
  Wait WaitFor(int fd, short events, int timeoutMs);
  bool ReadSocket(std::string* bytes, int timeoutMs);

  int socket_ = -1;  // written on the reading thread under sendLock_
  int wake_ = -1;
  std::atomic<bool> woken_{false};
  std::string pending_;
  std::mutex sendLock_;
};

}  // namespace strell
