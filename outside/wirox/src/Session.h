// One login at the directory server: a secure WebSocket to the server, run
// by the session's network thread. It logs in with SCRAM-SHA-256, pins the
// server's certificate, sends the requests of started channels and hands
// replies and pushes to the channels' callbacks on its thread. After a lost
// connection it reports code 2, ends what was in flight and reconnects.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "wirox.h"

namespace wirox {

struct LoginParams {
  std::string host;
  unsigned short port = 0;
  std::string user;
  std::string password;
};

enum class ChannelEvent { Start, Stop, Close, Devices };

class SessionImpl;

class Session {
 public:
  explicit Session(LoginParams params);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Starts the network thread and the login; the outcome goes to the login callbacks.
  void Begin();
  // Ends the connection and the thread. Safe from any thread, also from a callback.
  void End();

  bool LoggedIn() const;
  int UserId() const;
  int SvrVersion() const;
  std::string Token() const;
  std::string Account() const;

  void ChannelChanged(uint64_t id, ChannelEvent event);
  // Sends a user-transparent request and waits for the server to take it:
  // 0, or the server's refusal.
  int StartUserTrans(uint64_t id);
  void SendMC(uint64_t requestId);
  bool Drop();

  // Instead of Begin, for the fuzz target of the message handling: the
  // session works without a network on the caller's thread, hands each
  // message it sends to `sent`, and takes each message given to Receive as
  // read from the server, until it closes the connection itself.
  void RunWithoutNetwork(std::function<void(std::string_view)> sent);
  void Receive(std::string_view frame);

 private:
  std::shared_ptr<SessionImpl> impl_;
};

// Sessions not yet destroyed, ended or not.
int LiveSessionCount();

// Both login callbacks, outside the library lock.
void NotifyLogin(int code, const void* data, int length);

}  // namespace wirox
