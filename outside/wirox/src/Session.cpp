/*
 * Keeps one login session with the server over TLS and WebSocket: it connects, checks the
 * certificate pin, logs in with SCRAM, then turns channel events into requests, and replies and
 * pushes into callbacks. Public calls post their work to the io_context, whose single network
 * thread owns the connection, request and push state without a lock; atomics, infoMutex_ and the
 * library's mutex cover what other threads read. Stream handlers carry a generation number and do
 * nothing once their connection is closed or replaced. RunWithoutNetwork and Receive drive the
 * same message code on the caller's thread, with no socket.
 */
#include "Session.h"

#include <pthread.h>

#include <openssl/x509.h>

#include <algorithm>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <array>
#include <atomic>
#include <map>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <deque>
#include <optional>
#include <set>
#include <thread>
#include <unordered_set>

#include "AnsiTexts.h"
#include "DeviceList.h"
#include "ChannelCalls.h"
#include "PinStore.h"
#include "PushBatch.h"
#include "RecordFiller.h"
#include "ScramSha256.h"
#include "StatusReply.h"
#include "WireFrame.h"
#include "WireFamily.h"
#include "WireHeader.h"

namespace wirox {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using wiroxwire::DeviceList;
using wiroxwire::PinStore;
using wiroxwire::WireFrame;
using wiroxwire::WireHeader;

namespace {

// Bounds the TCP connect and the TLS handshake together. The name lookup before them and the login
// after them are bounded by the login timer alone.
constexpr auto kConnectTimeout = std::chrono::seconds(5);
// The caller waits on its UI thread; a request still unanswered after this
// stays in flight and a later refusal reaches the channel's callback.
constexpr auto kAcceptWait = std::chrono::milliseconds(100);
// Reconnection waits double after each failed try, up to 16 times the first wait.
constexpr int kBackoffSteps = 4;
// A JSON download's text crosses as one message body.
constexpr size_t kMaxMessageBytes = WIROX_JSON_TEXT_MAX;
constexpr size_t kReadPiece = 256u * 1024;
// A buffer whose capacity has grown to 30 MiB is given back after its message; one of 3 MiB is
// kept, so ordinary messages reuse it without allocating.
constexpr size_t kKeptReadBuffer = 4u * 1024 * 1024;
// A client masks what it sends through this buffer, one TLS write per fill:
// the default 4 KiB made a 4 KiB record and a send for every 4 KiB of an upload.
constexpr size_t kMaskBuffer = 64u * 1024;
// A host name is at most 253 characters; an IPv6 address text is shorter.
constexpr size_t kMaxMediaHost = 253;

using Json = rapidjson::Document;

// The iterative flag keeps the parser from recursing, so the depth of nesting does not eat the
// thread's stack. The document copies the strings it keeps, so the body may go once this returns.
// An empty body is a parse error and gives false.
bool ParseBody(std::string_view body, Json* doc) {
  doc->Parse<rapidjson::kParseIterativeFlag>(body.data(), body.size());
  return !doc->HasParseError();
}

// "result" is 0 (or absent, for bodies without one).
bool ResultOk(const rapidjson::Value& body) { return WireFrame::Int(body, "result", 0) == 0; }

// Null when the body is no object or "data" is missing or no array. The callers then deliver no
// record but still report the download as finished, so such a reply looks like an empty list. The
// object test comes first because FindMember may be called on objects only. The pointer lives as
// long as the document.
const rapidjson::Value* DataArray(const rapidjson::Value& body) {
  if (!body.IsObject()) return nullptr;
  auto data = body.FindMember("data");
  return data != body.MemberEnd() && data->value.IsArray() ? &data->value : nullptr;
}

// Uses the stored length, so a zero byte inside the text does not cut it. Anything but a string
// gives an empty view; the view lives as long as the value.
std::string_view StringOf(const rapidjson::Value& value) {
  return value.IsString() ? std::string_view(value.GetString(), value.GetStringLength()) : std::string_view();
}

// Takes the library's mutex, which is not recursive: a caller must not hold it already. The frame
// is copied only while capturing is on.
void CaptureWire(const char* direction, std::string_view frame) {
  Library& lib = Library::Get();
  std::lock_guard<std::mutex> lock(lib.mutex);
  if (lib.wireCapture) lib.wire.push_back(direction + std::string(frame));
}

// The server's answer to one user-transparent start. The caller waits for it
// only briefly; once it has stopped waiting, a refusal goes to the channel.
class PendingAccept {
 public:
  // A limit that runs out returns WIROX_OK, as if the start had been accepted. abandoned_ is set
  // under the lock that Answer takes, so just one side reports a refusal: one arriving after 40 ms
  // is returned here, one after 300 ms finds abandoned_ set, and Answer's false tells OnAccepted
  // to use the callback.
  int Wait(std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (ready_.wait_for(lock, limit, [this] { return result_.has_value(); })) return *result_;
    abandoned_ = true;
    return WIROX_OK;
  }

  // False when nobody waits any more.
  bool Answer(int result) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (abandoned_) return false;
    result_ = result;
    ready_.notify_all();
    return true;
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  // Optional, so that "no answer yet" differs from every result the server can give; the predicate
  // in Wait also relies on this when the wait wakes early.
  std::optional<int> result_;
  bool abandoned_ = false;
};

// Counts SessionImpl objects rather than Session ones: an implementation still held by its thread
// or by a queued handler counts after its Session has gone.
std::atomic<int> g_liveSessions{0};

// The handlers queued on a session's context hold the session, which holds
// the context: once the network thread has ended they are destroyed unrun,
// or the session would never go.
class NetworkContext : public asio::io_context {
 public:
  // shutdown() is a protected member of Asio's execution context, hence the derived class. It
  // destroys the context's services along with their handlers, so it may be called only after
  // run() has returned, and the context runs nothing afterwards.
  void DropQueuedHandlers() { shutdown(); }
};

}  // namespace

// Each posted handler and each asynchronous step holds a shared_ptr to the session, so the object
// outlives them all. It must therefore be owned by a shared_ptr before a method that calls
// shared_from_this() runs; this is why the constructor starts nothing and Begin does.
class SessionImpl : public std::enable_shared_from_this<SessionImpl>, public WireLink {
 public:
  // io_ is declared before work_, so the guard is made on a finished context; it keeps run() from
  // returning while nothing is queued. The library's settings are copied once under its lock, so a
  // later change there reaches new sessions only.
  explicit SessionImpl(LoginParams params)
      : params_(std::move(params)), work_(asio::make_work_guard(io_)) {
    ++g_liveSessions;
    Library& lib = Library::Get();
    std::lock_guard<std::mutex> lock(lib.mutex);
    pinFile_ = lib.pinFile;
    reconnectDelay_ = std::chrono::milliseconds(lib.reconnectDelayMs);
    loginTimeout_ = std::chrono::milliseconds(lib.loginTimeoutMs);
  }

  ~SessionImpl() override { --g_liveSessions; }

  // The TLS context is ready before the thread starts. The thread's function holds the session
  // until run() has returned and the queued handlers are dropped. Connect is posted instead of
  // called, so that the socket is used on the network thread from its first step.
  void Begin() {
    // Only a session with a network needs TLS, whose context is costly to set up.
    ssl_.emplace(asio::ssl::context::tls_client);
    ssl_->set_verify_mode(asio::ssl::verify_none);  // trust comes from the pin, checked after the handshake
    SSL_CTX_set_min_proto_version(ssl_->native_handle(), TLS1_2_VERSION);
    auto self = shared_from_this();
    thread_ = std::thread([self] {
      pthread_setname_np(pthread_self(), "wirox-net");
      self->io_.run();
      self->io_.DropQueuedHandlers();
    });
    asio::post(io_, [self] { self->Connect(); });
  }

  // The exchange turns a second call into a no-op, which matters because Session's destructor
  // calls End after an explicit one too. The socket is closed on the network thread, where its
  // handlers run; only then is the context stopped.
  void End() {
    if (ending_.exchange(true)) return;
    if (sent_) return EndWithoutNetwork();
    auto self = shared_from_this();
    asio::post(io_, [self] {
      self->CloseSocket();
      self->work_.reset();
      self->io_.stop();
    });
    // A callback may log out, and then End runs on the network thread itself: joining there would
    // wait for itself, so the thread is detached and finishes after the current handler returns.
    // Any other caller joins, and once End returns to it the network thread makes no more
    // callbacks.
    if (std::this_thread::get_id() == thread_.get_id()) {
      thread_.detach();
    } else if (thread_.joinable()) {
      thread_.join();
    }
  }

  // These three read atomics that the network thread writes, so any thread may call them without a
  // lock.
  bool LoggedIn() const { return loggedIn_; }
  int UserId() const { return userId_; }
  int SvrVersion() const { return svrVersion_; }
  // Returns a copy made under the lock, since each new login assigns the string on the network
  // thread.
  std::string Token() const {
    std::lock_guard<std::mutex> lock(infoMutex_);
    return token_;
  }
  std::string Account() const {
    std::lock_guard<std::mutex> lock(infoMutex_);
    return account_;
  }

  // Only the id crosses to the network thread. OnChannelChanged looks the channel up again there,
  // so one closed in the meantime is found closed instead of being reached through a stale
  // pointer.
  void ChannelChanged(uint64_t id, ChannelEvent event) {
    auto self = shared_from_this();
    asio::post(io_, [self, id, event] { self->OnChannelChanged(id, event); });
  }

  // Blocks the caller for at most kAcceptWait, so WIROX_OK means "accepted or not refused yet".
  // The login is tested here for a quick answer and once more in SendUserTrans, because the
  // connection can be lost while the handler is queued. The handler needs the network thread to be
  // free while this waits.
  int StartUserTrans(uint64_t id) {
    if (!loggedIn_) return WIROX_ERR_NOT_LOGGED;
    auto accepted = std::make_shared<PendingAccept>();
    auto self = shared_from_this();
    asio::post(io_, [self, id, accepted] { self->SendUserTrans(id, accepted); });
    return accepted->Wait(kAcceptWait);
  }

  // Returns nothing: without a login the caller hears of it through a failure message that
  // SendMCRequest delivers.
  void SendMC(uint64_t requestId) {
    auto self = shared_from_this();
    asio::post(io_, [self, requestId] { self->SendMCRequest(requestId); });
  }

  // Takes the path of a broken connection: requests in flight fail, the caller hears
  // WIROX_LOGIN_CONNECTING and a reconnection is scheduled. True says only that this has been
  // posted.
  bool Drop() {
    if (!loggedIn_) return false;
    auto self = shared_from_this();
    asio::post(io_, [self] { self->Lost("connection dropped"); });
    return true;
  }

  // Takes the place of Begin and must come before Receive. connected_ has to be set here, because
  // SendFrame and Receive discard frames while it is false, and no handshake will ever set it.
  void RunWithoutNetwork(std::function<void(std::string_view)> sent) {
    sent_ = std::move(sent);
    connected_ = true;
  }

  // restart() clears a stopped state, which would keep poll() from running anything. poll() runs
  // all handlers that are ready, timers already due among them, on the calling thread and returns
  // without waiting.
  void Receive(std::string_view frame) {
    auto self = shared_from_this();
    asio::post(io_, [self, frame = std::string(frame)] {
      if (self->connected_) self->OnFrame(frame);
    });
    io_.restart();
    io_.poll();
  }

 private:
  using Stream = websocket::stream<beast::ssl_stream<tcp::socket>>;

  // Every handler still queued holds the session: they run here, cancelled,
  // so that none outlives it.
  void EndWithoutNetwork() {
    CloseSocket();
    // Destroying a batch cancels its timer, so the wait completes with an error in the poll below
    // and nothing is flushed.
    statusBatches_.clear();
    io_.restart();
    io_.poll();
  }

  // ---- connection -------------------------------------------------------

  void Connect() {
    // End may have been called while this was queued or the reconnection timer ran. A stream that
    // has been closed cannot be used again, so each try makes a new one under a new generation.
    if (ending_) return;
    ++generation_;
    ws_ = std::make_unique<Stream>(io_, *ssl_);
    // A longer message ends the read with an error, which Lost treats like a broken connection.
    ws_->read_message_max(kMaxMessageBytes);
    ws_->write_buffer_bytes(kMaskBuffer);
    // Bodies may hold any bytes, while a WebSocket text message must be valid UTF-8.
    ws_->binary(true);
    // Names the host in the TLS hello, so a server with several certificates can choose the right
    // one; it has to be set before the handshake.
    SSL_set_tlsext_host_name(ws_->next_layer().native_handle(), params_.host.c_str());
    // Armed before the lookup, so one limit covers the whole way from resolving the name to the
    // login's result.
    ArmLoginTimer();
    // The handler holds the resolver: destroying it when Connect returns would cancel the lookup.
    auto resolver = std::make_shared<tcp::resolver>(io_);
    auto self = shared_from_this();
    unsigned generation = generation_;
    resolver->async_resolve(params_.host, std::to_string(params_.port),
                            [self, resolver, generation](beast::error_code error, tcp::resolver::results_type results) {
                              // A late result is recognised by its number: a lookup begun in
                              // generation 3 that ends after CloseSocket has made it 4 returns
                              // here, and cannot fail or use the try that followed.
                              if (generation != self->generation_) return;
                              if (error) return self->Failed(WIROX_LOGIN_NET_FAILED, "cannot resolve the server");
                              self->OnResolved(results);
                            });
  }

  // The steps are nested in their order: TCP connect, TLS handshake, pin check, WebSocket
  // handshake, then "hello". The pin comes before the WebSocket handshake, so a server with a
  // refused certificate gets no session message at all.
  void OnResolved(const tcp::resolver::results_type& results) {
    auto self = shared_from_this();
    unsigned generation = generation_;
    // The connect and the TLS handshake together: a server that stalls in
    // either has the socket closed under it.
    connectTimer_ = std::make_unique<asio::steady_timer>(io_, kConnectTimeout);
    connectTimer_->async_wait([self, generation](beast::error_code error) {
      // Closing the socket makes the pending step complete with an error, and that step's handler
      // calls Failed; the timer reports nothing itself. connecting_ is tested too, because
      // cancel() cannot call back an expiry that is already queued.
      if (error || generation != self->generation_ || !self->connecting_) return;
      beast::error_code ignored;
      beast::get_lowest_layer(*self->ws_).close(ignored);
    });
    connecting_ = true;
    asio::async_connect(beast::get_lowest_layer(*ws_), results, [self, generation](beast::error_code error, auto) {
      if (generation != self->generation_) return;
      if (error) return self->Failed(WIROX_LOGIN_NET_FAILED, "cannot connect to the server");
      self->ws_->next_layer().async_handshake(asio::ssl::stream_base::client, [self, generation](beast::error_code error) {
        if (generation != self->generation_) return;
        if (error) return self->Failed(WIROX_LOGIN_NET_FAILED, "TLS handshake failed");
        if (!self->CheckPin()) return;
        self->connecting_ = false;
        self->connectTimer_->cancel();
        // With keep-alive pings on, Beast pings a quiet server before the idle limit is reached. A
        // server that sends nothing for 30 seconds, not even the answer to a ping, ends the
        // pending read with an error, which leads to Lost.
        websocket::stream_base::timeout timeout = websocket::stream_base::timeout::suggested(beast::role_type::client);
        timeout.idle_timeout = std::chrono::seconds(30);
        timeout.keep_alive_pings = true;
        self->ws_->set_option(timeout);
        std::string host = self->params_.host + ":" + std::to_string(self->params_.port);
        self->ws_->async_handshake(host, "/session", [self, generation](beast::error_code error) {
          if (generation != self->generation_) return;
          if (error) return self->Failed(WIROX_LOGIN_NET_FAILED, "WebSocket handshake failed");
          // Must precede Send, which drops frames while connected_ is false.
          self->connected_ = true;
          self->Send(WireHeader("hello").Set("version", wiroxwire::kProtocolVersion).Set("client", "wirox"));
          self->Read();
        });
      });
    });
  }

  // True also for an endpoint without a pin: its fingerprint waits in unprovenFingerprint_ until
  // the server has proved itself in OnLoginResult. On false the connection is already closed and
  // the failure dealt with, so the caller just returns.
  bool CheckPin() {
    X509* certificate = SSL_get1_peer_certificate(ws_->next_layer().native_handle());
    if (certificate == nullptr) {
      Failed(WIROX_LOGIN_NET_FAILED, "the server shows no certificate");
      return false;
    }
    std::string fingerprint = PinStore::Fingerprint(certificate);
    // The get1 form gives the caller a reference of its own, which has to be released.
    X509_free(certificate);
    serverFingerprint_ = fingerprint;
    std::string endpoint = params_.host + ":" + std::to_string(params_.port);
    std::string pinned;
    unprovenFingerprint_.clear();
    switch (PinStore(pinFile_).Find(endpoint, fingerprint, &pinned)) {
      case PinStore::Verdict::Matches:
        return true;
      case PinStore::Verdict::Changed:
        PinRefused("refused: the certificate of " + endpoint + " changed (pinned sha256 " + pinned + ", offered " +
                       fingerprint + "); remove its line from the pin file to accept the new one",
                   fingerprint);
        return false;
      default:
        // Pinned only once the server has proved it knows the account.
        unprovenFingerprint_ = fingerprint;
        return true;
    }
  }

  // Pins the certificate of a server that has just proved itself.
  bool PinProvenServer() {
    // Empty means that CheckPin found the certificate already pinned, so there is nothing to
    // write. Below, Matches means that the same certificate got into the file between the look-up
    // and now, which is as good as pinning it here. A pin that cannot be written fails the login.
    if (unprovenFingerprint_.empty()) return true;
    std::string endpoint = params_.host + ":" + std::to_string(params_.port);
    switch (PinStore(pinFile_).Pin(endpoint, unprovenFingerprint_)) {
      case PinStore::Verdict::Pinned:
        Log("pinned the certificate of " + endpoint + " (sha256 " + unprovenFingerprint_ + ")");
        [[fallthrough]];
      case PinStore::Verdict::Matches:
        unprovenFingerprint_.clear();
        return true;
      case PinStore::Verdict::Changed:
        PinRefused("refused: another certificate was pinned for " + endpoint + " meanwhile", unprovenFingerprint_);
        return false;
      default:
        Failed(WIROX_LOGIN_NET_FAILED, "cannot write the certificate pin file");
        return false;
    }
  }

  // A server whose certificate is not the pinned one is never logged in to.
  // Before the first login the caller hears it once and the login ends;
  // after it the session keeps trying, so it comes back when the pinned
  // server answers again, and the caller hears once per spell of refusals,
  // with the offered fingerprint as the data.
  void PinRefused(const std::string& reason, const std::string& fingerprint) {
    Log(reason);
    CloseSocket();
    // Both flags are read before certificateRefused_ is set. After a login, three refusals in a
    // row give one notice: the first finds heard false, the next two find it true. OnLoginResult
    // clears the flag, so a later spell is heard again.
    const bool wasLoggedIn = everLoggedIn_;
    const bool heard = certificateRefused_;
    certificateRefused_ = true;
    if (wasLoggedIn) ScheduleReconnect();
    if (reported_ && (!wasLoggedIn || heard)) return;
    reported_ = true;
    NotifyLogin(WIROX_LOGIN_NET_FAILED, fingerprint.data(), static_cast<int>(fingerprint.size()));
  }

  // Replacing the timer destroys the previous one, which cancels its wait. The handler tests
  // loggedIn_ as well: an expiry queued just before the login succeeded still runs.
  void ArmLoginTimer() {
    loginTimer_ = std::make_unique<asio::steady_timer>(io_, loginTimeout_);
    auto self = shared_from_this();
    unsigned generation = generation_;
    loginTimer_->async_wait([self, generation](beast::error_code error) {
      if (error || generation != self->generation_ || self->loggedIn_) return;
      self->Failed(WIROX_LOGIN_TIMEOUT, "the server did not answer the login in time");
    });
  }

  void CloseSocket() {
    // Raised first, so the reads, writes and handshakes that the close interrupts return at their
    // generation test and do not report a second failure. The method may be called with nothing
    // open, and does no harm when called twice.
    ++generation_;
    connected_ = false;
    outbox_.clear();
    writing_ = false;
    // A message the lost connection broke off must not prefix the next one's.
    buffer_.consume(buffer_.size());
    pieceReply_ = {};
    if (loginTimer_) loginTimer_->cancel();
    if (reconnectTimer_) reconnectTimer_->cancel();
    connecting_ = false;
    if (connectTimer_) connectTimer_->cancel();
    if (ws_) {
      // Closes at the TCP level only. A WebSocket or TLS farewell would take further asynchronous
      // steps with a server that may no longer answer.
      beast::error_code ignored;
      beast::get_lowest_layer(*ws_).shutdown(tcp::socket::shutdown_both, ignored);
      beast::get_lowest_layer(*ws_).close(ignored);
    }
  }

  // A login that did not come through. Before the first login the caller
  // hears the code once. After it, an unreachable or slow server is tried
  // again with back-off until the caller logs out; a refusal ends the
  // session for good.
  void Failed(int code, const std::string& reason) {
    Log(reason);
    CloseSocket();
    if (everLoggedIn_ && (code == WIROX_LOGIN_NET_FAILED || code == WIROX_LOGIN_TIMEOUT)) {
      ScheduleReconnect();
      return;
    }
    // Before the first login reported_ lets only one failure through. After it, only a final
    // refusal gets this far: noReconnect_ keeps ScheduleReconnect from trying again, and the code
    // is narrowed to one that ends a session.
    if (!reported_ || everLoggedIn_) {
      reported_ = true;
      if (everLoggedIn_) {
        noReconnect_ = true;
        code = SessionEndCode(code);
      }
      NotifyLogin(code, nullptr, 0);
    }
  }

  // After login the callers close the program only on the codes of a session
  // the server ended; any other reason the session cannot go on is reported
  // as a server error, so no session is left dead without a word.
  static int SessionEndCode(int code) {
    switch (code) {
      case WIROX_LOGIN_USER_UNKNOWN:
      case WIROX_LOGIN_SERVER_ERROR:
      case WIROX_LOGIN_DISABLED:
      case WIROX_LOGIN_ELSEWHERE:
      case WIROX_LOGIN_PROTOCOL:
      case WIROX_LOGIN_TIMEOUT:
        return code;
      default:
        return WIROX_LOGIN_SERVER_ERROR;
    }
  }

  // What the server may give as the reason of a refused login: a code the
  // callers end the login on (never "connecting", never "server status").
  static int RefusalCode(int code) {
    // The code comes out of a message, so it is held to the known range; any other number becomes
    // a server error. This relies on the login codes between the two bounds being consecutive: a
    // new refusal code outside them would be replaced too.
    bool known = code >= WIROX_LOGIN_NET_FAILED && code <= WIROX_LOGIN_CLIENT_TOO_OLD && code != WIROX_LOGIN_CONNECTING;
    return known ? code : WIROX_LOGIN_SERVER_ERROR;
  }

  void Lost(const std::string& reason) {
    // Before the login a broken connection is a failed try, and Failed decides what follows;
    // during a logout it is no news. After the login the order below counts: loggedIn_ goes first,
    // so callbacks already see the session offline, and ScheduleReconnect comes after CloseSocket,
    // which would cancel its timer.
    if (!loggedIn_) {
      if (!ending_) Failed(WIROX_LOGIN_NET_FAILED, reason);
      return;
    }
    Log("connection lost: " + reason);
    loggedIn_ = false;
    CloseSocket();
    FailInFlight();
    NotifyLogin(WIROX_LOGIN_CONNECTING, nullptr, 0);
    ScheduleReconnect();
  }

  void ScheduleReconnect() {
    if (ending_ || noReconnect_) return;
    // With a first wait of 1 s the tries come after 1, 2, 4, 8, 16 and again 16 s: the shift stops
    // growing at 4. A successful login sets failedTries_ back to 0.
    auto delay = reconnectDelay_ * (1 << std::min(failedTries_, kBackoffSteps));
    ++failedTries_;
    reconnectTimer_ = std::make_unique<asio::steady_timer>(io_, delay);
    auto self = shared_from_this();
    reconnectTimer_->async_wait([self](beast::error_code error) {
      if (!error) self->Connect();
    });
  }

  // ---- reading and writing ----------------------------------------------

  // Reads a message in pieces as large as the rest of its frame (kReadPiece
  // at a message's start): the stream's whole-message read into a dynamic
  // buffer asks for 1.5 KiB per step and grows the buffer by doubling, which
  // for a device list of tens of megabytes means tens of thousands of steps
  // and copies. Asking for no more than the frame still holds grows the
  // buffer at most once per message, and the buffer keeps its memory from
  // one message to the next; only a block grown past kKeptReadBuffer for one
  // large message is given back after it.
  void Read() {
    auto self = shared_from_this();
    unsigned generation = generation_;
    const size_t piece = ws_->read_size_hint(kReadPiece);
    ws_->async_read_some(buffer_.prepare(piece), [self, generation](beast::error_code error, size_t bytes) {
      // A read cut off by CloseSocket also completes, with an error; the generation test keeps it
      // from calling Lost for a connection that was closed on purpose.
      if (generation != self->generation_) return;
      if (error) return self->Lost(error.message());
      self->buffer_.commit(bytes);
      if (self->ws_->is_message_done()) {
        self->EndMessage();
      } else {
        self->ForwardPieces();
      }
      // Handling the message may have closed the connection, as a refused login or a session end
      // does. The chain of reads then stops here, and the next connection begins its own.
      if (generation == self->generation_) self->Read();
    });
  }

  void EndMessage() {
    // Non-zero only after ReadPieceHeader has claimed the message and removed its header; what is
    // buffered now is the last piece. A JSON reply that arrives in a single read never passes
    // through there and goes by OnFrame to DeliverJson.
    if (pieceReply_.channelId != 0) {
      EndPieces();
    } else {
      OnFrame(BufferedText());
    }
    pieceReply_ = {};
    // From here on the next read may overwrite the bytes, so whatever a handler keeps of a message
    // it must have copied.
    buffer_.consume(buffer_.size());
    if (buffer_.capacity() > kKeptReadBuffer) buffer_.shrink_to_fit();
  }

  // A flat_buffer keeps its bytes in one block, so a single view covers all of them. The view is
  // good until the buffer is next prepared, consumed or shrunk.
  std::string_view BufferedText() const {
    const auto data = buffer_.data();
    return std::string_view(static_cast<const char*>(data.data()), data.size());
  }

  // A reply to a JSON download that takes pieces hands its body on as it
  // arrives; any other message is read whole.
  void ForwardPieces() {
    // The header is judged once per message. If the verdict is "read whole", channelId stays 0 and
    // the later calls just let the buffer grow until EndMessage.
    if (!pieceReply_.headerRead && !ReadPieceHeader()) return;
    if (pieceReply_.channelId != 0) DeliverPiece();
  }

  // False while the header has not all arrived.
  bool ReadPieceHeader() {
    // True means that the decision is made, not that the reply goes out in pieces: that is so only
    // when channelId has been set. Suppose the first 256 KiB of a large reply hold a header whose
    // newline is at offset 60: 61 bytes are decoded and consumed, and the rest of the buffer is
    // the first piece.
    const std::string_view text = BufferedText();
    const size_t end = text.find('\n');
    // A header still without its newline after kMaxHeaderBytes is waited for no longer; the
    // message is read whole and left to OnFrame.
    if (end == std::string_view::npos && text.size() <= wiroxwire::kMaxHeaderBytes) return false;
    pieceReply_.headerRead = true;
    if (end == std::string_view::npos || !loggedIn_) return true;
    Json header;
    std::string_view body;
    std::string error;
    if (!WireFrame::Decode(text.substr(0, end + 1), &header, &body, &error)) return true;
    // A missing "result" counts as -1, not as success. A failed reply is read whole, so that
    // OnReply reports it in the usual way.
    if (WireFrame::String(header, "type") != "reply" || WireFrame::Int(header, "result", -1) != 0) return true;
    const auto requestId = static_cast<uint32_t>(WireFrame::Int(header, "id", 0, 0, UINT32_MAX));
    const auto found = requests_.find(requestId);
    // Request ids start at 1, so a missing "id", read as 0, finds nothing here.
    if (found == requests_.end()) return true;
    const Snapshot snapshot = Take(found->second);
    if (!snapshot.open || snapshot.channel.family != Family::JsonDown || !snapshot.channel.pieces) return true;
    // Only the header is captured; the pieces that follow are not.
    CaptureWire("< ", text.substr(0, end));
    pieceReply_.channelId = found->second;
    pieceReply_.requestId = requestId;
    buffer_.consume(end + 1);
    return true;
  }

  // Stopped or closed downloads get nothing more.
  void DeliverPiece() {
    // CancelRequestsOf removes the request when a download stops, so later pieces are dropped.
    // They are consumed all the same, since the rest of the message still has to be read off the
    // connection.
    const std::string_view piece = BufferedText();
    if (!piece.empty() && requests_.count(pieceReply_.requestId) != 0) {
      Deliver(pieceReply_.channelId, kMain, true, [&](AnyFn cb, void* user) {
        reinterpret_cast<FUNJsonDownExCB>(cb)(WIROX_JSON_DOWN_PIECE, piece.data(), static_cast<int>(piece.size()), user);
      });
    }
    buffer_.consume(piece.size());
  }

  void EndPieces() {
    // The last piece goes out before the request is erased, because DeliverPiece drops what has no
    // request. If there is none to erase, the download was stopped, and it gets no finish either.
    DeliverPiece();
    if (requests_.erase(pieceReply_.requestId) == 0) return;
    Deliver(pieceReply_.channelId, kMain, true, [](AnyFn cb, void* user) {
      reinterpret_cast<FUNJsonDownExCB>(cb)(WIROX_DOWN_FINISHED, nullptr, 0, user);
    });
  }

  void Send(const WireHeader& header, std::string_view body = {}) {
    SendFrame(WireFrame::Encode(header.Value(), body));
  }

  void SendFrame(std::string frame) {
    // A frame is dropped without a word when there is no connection. Code that has to tell its
    // caller tests loggedIn_ first, and requests cut off later are ended by FailInFlight.
    if (!connected_) return;
    CaptureWire("> ", frame);
    if (sent_) return sent_(frame);
    // A WebSocket stream allows one write at a time, so frames queue here and writing_ says
    // whether the chain is running. A deque fits because push_back leaves its elements in place:
    // the write in progress reads straight out of the front string.
    outbox_.push_back(std::move(frame));
    if (!writing_) WriteNext();
  }

  void WriteNext() {
    if (outbox_.empty()) {
      writing_ = false;
      return;
    }
    writing_ = true;
    auto self = shared_from_this();
    unsigned generation = generation_;
    ws_->async_write(asio::buffer(outbox_.front()), [self, generation](beast::error_code error, size_t) {
      if (generation != self->generation_) return;
      if (error) return self->Lost(error.message());
      // Popped only now, since the write was using the string until it completed.
      self->outbox_.pop_front();
      self->WriteNext();
    });
  }

  // ---- messages ------------------------------------------------------------

  void OnFrame(std::string_view frame) {
    // A received frame is captured up to its first 4096 bytes, enough for its header and the start
    // of its body without copying a long device list.
    CaptureWire("< ", frame.size() > 4096 ? frame.substr(0, 4096) : frame);
    Json header;
    std::string_view body;
    std::string error;
    // The body is a view into the frame, not a copy. A message that cannot be decoded is skipped
    // and the connection stays up.
    if (!WireFrame::Decode(frame, &header, &body, &error)) {
      Log("ignored a message from the server: " + error);
      return;
    }
    std::string_view type = WireFrame::String(header, "type");
    if (type == "hello") return OnHello(header);
    if (type == "error") return OnError(header);
    if (type == "login-challenge") return OnChallenge(header);
    if (type == "login-result") return OnLoginResult(header);
    // Until the login has succeeded only the four types above are heeded. Data from a server that
    // has not yet proved itself therefore never reaches a channel.
    if (!loggedIn_) return;
    if (type == "reply") return OnReply(header, body);
    if (type == "accepted") return OnAccepted(header);
    if (type == "push") return OnPushes(header, body);
    if (type == "session-end") return OnSessionEnd(header);
    if (type == "server-status") return OnServerStatus(header);
    if (type == "device-change") return OnDeviceChange(header);
    if (type == "mc") return OnUnsolicitedMC(header, body);
    // The families are asked in turn, and the first to accept the type ends the search.
    for (auto& family : families_) {
      if (family->OnMessage(type, header, body, *this)) return;
    }
    Log("ignored a message of unknown type from the server");
  }

  void OnHello(const Json& header) {
    // The versions must be equal; a missing one reads as -1 and is refused.
    if (WireFrame::Int(header, "version", -1) != wiroxwire::kProtocolVersion) {
      return Failed(WIROX_LOGIN_PROTOCOL, "the server speaks another protocol version");
    }
    // Each connection starts a fresh exchange, so nothing of a broken-off login enters the next
    // proof.
    scram_ = wiroxwire::ScramClientState();
    Send(WireHeader("login-start").Set("data", wiroxwire::ScramSha256::ClientFirst(params_.user, &scram_)));
  }

  void OnError(const Json& header) {
    std::string message(WireFrame::String(header, "message"));
    // Before the login an error ends the try with the server's code, limited by RefusalCode. After
    // it the message is only logged, and the session goes on.
    if (!loggedIn_) {
      int code = static_cast<int>(WireFrame::Int(header, "code", WIROX_LOGIN_PROTOCOL));
      return Failed(RefusalCode(code), "the server refused the session: " + message);
    }
    Log("the server reported an error: " + message);
  }

  void OnChallenge(const Json& header) {
    // Takes the challenge together with what ClientFirst left in scram_, and leaves there what
    // CheckServerFinal needs to verify the server's own proof. The password enters this
    // computation and is not sent.
    auto final = wiroxwire::ScramSha256::ClientFinal(params_.password, std::string(WireFrame::String(header, "data")),
                                                     &scram_);
    if (!final) return Failed(WIROX_LOGIN_PROTOCOL, "malformed login challenge");
    Send(WireHeader("login-finish").Set("data", *final));
  }

  void OnLoginResult(const Json& header) {
    int code = static_cast<int>(WireFrame::Int(header, "code", WIROX_LOGIN_SERVER_ERROR));
    if (code != WIROX_LOGIN_SUCCESS) {
      // A refused re-login after a lost connection ends the session for good.
      int refusal = RefusalCode(code);
      // Failed retries after WIROX_LOGIN_NET_FAILED once a login has succeeded. A refusal that
      // carries this code is therefore turned into a server error, or the session would go on
      // trying a server that has said no.
      return Failed(refusal == WIROX_LOGIN_NET_FAILED ? WIROX_LOGIN_SERVER_ERROR : refusal,
                    "the server refused the login");
    }
    // Comes before the pin is written and before anything else in the answer is used: a server
    // that only claims success gets neither its certificate pinned nor its values stored.
    if (!wiroxwire::ScramSha256::CheckServerFinal(std::string(WireFrame::String(header, "data")), scram_)) {
      return Failed(WIROX_LOGIN_SERVER_ERROR, "the server could not prove it knows the account");
    }
    if (!PinProvenServer()) return;
    {
      std::lock_guard<std::mutex> lock(infoMutex_);
      token_ = WireFrame::String(header, "session");
      account_ = WireFrame::String(header, "account");
    }
    userId_ = static_cast<int>(WireFrame::Int(header, "userId"));
    svrVersion_ = static_cast<int>(WireFrame::Int(header, "svrVersion"));
    RememberMediaServer(header);
    // The state is complete before the channels are resumed, so whatever they and the families
    // start finds the session logged in. The caller hears of the success last, when the watch has
    // already been handed to Send.
    loggedIn_ = true;
    everLoggedIn_ = true;
    certificateRefused_ = false;
    reported_ = true;
    failedTries_ = 0;
    if (loginTimer_) loginTimer_->cancel();
    Log("logged in to " + params_.host + ":" + std::to_string(params_.port) + " as " + params_.user);
    ResumeChannels();
    for (auto& family : families_) family->OnLogin(*this);
    NotifyLogin(WIROX_LOGIN_SUCCESS, nullptr, 0);
  }

  // The platform names its media server in the login answer; a server that
  // names no host means its own.
  void RememberMediaServer(const Json& header) {
    // Port 0, also the value of a missing one, means no media server: an empty host is stored even
    // if one was named. A port without a host gives this session's own host. The values belong to
    // the library, so the latest login replaces those of an earlier one.
    const int port = static_cast<int>(WireFrame::Int(header, "mediaPort", 0, 0, 65535));
    std::string host(WireFrame::String(header, "mediaHost"));
    if (host.size() > kMaxMediaHost) {
      Log("ignored an over-long media server name");
      host.clear();
    }
    if (host.empty()) host = params_.host;
    Library& lib = Library::Get();
    std::lock_guard<std::mutex> lock(lib.mutex);
    lib.mediaHost = port != 0 ? host : std::string();
    lib.mediaPort = port;
    lib.mediaFingerprint = serverFingerprint_;
  }

  void OnSessionEnd(const Json& header) {
    int code = static_cast<int>(WireFrame::Int(header, "code", WIROX_LOGIN_TIMEOUT, 5, 12));
    Log("the server ended the session (code " + std::to_string(code) + ")");
    // Both flags change before FailInFlight makes its callbacks, so these already see the session
    // over. noReconnect_ then stops any later attempt to schedule a reconnection.
    loggedIn_ = false;
    noReconnect_ = true;
    CloseSocket();
    FailInFlight();
    NotifyLogin(SessionEndCode(code), nullptr, 0);
  }

  void OnServerStatus(const Json& header) {
    WIROX_SERVER_STATUS status = {};
    std::string_view name = WireFrame::String(header, "name");
    // string_view::copy adds no zero byte. The struct starts zeroed and one byte is left out of
    // the count, so a name that fills the field still ends with one.
    name.copy(status.szName, sizeof(status.szName) - 1);
    status.nMemory1Mb = static_cast<int32_t>(WireFrame::Int(header, "memory1"));
    status.nMemory2Mb = static_cast<int32_t>(WireFrame::Int(header, "memory2"));
    status.usLoadPermille = static_cast<uint16_t>(WireFrame::Int(header, "load", 0, 0, 65535));
    std::string_view state = WireFrame::String(header, "state");
    status.ucState = state.empty() ? 'N' : static_cast<uint8_t>(state[0]);
    NotifyLogin(WIROX_LOGIN_SERVER_STATUS, &status, sizeof(status));
  }

  void OnDeviceChange(const Json& header) {
    const auto deviceChange = Registration(&Library::deviceChange);
    if (deviceChange.callback != nullptr) {
      deviceChange.callback(static_cast<int>(WireFrame::Int(header, "code")), deviceChange.user);
    }
  }

  // ---- channels -------------------------------------------------------------

  struct Snapshot {
    // Stays false when the channel was closed before Take looked; channel then holds only its
    // defaults and must not be used.
    bool open = false;
    Channel channel{};
  };

  // Copies the fields one by one under the library's lock, so that the work and the callbacks go
  // on without it and keep no pointer to a channel another thread may close. A field not listed
  // keeps its default: elapse is one, which PushTargets copies itself. A request that needs a new
  // Channel field needs it here as well.
  Snapshot Take(uint64_t id) {
    Snapshot snapshot;
    Library& lib = Library::Get();
    std::lock_guard<std::mutex> lock(lib.mutex);
    if (Channel* channel = lib.FindId(id)) {
      snapshot.open = true;
      snapshot.channel.family = channel->family;
      snapshot.channel.id = channel->id;
      snapshot.channel.started = channel->started;
      snapshot.channel.kind = channel->kind;
      snapshot.channel.request = channel->request;
      snapshot.channel.reply = channel->reply;
      snapshot.channel.dataType = channel->dataType;
      snapshot.channel.partMask = channel->partMask;
      snapshot.channel.utf8 = channel->utf8;
      snapshot.channel.pieces = channel->pieces;
      snapshot.channel.devices = channel->devices;
      snapshot.channel.data = channel->data;
      snapshot.channel.op = channel->op;
      snapshot.channel.begin = channel->begin;
      snapshot.channel.end = channel->end;
      snapshot.channel.coordType = channel->coordType;
      snapshot.channel.longitudes = channel->longitudes;
      snapshot.channel.latitudes = channel->latitudes;
    }
    return snapshot;
  }

  // These families have no request of their own: the server learns their devices from the shared
  // "watch", and their data arrives as pushes.
  static bool IsPushFamily(Family family) {
    return family == Family::VS || family == Family::Subscribe || family == Family::VR || family == Family::VA;
  }

  void OnChannelChanged(uint64_t id, ChannelEvent event) {
    // Handled before Take, because a closed channel can no longer be looked up. Its family is then
    // unknown too, so each family object is told and every map is cleared by id. The watch is
    // renewed only if the channel had a part in it.
    if (event == ChannelEvent::Close || event == ChannelEvent::Stop) {
      CancelRequestsOf(id);
      statusBatches_.erase(id);
      offlineDevices_.erase(id);
      if (pushChannels_.erase(id) > 0) SendWatch();
      for (auto& family : families_) family->OnEnd(id, *this);
      return;
    }
    Snapshot snapshot = Take(id);
    if (!snapshot.open) return;
    const Channel& channel = snapshot.channel;
    // A family object that handles the channel has it to itself: Start is passed on, and any other
    // event that gets here is ignored.
    for (auto& family : families_) {
      if (!family->Handles(channel.family)) continue;
      if (event == ChannelEvent::Start) family->OnStart(id, *this);
      return;
    }
    if (IsPushFamily(channel.family)) {
      // Tests the channel's state, not the event, so a change to a running channel replaces its
      // filter and renews the watch. An empty device list stays empty in the filter, which then
      // lets every device pass.
      if (channel.started) {
        PushFilter filter;
        filter.devices.insert(channel.devices.begin(), channel.devices.end());
        pushChannels_[id] = std::move(filter);
        SendWatch();
      }
      return;
    }
    if (event == ChannelEvent::Start) StartRequest(channel);
  }

  // Sends the request of a started download or query; fails it at once
  // without a connection.
  void StartRequest(const Channel& channel) {
    // A restarted download forgets its earlier request: the late reply finds no entry in requests_
    // and is dropped, so its records cannot mix with those of the new one.
    CancelRequestsOf(channel.id);
    if (!loggedIn_) return FailChannel(channel.id, channel.family, WIROX_ERR_NOT_LOGGED);
    uint32_t requestId = ++nextRequest_;
    requests_[requestId] = channel.id;
    WireHeader header("down");
    std::string body;
    header.Set("id", requestId);
    switch (channel.family) {
      case Family::AppInfo: header.Set("what", "app-info"); break;
      case Family::UserInfo: header.Set("what", "user-info").Set("parts", channel.partMask); break;
      case Family::DevDown: header.Set("what", "devices"); break;
      case Family::ArmShield: header.Set("what", "arm-shield"); break;
      case Family::MapTab: header.Set("what", "map-tab"); break;
      case Family::DevStatus:
        header.Set("what", "status");
        DeviceList::Put(header, "devices", channel.devices, &body);
        break;
      case Family::DriveStatus: header.Set("what", "drive-status"); break;
      case Family::JsonDown:
        header.Set("what", "json").Set("kind", channel.kind).Set("request", channel.request).Set("reply", channel.reply);
        break;
      case Family::AlarmQuery:
        header.Set("what", "alarm-query").Set("begin", channel.begin).Set("end", channel.end);
        break;
      case Family::TrackFence:
        header.Set("what", "track-in-fence").SetList("devices", channel.devices).Set("begin", channel.begin)
            .Set("end", channel.end).Set("coord", channel.coordType).Set("area", channel.kind)
            .Set("longitudes", channel.longitudes).Set("latitudes", channel.latitudes);
        break;
      default:
        // A family without a request here must leave no entry behind, or the channel would be
        // reported as failed when the connection is lost.
        requests_.erase(requestId);
        return;
    }
    Send(header, body);
  }

  // The server is not told. Its reply is ignored when it comes, because OnReply no longer finds
  // the id. erase returns the next position, which keeps the walk valid.
  void CancelRequestsOf(uint64_t channelId) {
    for (auto it = requests_.begin(); it != requests_.end();) {
      it = it->second == channelId ? requests_.erase(it) : std::next(it);
    }
  }

  // Re-sends what the started channels need after a (re)login.
  void ResumeChannels() {
    // The ids are collected first and used after the lock is released, because OnChannelChanged
    // goes through Take, which locks the same mutex. Only push channels are resumed; downloads
    // were already failed by FailInFlight.
    std::vector<uint64_t> started;
    {
      Library& lib = Library::Get();
      std::lock_guard<std::mutex> lock(lib.mutex);
      for (const auto& [id, channel] : lib.channels) {
        if (channel->started && IsPushFamily(channel->family)) started.push_back(id);
      }
    }
    pushChannels_.clear();
    // Each channel added sends a watch of its own: with three channels the first names the devices
    // of one, and the third names those of all. With no channel the line below sends an empty
    // watch.
    for (uint64_t id : started) OnChannelChanged(id, ChannelEvent::Start);
    if (started.empty()) SendWatch();
  }

  void SendWatch() {
    // Sends the union for all push channels every time, not the difference from the last one.
    // Filters {A, B} and {B, C} give the devices A, B and C with "all" false; a further channel
    // with an empty filter makes "all" true.
    bool all = false;
    std::set<std::string> devices;
    for (const auto& [id, filter] : pushChannels_) {
      if (filter.devices.empty()) all = true;
      devices.insert(filter.devices.begin(), filter.devices.end());
    }
    if (pushChannels_.empty()) all = false;
    const std::vector<std::string> list(devices.begin(), devices.end());
    WireHeader header("watch");
    header.SetBool("all", all);
    std::string body;
    DeviceList::Put(header, "devices", list, &body);
    Send(header, body);
  }

  // Ends every request in flight with its failure (the connection is gone).
  void FailInFlight() {
    // Swapped out first, so a late reply finds no entry and nothing done during a callback can
    // change the map being walked.
    std::map<uint32_t, uint64_t> requests;
    requests.swap(requests_);
    for (const auto& [requestId, channelId] : requests) {
      Snapshot snapshot = Take(channelId);
      if (snapshot.open) FailChannel(channelId, snapshot.channel.family, -1);
    }
    // Wakes a caller still waiting in StartUserTrans with the error; otherwise it would wait out
    // its limit and take the start for accepted.
    for (auto& [id, accepted] : pendingAccepts_) accepted->Answer(WIROX_ERR_NOT_LOGGED);
    pendingAccepts_.clear();
    for (auto& family : families_) family->OnLost(*this);
  }

  void FailChannel(uint64_t id, Family family, int code) {
    // Callbacks are stored under one function type and have to be cast back to the type they were
    // registered with, since a call through another type is undefined. A new family whose callback
    // has its own signature needs a case here; default is right only for FUNTypedDataCB. The code
    // reaches only the query and MC callers, the others learn just that it failed.
    switch (family) {
      case Family::UserInfo:
        Deliver(id, kMain, true, [](AnyFn cb, void* user) {
          reinterpret_cast<FUNUserInfoDownCB>(cb)(WIROX_DOWN_FAILED, 0, nullptr, user);
        });
        break;
      case Family::JsonDown:
        Deliver(id, kMain, true, [](AnyFn cb, void* user) {
          reinterpret_cast<FUNJsonDownExCB>(cb)(WIROX_DOWN_FAILED, nullptr, 0, user);
        });
        break;
      case Family::UserTrans:
        Deliver(id, kMain, false, [](AnyFn cb, void* user) {
          reinterpret_cast<FUNUserTransCB>(cb)(WIROX_USERTRANS_FAILED, nullptr, 0, user);
        });
        break;
      case Family::AlarmQuery:
      case Family::TrackFence:
        Deliver(id, kMain, true, [code](AnyFn cb, void* user) {
          reinterpret_cast<FUNQueryMsgCB>(cb)(WIROX_QUERY_FAILED, code, user);
        });
        break;
      case Family::MCRequest:
        DeliverMCFailure(id, code);
        break;
      default:
        Typed(id, WIROX_DOWN_FAILED, nullptr);
        break;
    }
  }

  // The arguments are captured by reference and record often lies on the caller's stack, so this
  // relies on Deliver making its call before it returns.
  static void Typed(uint64_t id, int type, const void* record) {
    Deliver(id, kMain, true, [&](AnyFn cb, void* user) { reinterpret_cast<FUNTypedDataCB>(cb)(type, record, user); });
  }

  // ---- replies ------------------------------------------------------------

  void OnReply(const Json& header, std::string_view body) {
    uint32_t requestId = static_cast<uint32_t>(WireFrame::Int(header, "id", 0, 0, UINT32_MAX));
    auto found = requests_.find(requestId);
    if (found == requests_.end()) return;  // stopped or closed meanwhile
    uint64_t channelId = found->second;
    // Erased before anything is delivered: each reply is used once, and the same id sent again
    // finds nothing.
    requests_.erase(found);
    Snapshot snapshot = Take(channelId);
    if (!snapshot.open) return;
    int result = static_cast<int>(WireFrame::Int(header, "result", -1));
    const Channel& channel = snapshot.channel;
    // Comes before the test of the result, because a refused MC request is delivered as a message
    // of its own and not through FailChannel.
    if (channel.family == Family::MCRequest) return OnMCReply(channel, header, body, result);
    if (result != 0) return FailChannel(channelId, channel.family, result);
    // These three take the body as bytes, so they are served before the parse below, which would
    // reject a body that is not JSON.
    switch (channel.family) {
      case Family::JsonDown: return DeliverJson(channelId, channel.pieces, body);
      case Family::UserTrans: return DeliverUserTrans(channelId, body);
      case Family::DevStatus: return DeliverStatus(channelId, body);
      default: break;
    }
    Json doc;
    // The body may carry a "result" of its own besides the header's. Both must be 0, or the
    // download fails with -1.
    if (!ParseBody(body, &doc) || !ResultOk(doc)) {
      Log("a download reply could not be read");
      return FailChannel(channelId, channel.family, -1);
    }
    switch (channel.family) {
      case Family::AppInfo: return DeliverAppInfo(channelId, doc);
      case Family::UserInfo: return DeliverUserInfo(channel, doc);
      case Family::DevDown:
        // Done before the records are filled, so the limits of their text fields apply to the
        // converted bytes.
        if (channel.utf8 == 0) AnsiTexts::Convert(&doc);
        return DeliverDevices(channelId, doc);
      case Family::ArmShield: return DeliverShields(channelId, doc);
      case Family::MapTab: return DeliverMapTabs(channel, doc);
      case Family::DriveStatus: return DeliverDriveStatus(channelId, doc);
      case Family::AlarmQuery: return DeliverAlarmQuery(channelId, doc);
      case Family::TrackFence: return DeliverTrackFence(channelId, doc);
      default: return;
    }
  }

  // A download that takes pieces gets a reply that arrived at once as one piece.
  void DeliverJson(uint64_t id, bool pieces, std::string_view body) {
    const int type = pieces ? WIROX_JSON_DOWN_PIECE : WIROX_JSON_DOWN_DATA;
    Deliver(id, kMain, true, [&](AnyFn cb, void* user) {
      reinterpret_cast<FUNJsonDownExCB>(cb)(type, body.data(), static_cast<int>(body.size()), user);
    });
    Deliver(id, kMain, true, [](AnyFn cb, void* user) {
      reinterpret_cast<FUNJsonDownExCB>(cb)(WIROX_DOWN_FINISHED, nullptr, 0, user);
    });
  }

  void DeliverUserTrans(uint64_t id, std::string_view body) {
    Deliver(id, kMain, false, [&](AnyFn cb, void* user) {
      reinterpret_cast<FUNUserTransCB>(cb)(WIROX_USERTRANS_FINISHED, body.data(), static_cast<int>(body.size()), user);
    });
  }

  void DeliverAppInfo(uint64_t id, const Json& doc) {
    char record[kAppInfoSize];
    RecordFiller::AppInfo(doc, record);
    Typed(id, WIROX_DOWN_DATA, record);
    Typed(id, WIROX_DOWN_FINISHED, nullptr);
  }

  void DeliverUserInfo(const Channel& channel, const Json& doc) {
    // A part goes out only if its bit is set in the mask the channel asked for: a mask of 5,
    // binary 101, lets parts 0 and 2 through and holds back the rest.
    auto part = [&](unsigned number, const void* record) {
      if ((channel.partMask & (1 << number)) == 0) return;
      Deliver(channel.id, kMain, true, [&](AnyFn cb, void* user) {
        reinterpret_cast<FUNUserInfoDownCB>(cb)(WIROX_DOWN_DATA, number, record, user);
      });
    };
    int32_t capability = RecordFiller::Int(doc, "capability");
    part(WIROX_USER_CAPABILITY, &capability);
    // The record is a 32-bit number in the machine's byte order, then the text, then a zero byte:
    // the rights "1,2" make 4 + 3 + 1 = 8 bytes. The callback gets no size, so the zero byte is
    // what ends the text.
    std::string rights(4, '\0');
    int32_t restricted = RecordFiller::Int(doc, "restricted");
    std::memcpy(rights.data(), &restricted, 4);
    rights += WireFrame::String(doc, "rights");
    rights += '\0';
    part(WIROX_USER_RIGHTS, rights.data());
    // A user without a stored map configuration gets none: an all-zero record
    // would start the map at zoom 0 instead of its default.
    if (doc.IsObject() && doc.HasMember("mapConfig")) {
      char mapConfig[kUserMapConfigSize];
      RecordFiller::UserMapConfig(doc, mapConfig);
      part(WIROX_USER_MAP_CONFIG, mapConfig);
    }
    int32_t company = RecordFiller::Int(doc, "company");
    part(WIROX_USER_COMPANY, &company);
    int32_t account = RecordFiller::Int(doc, "account");
    part(WIROX_USER_ACCOUNT, &account);
    char funcFlags[28] = {};
    const rapidjson::Value* flags = doc.IsObject() && doc.HasMember("funcFlags") ? &doc["funcFlags"] : nullptr;
    if (flags != nullptr && flags->IsArray()) {
      // Entries after the 28th are ignored and a shorter list leaves the rest zero. An entry that
      // is no integer counts as 0, and a larger number keeps just its low byte, so 257 becomes 1.
      for (rapidjson::SizeType i = 0; i < flags->Size() && i < 28; ++i) {
        funcFlags[i] = (*flags)[i].IsInt() ? static_cast<char>((*flags)[i].GetInt()) : 0;
      }
    }
    part(WIROX_USER_FUNC_FLAGS, funcFlags);
    Deliver(channel.id, kMain, true, [](AnyFn cb, void* user) {
      reinterpret_cast<FUNUserInfoDownCB>(cb)(WIROX_DOWN_FINISHED, 0, nullptr, user);
    });
  }

  void DeliverDevices(uint64_t id, const Json& doc) {
    auto data = doc.FindMember("data");
    if (data != doc.MemberEnd() && data->value.IsObject()) {
      const rapidjson::Value& lists = data->value;
      auto groups = lists.FindMember("groups");
      if (groups != lists.MemberEnd() && groups->value.IsArray()) {
        char record[kGroupInfoSize];
        // Groups go out before the vehicles, and an entry the filler refuses is left out without
        // failing the download.
        for (const auto& group : groups->value.GetArray()) {
          if (RecordFiller::GroupInfo(group, record)) Typed(id, WIROX_DEV_GROUP, record);
        }
      }
      auto devices = lists.FindMember("devices");
      if (devices != lists.MemberEnd() && devices->value.IsArray()) {
        char vehicle[kVehicleInfoSize];
        char device[kDeviceInfoSize];
        for (const auto& entry : devices->value.GetArray()) {
          // The vehicle's record has to be filled first, since DeviceInfo reads it for each of the
          // vehicle's devices. An entry without its required fields is skipped together with its
          // devices. Each vehicle is thus followed directly by its own devices, on version-2
          // servers only.
          if (!RecordFiller::VehicleInfo(entry, vehicle)) continue;
          Typed(id, WIROX_DEV_VEHICLE, vehicle);
          if (svrVersion_ != 2) continue;
          auto devs = entry.FindMember("devs");
          if (devs == entry.MemberEnd() || !devs->value.IsArray()) continue;
          for (const auto& dev : devs->value.GetArray()) {
            if (RecordFiller::DeviceInfo(dev, vehicle, device)) Typed(id, WIROX_DEV_DEVICE, device);
          }
        }
      }
    }
    Typed(id, WIROX_DOWN_FINISHED, nullptr);
  }

  void DeliverShields(uint64_t id, const Json& doc) {
    if (const rapidjson::Value* data = DataArray(doc)) {
      for (const auto& entry : data->GetArray()) {
        if (!entry.IsInt()) continue;
        // Four 32-bit numbers with the value in the first: 7 gives 7, 0, 0, 0. Entries that are
        // not integers are skipped above.
        int32_t record[4] = {entry.GetInt(), 0, 0, 0};
        Typed(id, WIROX_DOWN_DATA, record);
      }
    }
    Typed(id, WIROX_DOWN_FINISHED, nullptr);
  }

  void DeliverMapTabs(const Channel& channel, const Json& doc) {
    if (const rapidjson::Value* data = DataArray(doc)) {
      std::string record;
      for (const auto& entry : data->GetArray()) {
        // This kind takes the object form, whose length depends on its points; a returned size of
        // 0 marks an entry to skip.
        if (channel.kind == 1) {
          if (RecordFiller::MapObject(entry, &record) > 0) Typed(channel.id, WIROX_MAPTAB_OBJECT, record.data());
          continue;
        }
        // Both coordinate texts must be under 256 characters for the short record: 255 and 255 are
        // short, 256 in either one makes it long. The long record takes 672 + 2 * 110000 = 220672
        // bytes. A missing list counts as empty here, and the filler then decides whether the
        // entry can be used.
        bool shortForm = StringOf(entry.IsObject() && entry.HasMember("lng") ? entry["lng"] : entry).size() < 256 &&
                         StringOf(entry.IsObject() && entry.HasMember("lat") ? entry["lat"] : entry).size() < 256;
        // The one string serves all entries and keeps its memory; assign clears what the previous
        // entry left in it.
        record.assign(shortForm ? kMapTabShortSize : kMapTabLongSize, '\0');
        bool filled = shortForm ? RecordFiller::MapTabShort(entry, record.data())
                                : RecordFiller::MapTabLong(entry, record.data());
        if (filled) Typed(channel.id, shortForm ? WIROX_MAPTAB_SHORT : WIROX_MAPTAB_LONG, record.data());
      }
    }
    Typed(channel.id, WIROX_DOWN_FINISHED, nullptr);
  }

  void DeliverStatus(uint64_t id, std::string_view body) {
    // The whole body is read before the first record goes out, so an unreadable reply gives one
    // failure and never a part of the list.
    std::optional<std::vector<StatusReply::Record>> records = StatusReply::Read(body);
    if (!records) {
      Log("a download reply could not be read");
      return FailChannel(id, Family::DevStatus, -1);
    }
    for (const StatusReply::Record& record : *records) Typed(id, WIROX_DOWN_DATA, record.data());
    Typed(id, WIROX_DOWN_FINISHED, nullptr);
  }

  void DeliverDriveStatus(uint64_t id, const Json& doc) {
    if (const rapidjson::Value* data = DataArray(doc)) {
      char record[kDriveStatusSize];
      for (const auto& entry : data->GetArray()) {
        if (RecordFiller::DriveStatus(entry, record)) Typed(id, WIROX_DOWN_DATA, record);
      }
    }
    Typed(id, WIROX_DOWN_FINISHED, nullptr);
  }

  void DeliverAlarmQuery(uint64_t id, const Json& doc) {
    // Collected first, because the count is delivered before the data and must cover usable
    // entries only: of 10 entries with 2 unreadable, the caller hears 8, then gets 8 records, then
    // the finish.
    std::vector<std::array<char, kVehicleAlarmSize>> records;
    if (const rapidjson::Value* data = DataArray(doc)) {
      for (const auto& entry : data->GetArray()) {
        if (!entry.IsObject() || !entry.HasMember("data")) continue;
        std::array<char, kVehicleAlarmSize> record;
        if (RecordFiller::VehicleAlarm(WireFrame::String(entry, "idno"), entry["data"], record.data())) {
          records.push_back(record);
        }
      }
    }
    int count = static_cast<int>(records.size());
    Deliver(id, kThird, true, [&](AnyFn cb, void* user) { reinterpret_cast<FUNQueryCountCB>(cb)(count, user); });
    for (const auto& record : records) {
      Deliver(id, kSecond, true, [&](AnyFn cb, void* user) {
        reinterpret_cast<FUNAlarmQueryDataCB>(cb)(record.data(), static_cast<int>(record.size()), user);
      });
    }
    Deliver(id, kMain, true, [](AnyFn cb, void* user) {
      reinterpret_cast<FUNQueryMsgCB>(cb)(WIROX_QUERY_FINISHED, 0, user);
    });
  }

  // Each entry of "data": the record's seven numbers by name; the rest of the
  // record stays zero.
  void DeliverTrackFence(uint64_t id, const Json& doc) {
    if (const rapidjson::Value* data = DataArray(doc)) {
      static const char* const kFields[] = {"devId", "enter", "exit", "enterLng", "enterLat", "exitLng", "exitLat"};
      for (const auto& entry : data->GetArray()) {
        if (!entry.IsObject()) continue;
        std::array<char, WIROX_TRACK_FENCE_RECORD_SIZE> record{};
        for (size_t i = 0; i < std::size(kFields); ++i) {
          // The range reaches from the smallest signed to the largest unsigned 32-bit value, and
          // the cast keeps the bits: 4000000000 is stored as -294967296, the same four bytes. The
          // seven values lie one after another in the first 28 bytes.
          const int32_t value = static_cast<int32_t>(WireFrame::Int(entry, kFields[i], 0, INT32_MIN, UINT32_MAX));
          std::memcpy(record.data() + i * sizeof(value), &value, sizeof(value));
        }
        Deliver(id, kSecond, true, [&](AnyFn cb, void* user) {
          reinterpret_cast<FUNTrackFenceDataCB>(cb)(record.data(), user);
        });
      }
    }
    Deliver(id, kMain, true, [](AnyFn cb, void* user) {
      reinterpret_cast<FUNQueryMsgCB>(cb)(WIROX_QUERY_FINISHED, 0, user);
    });
  }

  // ---- user-transparent data ------------------------------------------------

  void SendUserTrans(uint64_t id, const std::shared_ptr<PendingAccept>& accepted) {
    Snapshot snapshot = Take(id);
    // Answered at once, so the waiting caller gets the real reason instead of the WIROX_OK of a
    // wait that ran out.
    if (!snapshot.open || !loggedIn_) {
      accepted->Answer(snapshot.open ? WIROX_ERR_NOT_LOGGED : WIROX_ERR_HANDLE);
      return;
    }
    CancelRequestsOf(id);
    uint32_t requestId = ++nextRequest_;
    requests_[requestId] = id;
    // The same id stands in two maps, for the two answers to come: "accepted" takes the entry
    // here, and the later "reply" takes the one in requests_. Cancelling the request leaves this
    // entry in place, and OnAccepted allows for that.
    pendingAccepts_[requestId] = accepted;
    Send(WireHeader("user-trans").Set("id", requestId), snapshot.channel.data);
  }

  void OnAccepted(const Json& header) {
    uint32_t requestId = static_cast<uint32_t>(WireFrame::Int(header, "id", 0, 0, UINT32_MAX));
    auto found = pendingAccepts_.find(requestId);
    if (found == pendingAccepts_.end()) return;
    int result = static_cast<int>(WireFrame::Int(header, "result", -1));
    std::shared_ptr<PendingAccept> accepted = found->second;
    pendingAccepts_.erase(found);
    auto request = requests_.find(requestId);
    // The request was stopped, replaced or already answered. Only the caller who may still be
    // waiting is told; the channel's state is left alone.
    if (request == requests_.end()) {
      accepted->Answer(result == 0 ? WIROX_OK : result);
      return;
    }
    uint64_t channelId = request->second;
    if (result == 0) {
      Library& lib = Library::Get();
      std::lock_guard<std::mutex> lock(lib.mutex);
      // Looked up again under the lock, since the channel may have been closed since it was sent.
      if (Channel* channel = lib.FindId(channelId)) channel->started = true;
    } else {
      requests_.erase(request);
    }
    // Answer must come first in the condition, as it has to run for a success too. A refusal with
    // the caller still waiting is returned by StartUserTrans and makes no callback; with nobody
    // waiting it goes to the channel.
    if (!accepted->Answer(result == 0 ? WIROX_OK : result) && result != 0) {
      FailChannel(channelId, Family::UserTrans, result);
    }
  }

  // ---- MC requests ------------------------------------------------------------

  void SendMCRequest(uint64_t requestId) {
    // The id passed in is the channel's and serves to find it; the server sees only wireId, which
    // OnReply translates back through requests_.
    Snapshot snapshot = Take(requestId);
    if (!snapshot.open) return;
    if (!loggedIn_) return DeliverMCFailure(requestId, WIROX_ERR_NOT_LOGGED);
    uint32_t wireId = ++nextRequest_;
    requests_[wireId] = requestId;
    const Channel& channel = snapshot.channel;
    if (channel.op == "change-pwd") {
      // First the server's salt and nonce; the proof follows in OnMCReply.
      return Send(WireHeader("mc").Set("id", wireId).Set("op", "pwd-challenge"));
    }
    Send(WireHeader("mc").Set("id", wireId).Set("op", channel.op), channel.data);
  }

  void OnMCReply(const Channel& channel, const Json& header, std::string_view body, int result) {
    // Both sides have to agree: the reply names the first step and the channel is a password
    // change. The reply to the second step fails this test and is delivered below like that of any
    // other request.
    if (WireFrame::String(header, "op") == "pwd-challenge" && channel.op == "change-pwd") {
      return SendPasswordChange(channel, header, result);
    }
    MCMessageData message;
    message.type = result == 0 ? WIROX_MC_REPLY_SUCCESS : WIROX_MC_REPLY_FAILED;
    message.result = result;
    message.idno = WireFrame::String(header, "idno");
    message.value0 = static_cast<int>(WireFrame::Int(header, "value0"));
    message.value1 = static_cast<int>(WireFrame::Int(header, "value1"));
    message.data.assign(body.data(), body.size());
    // The message is stored under the lock and only its handle is delivered, after the lock has
    // gone: a callback that calls into the library would otherwise wait for a mutex its own thread
    // holds.
    void* handle;
    {
      Library& lib = Library::Get();
      std::lock_guard<std::mutex> lock(lib.mutex);
      handle = lib.NewMessage(std::move(message));
    }
    DeliverMCReply(channel.id, handle);
  }

  void SendPasswordChange(const Channel& channel, const Json& header, int result) {
    if (result != 0) return DeliverMCFailure(channel.id, result);
    // The data is the old password, a zero byte and the new one: in "abc", zero, "xyz" the split
    // is at 3. The old one goes into the proof only and the new one into the verifier only, so
    // neither is sent as it is. Data without the zero byte fails with -1.
    size_t split = channel.data.find('\0');
    auto salt = wiroxwire::ScramSha256::Base64Decode(std::string(WireFrame::String(header, "salt")));
    // A count outside the two limits reads as 0 and is refused below. The derivation runs on the
    // network thread and its time grows with the count, so it needs an upper limit as well.
    int iterations = static_cast<int>(WireFrame::Int(header, "iterations", 0, wiroxwire::ScramSha256::kMinIterations,
                                                       wiroxwire::ScramSha256::kMaxIterations));
    std::string nonce(WireFrame::String(header, "nonce"));
    if (split == std::string::npos || !salt || salt->empty() || iterations == 0 || nonce.empty()) {
      return DeliverMCFailure(channel.id, -1);
    }
    wiroxwire::ScramVerifier old;
    old.salt = *salt;
    old.iterations = iterations;
    std::string verifier = wiroxwire::ScramSha256::FormatVerifier(
        wiroxwire::ScramSha256::MakeVerifier(channel.data.substr(split + 1)));
    std::string proof = wiroxwire::ScramSha256::ChangeProof(channel.data.substr(0, split), old, nonce, verifier);
    // The second step is a new request for the same channel. OnReply has already erased the first,
    // so a channel has just one of the two in flight.
    uint32_t wireId = ++nextRequest_;
    requests_[wireId] = channel.id;
    Send(WireHeader("mc").Set("id", wireId).Set("op", "change-pwd").Set("nonce", nonce).Set("verifier", verifier)
             .Set("proof", proof));
  }

  void DeliverMCFailure(uint64_t requestId, int code) {
    // Builds an ordinary message, so a failure made here reaches the caller by the same path, and
    // in the same form, as one sent by the server.
    MCMessageData message;
    message.type = WIROX_MC_REPLY_FAILED;
    message.result = code;
    void* handle;
    {
      Library& lib = Library::Get();
      std::lock_guard<std::mutex> lock(lib.mutex);
      handle = lib.NewMessage(std::move(message));
    }
    DeliverMCReply(requestId, handle);
  }

  // Not tied to a request: the server chooses the message type, and the handle goes to
  // DeliverMCMsg without a channel id.
  void OnUnsolicitedMC(const Json& header, std::string_view body) {
    MCMessageData message;
    message.type = static_cast<int>(WireFrame::Int(header, "msgType"));
    message.result = static_cast<int>(WireFrame::Int(header, "result"));
    message.idno = WireFrame::String(header, "idno");
    message.value0 = static_cast<int>(WireFrame::Int(header, "value0"));
    message.value1 = static_cast<int>(WireFrame::Int(header, "value1"));
    message.text0 = WireFrame::String(header, "text0");
    message.text1 = WireFrame::String(header, "text1");
    message.data.assign(body.data(), body.size());
    void* handle;
    {
      Library& lib = Library::Get();
      std::lock_guard<std::mutex> lock(lib.mutex);
      handle = lib.NewMessage(std::move(message));
    }
    DeliverMCMsg(handle);
  }

  // ---- pushes ------------------------------------------------------------------

  // Heterogeneous look-up: a push's IDNO is a view into the message.
  struct IdnoHash {
    using is_transparent = void;
    // The standard gives a string and a view of the same text the same hash, so a stored string is
    // found through a view without building a string for each push.
    size_t operator()(std::string_view idno) const { return std::hash<std::string_view>()(idno); }
  };

  struct PushFilter {
    std::unordered_set<std::string, IdnoHash, std::equal_to<>> devices;  // empty: every device
    bool Passes(std::string_view idno) const { return devices.empty() || devices.find(idno) != devices.end(); }
  };

  // A started push channel as one message of pushes sees it.
  struct PushTarget {
    // Points into pushChannels_. It holds while one message is handled, because a map's nodes stay
    // in place and the channel changes that would erase one wait their turn on the same thread.
    const PushFilter* filter;
    Channel channel;
  };

  using StateRecord = std::array<char, kVehicleStateSize>;

  // A vehicle-status channel with an update interval gets the latest state
  // of each device once per interval, all in one call; a device that goes
  // offline or comes back is reported at once.
  struct StatusBatch {
    // By IDNO, a newer state replacing the older: five states of one device within an interval
    // leave one record.
    std::map<std::string, StateRecord> latest;
    std::unique_ptr<asio::steady_timer> timer;
  };

  // Bit 0 of a state record's last word: the device is online.
  static constexpr size_t kStateOnlineByte = 100;
  // The record has 104 bytes, so its last 32-bit word begins at 100; with the low byte first, bit
  // 0 of the word is bit 0 of that byte.
  static bool IsOnline(const char* record) { return (record[kStateOnlineByte] & 1) != 0; }

  // The "data" object of one push text, parsed on first use (JSON-form
  // subscriptions hand the text on unread) into memory on the stack.
  class PushData {
   public:
    explicit PushData(std::string_view text) : text_(text) {}
    // The allocators and the document point into this object's own arrays, and a copy would point
    // into the original's.
    PushData(const PushData&) = delete;
    PushData& operator=(const PushData&) = delete;

    // The text is parsed at most once, however many channels ask. Without usable data the push is
    // marked as refused, so it is counted once for the whole push and not once per channel.
    const rapidjson::Value* Get() {
      if (!parsed_) Parse();
      if (data_ == nullptr) refused_ = true;
      return data_;
    }
    // A channel could not make its record of the data.
    void Refuse() { refused_ = true; }
    bool Refused() const { return refused_; }

   private:
    using StackDocument =
        rapidjson::GenericDocument<rapidjson::UTF8<>, rapidjson::MemoryPoolAllocator<>, rapidjson::MemoryPoolAllocator<>>;

    void Parse() {
      // Set first, so a text that failed to parse is not tried again for the next channel.
      parsed_ = true;
      values_.emplace(valueMemory_, sizeof(valueMemory_));
      stack_.emplace(stackMemory_, sizeof(stackMemory_));
      // The parser's stack starts at half of its array, 1024 of 2048 bytes, which leaves room for
      // the pool's own bookkeeping. A push that outgrows either array makes its pool take memory
      // from the heap. doc_ is declared after the pools it uses, so it is destroyed before them.
      doc_.emplace(&*values_, sizeof(stackMemory_) / 2, &*stack_);
      doc_->Parse<rapidjson::kParseIterativeFlag>(text_.data(), text_.size());
      if (doc_->HasParseError() || !doc_->IsObject()) return;
      auto data = doc_->FindMember("data");
      if (data != doc_->MemberEnd()) data_ = &data->value;
    }

    std::string_view text_;
    bool parsed_ = false;
    bool refused_ = false;
    const rapidjson::Value* data_ = nullptr;
    alignas(8) char valueMemory_[8192];
    alignas(8) char stackMemory_[2048];
    std::optional<rapidjson::MemoryPoolAllocator<>> values_, stack_;
    std::optional<StackDocument> doc_;
  };

  static bool IsNotice(std::string_view push) {
    return push == "gps-extra" || push == "alarm-confirm" || push == "tbox" || push == "device-info-changed";
  }

  void OnPushes(const Json& header, std::string_view body) {
    std::string error;
    // The records are kept in a member so that the vector's memory serves the next message. Their
    // views lead into this message's body and are not to be used after this call.
    if (!wiroxwire::PushBatch::Decode(header, body, &pushRecords_, &error)) {
      Log("ignored pushes from the server: " + error);
      return;
    }
    const std::vector<PushTarget> targets = PushTargets();
    size_t refused = 0;
    const wiroxwire::PushRecord* firstRefused = nullptr;
    for (const wiroxwire::PushRecord& record : pushRecords_) {
      PushData data(record.text);
      for (const PushTarget& target : targets) {
        if (target.filter->Passes(record.idno)) OnPush(target.channel, record, data);
      }
      // refused grows only for refused pushes, and the first of them is remembered. A message with
      // 3 bad pushes out of 500 thus makes one line in the log, not three.
      if (data.Refused() && refused++ == 0) firstRefused = &record;
    }
    if (refused > 0) {
      Log("ignored " + std::to_string(refused) + " of " + std::to_string(pushRecords_.size()) +
          " pushes from the server: their data could not be read (first: " + std::string(firstRefused->push) +
          " of " + std::string(firstRefused->idno) + ")");
    }
  }

  // The started push channels with their family, kind and data type, taken
  // once per message: pushes come in thousands.
  std::vector<PushTarget> PushTargets() {
    std::vector<PushTarget> targets;
    Library& lib = Library::Get();
    std::lock_guard<std::mutex> lock(lib.mutex);
    for (const auto& [id, filter] : pushChannels_) {
      Channel* channel = lib.FindId(id);
      // A channel can be closed or stopped while the event that removes it from pushChannels_ is
      // still queued; until then it is skipped here.
      if (channel == nullptr || !channel->started) continue;
      PushTarget& target = targets.emplace_back();
      target.filter = &filter;
      target.channel.id = id;
      target.channel.family = channel->family;
      target.channel.kind = channel->kind;
      target.channel.dataType = channel->dataType;
      target.channel.elapse = channel->elapse;
    }
    return targets;
  }

  void OnPush(const Channel& channel, const wiroxwire::PushRecord& record, PushData& data) {
    switch (channel.family) {
      case Family::Subscribe: return PushToSubscription(channel, record, data);
      case Family::VR: return PushToRunning(channel, record, data);
      case Family::VA:
        if (record.push == "alarm") PushAlarmRecord(channel.id, record.idno, data);
        return;
      case Family::VS:
        if (record.push == "gps") PushStatus(channel.id, channel.elapse, record.idno, data);
        return;
      default: return;
    }
  }

  void PushToSubscription(const Channel& channel, const wiroxwire::PushRecord& push, PushData& data) {
    bool wanted = channel.kind == WIROX_SUBSCRIBE_ALL ||
                  (channel.kind == WIROX_SUBSCRIBE_NOTIFY && IsNotice(push.push)) ||
                  (channel.kind == WIROX_SUBSCRIBE_GPS && push.push == "gps") ||
                  (channel.kind == WIROX_SUBSCRIBE_ALARM && push.push == "alarm");
    if (!wanted) return;
    if (channel.dataType == WIROX_SUBSCRIBE_JSON) {
      Deliver(channel.id, kMain, true, [&](AnyFn cb, void* user) {
        // The text is a view into the message and need not end with a zero byte; the size passed
        // along is what ends it.
        reinterpret_cast<FUNJsonSubscribeCB>(cb)(push.text.data(), static_cast<int>(push.text.size()), user);
      });
      return;
    }
    const bool recordKind = channel.kind == WIROX_SUBSCRIBE_GPS || channel.kind == WIROX_SUBSCRIBE_ALARM;
    // data.Get() stands last on purpose: it parses the text and marks the push as refused if that
    // fails, which must not happen for a channel that wants no record of it.
    if (channel.dataType != WIROX_SUBSCRIBE_RECORD || !recordKind || data.Get() == nullptr) return;
    if (channel.kind == WIROX_SUBSCRIBE_GPS) {
      char record[kVehicleStateExSize];
      if (!RecordFiller::VehicleStateEx(push.idno, *data.Get(), record)) return data.Refuse();
      Deliver(channel.id, kMain, true, [&](AnyFn cb, void* user) {
        reinterpret_cast<FUNJsonSubscribeCB>(cb)(record, sizeof(record), user);
      });
    } else if (channel.kind == WIROX_SUBSCRIBE_ALARM) {
      char record[kVehicleAlarmSize];
      if (!RecordFiller::VehicleAlarm(push.idno, *data.Get(), record)) return data.Refuse();
      Deliver(channel.id, kMain, true, [&](AnyFn cb, void* user) {
        reinterpret_cast<FUNJsonSubscribeCB>(cb)(record, sizeof(record), user);
      });
    }
  }

  void PushToRunning(const Channel& channel, const wiroxwire::PushRecord& push, PushData& data) {
    // As in PushToSubscription, the type is tested before the data, so other pushes are neither
    // parsed nor counted as refused.
    if ((push.push != "gps" && push.push != "state-ex") || data.Get() == nullptr) return;
    if (push.push == "gps") {
      char record[kVehicleStateSize];
      if (!RecordFiller::VehicleState(push.idno, *data.Get(), record)) return data.Refuse();
      // Sets the online bit whatever the state says: a position push counts as a sign that the
      // device is online.
      record[100] |= 1;
      Deliver(channel.id, kMain, true, [&](AnyFn cb, void* user) { reinterpret_cast<FUNRecordDataCB>(cb)(record, user); });
    } else if (push.push == "state-ex") {
      char record[kExtStateSize];
      if (!RecordFiller::ExtState(push.idno, *data.Get(), record)) return data.Refuse();
      Deliver(channel.id, kSecond, true, [&](AnyFn cb, void* user) { reinterpret_cast<FUNRecordDataCB>(cb)(record, user); });
    }
  }

  void PushAlarmRecord(uint64_t id, std::string_view idno, PushData& data) {
    if (data.Get() == nullptr) return;
    char record[kVehicleAlarmSize];
    if (!RecordFiller::VehicleAlarm(idno, *data.Get(), record)) return data.Refuse();
    Deliver(id, kMain, true, [&](AnyFn cb, void* user) {
      reinterpret_cast<FUNAlarmInfoCB>(cb)(record, sizeof(record), user);
    });
  }

  void PushStatus(uint64_t id, int elapse, std::string_view idno, PushData& data) {
    if (data.Get() == nullptr) return;
    StateRecord record;
    if (!RecordFiller::VehicleState(idno, *data.Get(), record.data())) return data.Refuse();
    // Without an interval each state is its own call, with no batch and no memory of which devices
    // are offline.
    if (elapse <= 0) return DeliverStates(id, record.data(), 1);
    // A change of the online state goes out now. An older state of the device still waiting in the
    // batch is removed, or the flush would later report it after the newer one.
    if (OnlineChanged(id, idno, IsOnline(record.data()))) {
      auto pending = statusBatches_.find(id);
      if (pending != statusBatches_.end()) pending->second.latest.erase(std::string(idno));
      return DeliverStates(id, record.data(), 1);
    }
    StatusBatch& batch = statusBatches_[id];
    batch.latest[std::string(idno)] = record;
    // Only the first state of an interval starts the timer. With an interval of 2000 ms, states of
    // one device at 0, 500 and 1900 ms give one call at 2000 ms with the state of 1900.
    if (batch.timer) return;
    batch.timer = std::make_unique<asio::steady_timer>(io_, std::chrono::milliseconds(elapse));
    auto self = shared_from_this();
    batch.timer->async_wait([self, id](beast::error_code error) {
      if (!error) self->FlushStatus(id);
    });
  }

  void FlushStatus(uint64_t id) {
    auto found = statusBatches_.find(id);
    if (found == statusBatches_.end()) return;
    // Moved out and erased before the callback, so the next state finds no batch and starts a new
    // one with its own timer.
    const StatusBatch batch = std::move(found->second);
    statusBatches_.erase(found);
    std::string records;
    // The records lie side by side in the order of their IDNOs, 104 bytes each: three devices make
    // 312 bytes and a count of 3.
    for (const auto& [idno, record] : batch.latest) records.append(record.data(), record.size());
    DeliverStates(id, records.data(), static_cast<int>(batch.latest.size()));
  }

  // Devices are taken to be online until a state says otherwise: only
  // online devices push.
  bool OnlineChanged(uint64_t id, std::string_view idno, bool online) {
    std::set<std::string, std::less<>>& offline = offlineDevices_[id];
    const auto found = offline.find(idno);
    // Not being in the set means "last known online", so equal sides mean no change. A device
    // first seen online changes nothing; its first offline state is entered and reported; a second
    // one is not; the next online state removes it and is reported again.
    if (online == (found == offline.end())) return false;
    if (online) {
      offline.erase(found);
    } else {
      offline.emplace(idno);
    }
    return true;
  }

  static void DeliverStates(uint64_t id, const char* records, int count) {
    // A list parallel to the records: entry i is 1 or 0 for the record that starts at i * 104, so
    // entry 2 belongs to offset 208.
    std::vector<uint8_t> online(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) online[static_cast<size_t>(i)] = IsOnline(records + i * kVehicleStateSize) ? 1 : 0;
    Deliver(id, kMain, true, [&](AnyFn cb, void* user) {
      reinterpret_cast<FUNVehiStatusCB>(cb)(records, online.data(), count, user);
    });
  }

  // ---- what the call families ask ----------------------------------------------

  void SendWire(const WireHeader& header, std::string_view body) override { Send(header, body); }
  bool IsLoggedIn() const override { return loggedIn_; }
  int ServerVersion() const override { return svrVersion_; }
  // The families draw from the same counter as the session, so an id of theirs never matches one
  // waiting in requests_ unless the 32-bit counter wraps.
  uint32_t NewRequestId() override { return ++nextRequest_; }
  asio::io_context& Io() override { return io_; }
  DataStreamTarget DataTarget() override {
    // Without a network Begin has not run and there is no TLS context to point to, so the target
    // is empty.
    if (sent_) return {};
    return DataStreamTarget{params_.host, static_cast<uint16_t>(params_.port), serverFingerprint_, &*ssl_};
  }

  LoginParams params_;
  // Declared before the stream, the timers and the families, all of which use the context: members
  // are destroyed in reverse order, so it goes after them. For the same reason ssl_ stands before
  // ws_.
  NetworkContext io_;
  std::optional<asio::ssl::context> ssl_;
  asio::executor_work_guard<asio::io_context::executor_type> work_;
  std::thread thread_;
  std::unique_ptr<Stream> ws_;
  beast::flat_buffer buffer_;
  // The message being read, when its body goes to a JSON download in pieces.
  struct PieceReply {
    bool headerRead = false;
    uint64_t channelId = 0;  // 0: read whole
    uint32_t requestId = 0;
  };
  PieceReply pieceReply_;
  std::deque<std::string> outbox_;
  bool writing_ = false;
  bool connected_ = false;
  std::function<void(std::string_view)> sent_;  // without a network: where messages go
  // Raised by Connect and by CloseSocket. A handler compares it with the value it copied when its
  // step began, and only equality counts.
  unsigned generation_ = 0;
  std::unique_ptr<asio::steady_timer> loginTimer_;
  std::unique_ptr<asio::steady_timer> reconnectTimer_;
  std::unique_ptr<asio::steady_timer> connectTimer_;
  bool connecting_ = false;  // between the connect and the end of the TLS handshake
  std::string pinFile_;
  std::chrono::milliseconds reconnectDelay_;
  std::chrono::milliseconds loginTimeout_;
  int failedTries_ = 0;
  std::string unprovenFingerprint_;
  std::string serverFingerprint_;  // of the connection's certificate, pinned or being proved
  wiroxwire::ScramClientState scram_;

  // These four are atomic because End and the public getters touch some of them from other
  // threads, while the network thread reads and writes them.
  std::atomic<bool> ending_{false};
  std::atomic<bool> noReconnect_{false};
  std::atomic<bool> loggedIn_{false};
  std::atomic<bool> everLoggedIn_{false};
  // Whether the caller has heard the outcome of the first login. A plain bool is enough, as only
  // handlers on the context use it.
  bool reported_ = false;
  bool certificateRefused_ = false;  // the last try met another certificate than the pinned one
  std::atomic<int> userId_{0};
  std::atomic<int> svrVersion_{0};
  // Guards token_ and account_, which are strings and cannot be atomic.
  mutable std::mutex infoMutex_;
  std::string token_, account_;

  uint32_t nextRequest_ = 0;
  std::map<uint32_t, uint64_t> requests_;  // wire request id -> channel
  // An entry goes when the server's "accepted" arrives or the connection is lost, whichever comes
  // first.
  std::map<uint32_t, std::shared_ptr<PendingAccept>> pendingAccepts_;
  std::map<uint64_t, PushFilter> pushChannels_;
  std::vector<wiroxwire::PushRecord> pushRecords_;  // of the message being handled
  std::map<uint64_t, StatusBatch> statusBatches_;
  std::map<uint64_t, std::set<std::string, std::less<>>> offlineDevices_;  // by status channel
  std::vector<std::unique_ptr<WireFamily>> families_ = MakeWireFamilies();
};

int LiveSessionCount() { return g_liveSessions.load(); }

// The implementation sits behind a shared_ptr because its handlers share it: it can outlive the
// Session for as long as one of them still holds it.
Session::Session(LoginParams params) : impl_(std::make_shared<SessionImpl>(std::move(params))) {}
// Also ends a session the owner has not ended; after an explicit End this does nothing.
Session::~Session() { impl_->End(); }
void Session::Begin() { impl_->Begin(); }
void Session::End() { impl_->End(); }
bool Session::LoggedIn() const { return impl_->LoggedIn(); }
int Session::UserId() const { return impl_->UserId(); }
int Session::SvrVersion() const { return impl_->SvrVersion(); }
std::string Session::Token() const { return impl_->Token(); }
std::string Session::Account() const { return impl_->Account(); }
void Session::ChannelChanged(uint64_t id, ChannelEvent event) { impl_->ChannelChanged(id, event); }
int Session::StartUserTrans(uint64_t id) { return impl_->StartUserTrans(id); }
void Session::SendMC(uint64_t requestId) { impl_->SendMC(requestId); }
bool Session::Drop() { return impl_->Drop(); }
void Session::RunWithoutNetwork(std::function<void(std::string_view)> sent) { impl_->RunWithoutNetwork(std::move(sent)); }
void Session::Receive(std::string_view frame) { impl_->Receive(frame); }

}  // namespace wirox
