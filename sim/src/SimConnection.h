// One client connection of qorvi-sim: TLS, then a plain HTTP GET, an
// upload's data stream or the session WebSocket. The dispatcher answers each message type in one
// place; it runs on the server's network thread.
#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>

#include <rapidjson/document.h>

#include <array>
#include <climits>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "Fleet.h"
#include "ListInParts.h"
#include "PushBatch.h"
#include "ScramSha256.h"
#include "SimServer.h"
#include "TaskDesk.h"

namespace qorvisim {

class MediaPasses;
class SimConnection;
class UploadWriter;

// What a connection needs of its server.
class SimHost {
 public:
  virtual ~SimHost() = default;
  virtual SimSettings Settings() const = 0;
  virtual const Fleet& GetFleet() const = 0;
  virtual void Capture(std::string_view frame) = 0;
  virtual wiroxwire::ScramVerifier VerifierFor(const std::string& user) const = 0;
  virtual void SetVerifier(const std::string& user, const std::string& verifier) = 0;
  virtual std::string NewToken() const = 0;
  // The media server's list of live sessions (null: no media server asks).
  virtual MediaPasses* Passes() const { return nullptr; }
  virtual std::string AppInfoJson() const = 0;
  virtual std::string UserInfoJson(const SimUser& user) const = 0;
  // Lists of what a user of `company` sees (0: every company).
  // Shared: a settings change may replace the cached text while it is sent.
  virtual std::shared_ptr<const std::string> DevicesJson(int company) = 0;
  virtual std::shared_ptr<const std::string> DeviceAttributesJson(int company) = 0;
  virtual ListText StatusJson(const std::vector<std::string>& only, int company) const = 0;
  virtual std::string ListJson(const char* what, const SimUser& user) const = 0;
  virtual std::string XmlAnswer(const std::string& request, int company) const = 0;
  // The JSON answer of GET /geocode?<query>; false for a malformed query.
  virtual bool GeocodeAnswer(std::string_view query, std::string* json) const = 0;
  // The JSON answer of an alarm confirmation (GET /clients/alarmHandle.do?...
  // or /FileUploadAction_updateAndGetAlarm.action?...); an accepted one is
  // pushed to the watching clients as "alarm-confirm".
  virtual std::string AlarmHandleAnswer(std::string_view target) = 0;
  // The JPEG of GET /alarmpic/<idno>/<alarm>-<picture>.jpg, a picture a
  // picture alarm names; false when there is no such picture.
  virtual bool AlarmPicture(std::string_view, std::string*) const { return false; }
  // True (and one fewer left) while refusals of user-transparent starts are set.
  virtual bool TakeUserTransRefusal() = 0;
  // Counts a failed login from `address` and answers how many there were in a row.
  virtual int NoteFailedLogin(const std::string& address) = 0;
  virtual void ForgetFailedLogins(const std::string& address) = 0;
  virtual TaskDesk& Tasks() = 0;
  // The folder the families keep their files in (empty: none, nothing is stored).
  virtual std::string DataDir() const { return std::string(); }
  // The sim's present moment as calendar seconds (its local time read as UTC);
  // asked on the I/O thread, which alone moves the clock.
  virtual int64_t NowCalendarSeconds() const { return INT64_MAX; }
  // The device's vehicle is online now.
  virtual bool DeviceOnline(const std::string&) const { return true; }
  // Online devices take the offline parameter tasks that wait for them.
  virtual void DeliverOfflineTasks() {}
  // An upload's data stream: `ul-ready` hands out a ticket for the upload's
  // writer, which one data stream may take.
  virtual void OfferUploadTicket(const std::string&, std::weak_ptr<UploadWriter>) {}
  virtual std::weak_ptr<UploadWriter> TakeUploadTicket(const std::string&) { return {}; }
};

// The message families answered beside the dispatcher (SimFamilies.cpp).
class SimFamily;

class SimConnection : public std::enable_shared_from_this<SimConnection> {
 public:
  SimConnection(boost::asio::ip::tcp::socket socket, boost::asio::ssl::context& ssl, SimHost& host,
                boost::asio::io_context& io);

  void Run();
  void Close();
  void EndSession(int code);
  // The device is watched and belongs to a company the user sees.
  bool Watches(const std::string& idno, int company) const;
  // A message of the header line `frame` and, when given, a body sent from
  // where it lies (the device list is tens of megabytes).
  void SendFrame(std::string frame, std::shared_ptr<const std::string> body = nullptr);
  // Adds a push to the connection's batch, which goes out when it is full
  // or the writer is free; other messages keep their place behind it.
  // False when the connection is closed.
  bool SendPush(std::string_view push, std::string_view idno, std::string_view text);
  // The dispatcher, also the fuzz target's entry: one decoded client message.
  void OnFrame(std::string_view frame);

  // For the message families.
  void SendWire(const rapidjson::Value& header, std::string_view body = {}) { Send(header, body); }
  const SimUser* User() const { return user_; }
  SimHost& Host() { return host_; }
  boost::asio::io_context& Io() { return io_; }
  bool IsOpen() const { return open_; }
  // Calls `next` once fewer than `frames` messages wait to be written, at
  // once when that is so already: a long answer sent in slices keeps pace
  // with the connection instead of queueing the whole of itself.
  void WhenWritten(size_t frames, std::function<void()> next);
  ~SimConnection();

 private:
  using TlsStream = boost::beast::ssl_stream<boost::asio::ip::tcp::socket>;
  using WsStream = boost::beast::websocket::stream<TlsStream>;

  void OnHttp();
  void ReadPlainHttp();
  bool IsControlPassword(const std::string& password) const;
  void OnPlainHttp();
  void OnUploadStream(std::string_view ticket);
  void OnGeocode(std::string_view query);
  void Respond(boost::beast::http::status status, const char* type, std::string body);
  void ReadMessage();
  void WriteNext();
  void WakeWriteWaiters();
  void Send(const rapidjson::Value& header, std::string_view body = {});
  void Send(const rapidjson::Value& header, std::shared_ptr<const std::string> body);
  void Send(const rapidjson::Value& header, ListText list);
  void Refuse(int code, const std::string& message);
  void ArmTimers();
  void RefuseLogin(int code);
  std::string PeerAddress() const;
  std::string MediaHostFor(const std::string& listening) const;

  void OnHello(const rapidjson::Document& header);
  void OnLoginStart(const rapidjson::Document& header);
  void OnLoginFinish(const rapidjson::Document& header);
  void OnDown(const rapidjson::Document& header, std::string_view body);
  void OnWatch(const rapidjson::Document& header, std::string_view body);
  void OnUserTrans(const rapidjson::Document& header, std::string_view body);
  void OnMC(const rapidjson::Document& header, std::string_view body);
  void SendGpsIntervalNotice(std::string_view body);
  void Reply(uint32_t id, int result, std::string_view body, const char* op = nullptr,
             const std::string& idno = std::string(), int value0 = 0);
  void Reply(uint32_t id, std::shared_ptr<const std::string> body);
  void Reply(uint32_t id, ListText list);

  boost::asio::io_context& io_;
  SimHost& host_;
  std::unique_ptr<TlsStream> tls_;
  std::shared_ptr<WireDamage> damage_;
  // The connection's first byte, looked at before it is read; plain_ once it
  // was no TLS handshake.
  std::array<char, 1> firstByte_{};
  bool plain_ = false;
  std::unique_ptr<WsStream> ws_;
  boost::beast::flat_buffer buffer_;
  boost::beast::http::request<boost::beast::http::string_body> request_;
  struct Outgoing {
    std::string frame;
    std::shared_ptr<const std::string> body;
    std::shared_ptr<const ListText> list;  // a body sent in its pieces
    bool whole = false;                     // never damaged: the login's result
  };
  void Enqueue(Outgoing message);
  void Damage(Outgoing& message);
  std::deque<Outgoing> outbox_;
  std::vector<std::pair<size_t, std::function<void()>>> writeWaiters_;  // (frames, next)
  wiroxwire::PushBatch pushes_;
  bool writing_ = false;
  bool open_ = false;
  bool closed_ = false;
  bool closeAfterWrite_ = false;
  bool sendingLoginResult_ = false;

  bool hello_ = false;
  std::optional<wiroxwire::ScramSha256::ServerExchange> exchange_;
  wiroxwire::ScramVerifier verifier_;
  const SimUser* user_ = nullptr;
  std::string userName_;
  std::string mediaToken_;  // the session token the media server honours while the session lives
  std::string changeNonce_;
  bool watchAll_ = false;
  std::unordered_set<std::string> watched_;
  // Bounds the TLS handshake, the request and a plain answer: a peer that
  // stalls there has its socket closed.
  std::unique_ptr<boost::asio::steady_timer> requestTimer_;
  std::unique_ptr<boost::asio::steady_timer> endTimer_;
  std::unique_ptr<boost::asio::steady_timer> dropTimer_;
  std::unique_ptr<boost::asio::steady_timer> answerTimer_;
  std::unique_ptr<boost::asio::steady_timer> refusalTimer_;
  std::vector<std::unique_ptr<SimFamily>> families_;
};

}  // namespace qorvisim
