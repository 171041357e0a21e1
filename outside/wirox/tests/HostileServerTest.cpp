// The library against a small TLS WebSocket server of the test's own that
// plays a slow, lost, impostor or misbehaving platform server: re-login
// with back-off, refusals, the certificate pin, login codes, SCRAM and TLS
// limits, user-transparent starts that must not hold the caller, and status
// replies that fail after their records.
#include <gtest/gtest.h>

#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include "Certificate.h"
#include "Inbox.h"
#include "PinStore.h"
#include "ScramSha256.h"
#include "WireFrame.h"
#include "WireHeader.h"
#include "wirox.h"
#include "wirox_testhook.h"

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace fs = std::filesystem;
using tcp = asio::ip::tcp;
using wiroxwire::ScramSha256;
using wiroxwire::WireFrame;
using wiroxwire::WireHeader;
using namespace std::chrono_literals;

constexpr const char* kUser = "operator";
// Both sides use it: Peer::LogIn builds its verifier from it and the tests log in with it, so an
// unaltered exchange ends in success.
constexpr const char* kPassword = "Quiet-Meadow-42";

// One decoded frame. The body is an owned copy, because the view that Decode fills owns nothing
// and the frame it was decoded from is local to Read. The rapidjson document makes the struct
// movable but not copyable.
struct Message {
  std::string type;
  rapidjson::Document header;
  std::string body;
};

// One accepted connection, driven synchronously by a script on its own thread.
class Peer {
 public:
  Peer(tcp::socket socket, asio::ssl::context& ssl) : ws_(std::move(socket), ssl) {}

  // TLS handshake first, then the WebSocket upgrade over it. On false the script is not run for
  // this connection.
  bool Accept() {
    beast::error_code error;
    ws_.next_layer().handshake(asio::ssl::stream_base::server, error);
    if (error) return false;
    ws_.accept(error);
    if (error) return false;
    // WebSocket text messages must be valid UTF-8; binary ones can carry any body.
    ws_.binary(true);
    return true;
  }

  // Blocks until a whole message is in. A closed connection and a frame that does not decode both
  // give nullopt, so a loop on Read ends on either.
  std::optional<Message> Read() {
    beast::flat_buffer buffer;
    beast::error_code error;
    ws_.read(buffer, error);
    if (error) return std::nullopt;
    std::string frame = beast::buffers_to_string(buffer.data());
    Message message;
    std::string_view body;
    std::string reason;
    if (!WireFrame::Decode(frame, &message.header, &body, &reason)) return std::nullopt;
    message.type = std::string(WireFrame::String(message.header, "type"));
    message.body = std::string(body);
    return message;
  }

  // The next message of `type`, skipping others; nullopt when the client left.
  std::optional<Message> ReadUntil(const std::string& type) {
    // Skipped messages are dropped, so a script has to ask for messages in the order the client
    // sends them.
    while (auto message = Read()) {
      if (message->type == type) return message;
    }
    return std::nullopt;
  }

  void Send(const WireHeader& header, std::string_view body = std::string_view()) {
    beast::error_code error;
    // A write error is dropped here; a script notices a lost client at its next Read, which
    // returns nullopt.
    ws_.write(asio::buffer(WireFrame::Encode(header.Value(), body)), error);
  }

  // hello, then the SCRAM exchange up to the login result. `serverFirst`
  // may rewrite the challenge, `result` the final answer.
  bool LogIn(const std::function<std::string(std::string)>& serverFirst = nullptr,
             const std::function<void(WireHeader&, const std::string& proof)>& result = nullptr) {
    if (!ReadUntil("hello")) return false;
    Send(WireHeader("hello").Set("version", wiroxwire::kProtocolVersion));
    auto start = ReadUntil("login-start");
    if (!start) return false;
    // Derived once for the whole process. Peers run on threads of their own, and the
    // initialisation of a local static is thread-safe.
    static const wiroxwire::ScramVerifier verifier = ScramSha256::MakeVerifier(kPassword);
    auto exchange = ScramSha256::ServerFirst(std::string(WireFrame::String(start->header, "data")), verifier);
    if (!exchange) return false;
    // Stored back in the exchange and not just sent: a SCRAM proof covers the text of the
    // challenge, so ServerFinal has to work from the one the client was given.
    if (serverFirst) exchange->serverFirst = serverFirst(exchange->serverFirst);
    Send(WireHeader("login-challenge").Set("data", exchange->serverFirst));
    auto finish = ReadUntil("login-finish");
    if (!finish) return false;
    auto proof = ScramSha256::ServerFinal(*exchange, std::string(WireFrame::String(finish->header, "data")), verifier);
    WireHeader answer("login-result");
    if (result) {
      // With `result` set, the answer holds just what that function puts in. It gets the server's
      // proof, or an empty string when the client's own proof did not verify.
      result(answer, proof.value_or(std::string()));
    } else if (proof) {
      // The data is the server's half of SCRAM: it shows the client that this server holds the
      // account's verifier.
      answer.Set("code", 0).Set("data", *proof).Set("session", "S-" + std::to_string(++sessions_)).Set("account", kUser)
          .Set("userId", 7).Set("svrVersion", 1);
    } else {
      answer.Set("code", WIROX_LOGIN_USER_ERROR);
    }
    Send(answer);
    // Tells whether the client proved the password, not what it was answered: it is true even when
    // `result` turned the answer into a refusal.
    return proof.has_value();
  }

  // The first part of a message: the client waits for the rest.
  void SendFragment(std::string_view text) {
    beast::error_code error;
    // The false leaves the message unfinished at the WebSocket level, so the client has to hold
    // these bytes and wait for more.
    ws_.write_some(false, asio::buffer(text.data(), text.size()), error);
  }

  // Reads until the client leaves.
  void Drain() {
    // Also keeps the connection up: once a script returns, its Peer is destroyed and the socket
    // closes.
    while (Read()) {
    }
  }

  // For a raw shutdown of the TCP socket, which ends the connection with neither a WebSocket close
  // nor a TLS one, as a lost line would.
  int NativeHandle() { return beast::get_lowest_layer(ws_).native_handle(); }

 private:
  websocket::stream<asio::ssl::stream<tcp::socket>> ws_;
  // Shared by the peers of every server in the process, hence atomic; successive logins get S-1,
  // S-2 and so on.
  static inline std::atomic<int> sessions_{0};
};

// Listens on a loopback port with a certificate of its own folder and runs
// `script` for every connection.
class HostileServer {
 public:
  using Script = std::function<void(Peer&, int connection)>;

  // Port 0 lets the system choose a free port, which Port() then tells; a fixed port lets a server
  // take the place of an earlier one. A maxTlsVersion of 0 leaves the TLS defaults alone.
  HostileServer(const fs::path& certDir, unsigned short port, Script script, int maxTlsVersion = 0)
      : ssl_(asio::ssl::context::tls_server), acceptor_(io_), script_(std::move(script)) {
    std::string key, cert, error;
    // The tests count on a folder yielding the same certificate each time: a second server on the
    // same folder is the same server to the client's pin, and FingerprintOf reads the certificate
    // back this way.
    EXPECT_TRUE(qorvisim::Certificate::Ensure(certDir.string(), &key, &cert, &error)) << error;
    ssl_.use_certificate_chain_file(cert);
    ssl_.use_private_key_file(key, asio::ssl::context::pem);
    if (maxTlsVersion != 0) {
      // At higher security levels OpenSSL itself may rule out the old protocol versions. The
      // handshake would then fail on the server's side and say nothing about what the client
      // accepts.
      SSL_CTX_set_security_level(ssl_.native_handle(), 0);
      // Zero means the lowest version the library supports, so the range runs from there up to
      // maxTlsVersion.
      SSL_CTX_set_min_proto_version(ssl_.native_handle(), 0);
      SSL_CTX_set_max_proto_version(ssl_.native_handle(), maxTlsVersion);
      SSL_CTX_set_cipher_list(ssl_.native_handle(), "DEFAULT:@SECLEVEL=0");
    }
    tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), port);
    acceptor_.open(endpoint.protocol());
    // A successor may bind a port whose former connections still linger in TIME_WAIT; without this
    // option the bind could fail.
    acceptor_.set_option(asio::socket_base::reuse_address(true));
    acceptor_.bind(endpoint);
    acceptor_.listen();
    port_ = acceptor_.local_endpoint().port();
    // Queued before the thread starts, because run() returns at once when there is no work.
    AcceptNext();
    io_thread_ = std::thread([this] { io_.run(); });
  }

  ~HostileServer() {
    // Closed on the io thread, since an acceptor must not be used from two threads at once. The
    // pending accept then ends with an error, which leaves run() without work.
    asio::post(io_, [this] {
      beast::error_code ignored;
      acceptor_.close(ignored);
    });
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
      // Wakes peers blocked in a read. It only shuts the sockets down, because each Peer still
      // owns and closes its own. A script that waits on something other than the socket has to end
      // by itself.
      for (int fd : handles_) ::shutdown(fd, SHUT_RDWR);
    }
    // The io thread goes first: once it has ended, nothing adds to peers_ and the loop below can
    // walk it without the lock. The lock must be free by then, as each peer takes it on its way
    // out.
    io_thread_.join();
    for (std::thread& thread : peers_) thread.join();
  }

  unsigned short Port() const { return port_; }
  int Connections() const { return connections_; }

 private:
  void AcceptNext() {
    acceptor_.async_accept([this](beast::error_code error, tcp::socket socket) {
      if (error) return;
      // Counted before the TLS handshake, so connections that fail there count too. The first
      // connection is number 1.
      int connection = ++connections_;
      std::lock_guard<std::mutex> lock(mutex_);
      // A connection accepted while the server is going down is dropped: its socket closes with
      // this handler and no thread is started that the destructor might miss.
      if (stopping_) return;
      const int fd = socket.native_handle();
      handles_.push_back(fd);
      // A thread for each connection lets a script block in reads or sleeps while further
      // connections are still accepted.
      peers_.emplace_back([this, connection, fd, s = std::make_shared<tcp::socket>(std::move(socket))]() mutable {
        Peer peer(std::move(*s), ssl_);
        if (peer.Accept()) script_(peer, connection);
        // Forgotten before the socket closes, so the number is never shut
        // down once the process has given it to another socket.
        std::lock_guard<std::mutex> forget(mutex_);
        handles_.erase(std::remove(handles_.begin(), handles_.end(), fd), handles_.end());
      });
      // Called with mutex_ held, which cannot deadlock: async_accept does not run its handler from
      // inside the call.
      AcceptNext();
    });
  }

  // Declared before the acceptor, and so destroyed after it, since the acceptor uses this context.
  asio::io_context io_;
  asio::ssl::context ssl_;
  tcp::acceptor acceptor_;
  Script script_;
  unsigned short port_ = 0;
  std::atomic<int> connections_{0};
  // Guards stopping_, handles_ and the growth of peers_, which the io thread, the peer threads and
  // the destructor share.
  std::mutex mutex_;
  bool stopping_ = false;
  std::vector<int> handles_;
  std::vector<std::thread> peers_;
  std::thread io_thread_;
};

struct LoginReport {
  int code;
  std::string data;
};

// Carries login reports from the library's callback to the test, in order. Take waits up to its
// limit for one; a limit of 0 ms only looks at what has already come.
class Reports {
 public:
  void Put(LoginReport report) {
    std::lock_guard<std::mutex> lock(mutex_);
    items_.push_back(std::move(report));
    ready_.notify_all();
  }
  std::optional<LoginReport> Take(std::chrono::milliseconds limit = 10000ms) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!ready_.wait_for(lock, limit, [&] { return !items_.empty(); })) return std::nullopt;
    LoginReport report = items_.front();
    items_.pop_front();
    return report;
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<LoginReport> items_;
};

Reports& LoginReports() {
  // One queue for the process, because OnLoginEx is registered without user data. It outlives each
  // test, so SetUp has to empty it.
  static Reports reports;
  return reports;
}

void OnLoginEx(int code, const void* data, int length, void*) {
  // Left out of the queue, where it would be taken for the next login report a test waits for.
  if (code == WIROX_LOGIN_SERVER_STATUS) return;
  // Null data is stored as an empty string, whatever length came with it.
  LoginReports().Put({code, std::string(static_cast<const char*>(data), data != nullptr ? length : 0)});
}

// Computed with the library's own PinStore, so the result can be compared directly with the pin
// file and with the data of a refused login.
std::string FingerprintOf(const fs::path& certDir) {
  std::string key, cert, error;
  qorvisim::Certificate::Ensure(certDir.string(), &key, &cert, &error);
  FILE* file = std::fopen(cert.c_str(), "r");
  X509* x509 = PEM_read_X509(file, nullptr, nullptr, nullptr);
  std::fclose(file);
  std::string fingerprint = wiroxwire::PinStore::Fingerprint(x509);
  X509_free(x509);
  return fingerprint;
}

class HostileServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name keep parallel runs and other tests out of this folder, and so away
    // from its pins and certificates.
    dir_ = fs::temp_directory_path() / ("wirox-hostile-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    wiroxhook::SetPinFile((dir_ / "pins").string());
    // Far below the 2000 that TearDown puts back, so the tests that need several reconnections
    // stay short.
    wiroxhook::SetReconnectDelay(20);
    // Long enough for a login under the sanitizers, short against the 15 s a
    // slow server is given in use.
    wiroxhook::SetLoginTimeout(2000);
    WIROX_RegLoginMsgEx(nullptr, OnLoginEx);
    while (LoginReports().Take(0ms)) {
    }
  }

  void TearDown() override {
    // The servers are locals of the test body and already gone here, so the client may be in the
    // middle of reconnecting when it is logged out.
    WIROX_LogoutDirSvr();
    WIROX_RegLoginMsgEx(nullptr, nullptr);
    wiroxhook::SetReconnectDelay(2000);
    wiroxhook::SetLoginTimeout(15000);
    fs::remove_all(dir_);
  }

  int Login(unsigned short port) {
    // WIROX_OK only means that the login was started; its outcome comes through OnLoginEx.
    EXPECT_EQ(WIROX_LoginDirSvr("127.0.0.1", port, "", kUser, kPassword, 1), WIROX_OK);
    auto report = LoginReports().Take();
    // -100 stands for no report within the 10 s of Take. Further reports stay queued for the test
    // to check.
    return report ? report->code : -100;
  }

  // Returns an empty string when there is no pin file.
  std::string PinnedLine() {
    std::ifstream in(dir_ / "pins");
    std::string line;
    std::getline(in, line);
    return line;
  }

  fs::path dir_;
};

// A server that, after a lost connection, is too slow to answer the login
// for a while (the login time-out passes several times) and then answers.
TEST_F(HostileServerTest, ASlowServerAfterALostConnectionIsTriedAgainUntilItAnswers) {
  // Declared before the server, whose destructor joins the threads that read it.
  std::atomic<bool> slow{false};
  HostileServer server(dir_ / "cert", 0, [&](Peer& peer, int) {
    // TLS and the WebSocket upgrade have succeeded by now, so it is the login that goes
    // unanswered, not the connect.
    if (slow) return peer.Drain();
    if (peer.LogIn()) peer.Drain();
  });
  ASSERT_EQ(Login(server.Port()), WIROX_LOGIN_SUCCESS);
  // Set before the connection is dropped, or the first reconnection might still be answered.
  slow = true;
  ASSERT_TRUE(wiroxhook::DropConnection());
  EXPECT_EQ(LoginReports().Take()->code, WIROX_LOGIN_CONNECTING);
  // Stands for a server busy for 20 s against a 15 s login time-out: the
  // login times out on two reconnections before the server answers.
  auto limit = std::chrono::steady_clock::now() + 60s;
  while (server.Connections() < 4 && std::chrono::steady_clock::now() < limit) std::this_thread::sleep_for(20ms);
  // Connection 1 is the login that worked, 2 and 3 time out after about 2 s each, and the fourth
  // shows that the client is still trying.
  EXPECT_GE(server.Connections(), 4);
  EXPECT_FALSE(LoginReports().Take(0ms)) << "the client gave up on a slow server";
  slow = false;
  // An attempt that met the slow server may first have to run out its 2 s; the 10 s of Take leave
  // room for that and for the next one.
  auto back = LoginReports().Take();
  ASSERT_TRUE(back);
  EXPECT_EQ(back->code, WIROX_LOGIN_SUCCESS);
}

// The bytes of a message the lost connection broke off must not be taken
// for the start of the next connection's first message.
TEST_F(HostileServerTest, AMessageBrokenOffByALostConnectionLeavesTheNextLoginAlone) {
  HostileServer server(dir_ / "cert", 0, [&](Peer& peer, int connection) {
    if (!peer.LogIn()) return;
    if (connection > 1) return peer.Drain();
    peer.SendFragment("{\"type\":\"reply\",\"id\":1,\"result\":0}\n{\"result\":0,\"data\":");
    // Gives the client time to take in the fragment before the connection breaks.
    std::this_thread::sleep_for(100ms);
    ::shutdown(peer.NativeHandle(), SHUT_RDWR);
  });
  ASSERT_EQ(Login(server.Port()), WIROX_LOGIN_SUCCESS);
  EXPECT_EQ(LoginReports().Take()->code, WIROX_LOGIN_CONNECTING);
  auto back = LoginReports().Take();
  ASSERT_TRUE(back);
  EXPECT_EQ(back->code, WIROX_LOGIN_SUCCESS);
  // Exactly two: the first reconnection already logged in, undisturbed by the leftover bytes.
  EXPECT_EQ(server.Connections(), 2);
}

// A refusal the client closes on keeps its code; any other comes as a server
// error, which the client closes on too.
TEST_F(HostileServerTest, ARefusedReloginEndsTheSessionOnceWithACodeTheClientClosesOn) {
  const struct {
    int refusal;
    int reported;
  } cases[] = {{WIROX_LOGIN_USER_ERROR, WIROX_LOGIN_SERVER_ERROR},     {WIROX_LOGIN_PASSWORD_ERROR, WIROX_LOGIN_SERVER_ERROR},
               {WIROX_LOGIN_NET_13, WIROX_LOGIN_SERVER_ERROR},         {WIROX_LOGIN_NET_14, WIROX_LOGIN_SERVER_ERROR},
               {WIROX_LOGIN_CLIENT_TOO_OLD, WIROX_LOGIN_SERVER_ERROR}, {WIROX_LOGIN_DISABLED, WIROX_LOGIN_DISABLED},
               {WIROX_LOGIN_USER_UNKNOWN, WIROX_LOGIN_USER_UNKNOWN}};
  for (const auto& c : cases) {
    const int refusal = c.refusal;
    SCOPED_TRACE(refusal);
    HostileServer server(dir_ / "cert", 0, [&](Peer& peer, int connection) {
      if (connection == 1) {
        // The first connection logs in as usual; every later one runs the full exchange and is
        // then answered with the refusal under test.
        if (peer.LogIn()) peer.Drain();
        return;
      }
      peer.LogIn(nullptr, [&](WireHeader& answer, const std::string&) { answer.Set("code", refusal); });
      peer.Drain();
    });
    ASSERT_EQ(Login(server.Port()), WIROX_LOGIN_SUCCESS);
    ASSERT_TRUE(wiroxhook::DropConnection());
    EXPECT_EQ(LoginReports().Take()->code, WIROX_LOGIN_CONNECTING);
    EXPECT_EQ(LoginReports().Take()->code, c.reported);
    // Ten times the reconnect delay set in SetUp, so another attempt would have shown up by now.
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(server.Connections(), 2) << "tried again after a refusal";
    EXPECT_FALSE(LoginReports().Take(0ms));
    WIROX_LogoutDirSvr();
  }
}

// Another certificate on the server's port is refused each time it answers
// and reported once; the session logs in again when the pinned one returns.
TEST_F(HostileServerTest, ACertificateChangedAfterAReconnectIsRefusedUntilThePinnedServerReturns) {
  auto honest = [](Peer& peer, int) {
    if (peer.LogIn()) peer.Drain();
  };
  auto first = std::make_unique<HostileServer>(dir_ / "first", 0, honest);
  unsigned short port = first->Port();
  ASSERT_EQ(Login(port), WIROX_LOGIN_SUCCESS);
  // Ends the connection and frees the port. Until the next server listens, attempts simply fail to
  // connect, and the test expects no report for them.
  first.reset();
  EXPECT_EQ(LoginReports().Take()->code, WIROX_LOGIN_CONNECTING);
  auto foreign = std::make_unique<HostileServer>(dir_ / "second", port, honest);
  auto refused = LoginReports().Take();
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->code, WIROX_LOGIN_NET_FAILED);
  // The report carries the fingerprint of the certificate that was offered, not of the pinned one.
  EXPECT_EQ(refused->data, FingerprintOf(dir_ / "second"));
  const auto limit = std::chrono::steady_clock::now() + 5s;
  while (foreign->Connections() < 3 && std::chrono::steady_clock::now() < limit) std::this_thread::sleep_for(20ms);
  EXPECT_GE(foreign->Connections(), 3) << "the refused server was not tried again";
  EXPECT_FALSE(LoginReports().Take(0ms)) << "a refusal is reported once";
  foreign.reset();
  // The same folder and port as the first server, so the certificate matches the pin again.
  HostileServer pinned(dir_ / "first", port, honest);
  auto back = LoginReports().Take();
  ASSERT_TRUE(back);
  EXPECT_EQ(back->code, WIROX_LOGIN_SUCCESS);
}

// Each impostor gets past TLS and fails later. A genuine server with another certificate then
// takes over the port: had the impostor been pinned, its login would be refused.
TEST_F(HostileServerTest, OnlyAServerThatProvedItKnowsTheAccountIsPinned) {
  struct Impostor {
    const char* name;
    HostileServer::Script script;
    int code;
  } impostors[] = {
      {"fails the proof",
       [](Peer& peer, int) {
         peer.LogIn(nullptr, [](WireHeader& answer, const std::string&) {
           // Claims success with a well-formed server signature, 32 bytes as SHA-256 gives, but of
           // the wrong value. Only checking it against the password can tell.
           answer.Set("code", 0).Set("data", "v=" + ScramSha256::Base64Encode(std::string(32, 'x')));
         });
         peer.Drain();
       },
       WIROX_LOGIN_SERVER_ERROR},
      {"speaks another protocol",
       [](Peer& peer, int) {
         peer.ReadUntil("hello");
         peer.Send(WireHeader("hello").Set("version", 99));
         peer.Drain();
       },
       WIROX_LOGIN_PROTOCOL},
  };
  for (const Impostor& impostor : impostors) {
    SCOPED_TRACE(impostor.name);
    unsigned short port = 0;
    {
      // The inner scope ends this server before the genuine one binds the same port.
      HostileServer server(dir_ / "impostor", 0, impostor.script);
      port = server.Port();
      EXPECT_EQ(Login(port), impostor.code);
      WIROX_LogoutDirSvr();
    }
    EXPECT_FALSE(fs::exists(dir_ / "pins"));
    HostileServer genuine(dir_ / "genuine", port, [](Peer& peer, int) {
      if (peer.LogIn()) peer.Drain();
    });
    EXPECT_EQ(Login(port), WIROX_LOGIN_SUCCESS);
    EXPECT_EQ(PinnedLine(), "127.0.0.1:" + std::to_string(port) + " " + FingerprintOf(dir_ / "genuine"));
    WIROX_LogoutDirSvr();
    // The next impostor has to start without a pin file, or the check that none exists would fail.
    fs::remove(dir_ / "pins");
  }
}

// Codes that do not end a login must not reach the caller as its answer. A server status passed on
// as it came would be dropped by OnLoginEx, and Login would return -100.
TEST_F(HostileServerTest, EveryLoginAnswerEndsInACodeTheLoginWindowActsOn) {
  struct Case {
    const char* name;
    const char* message;  // "login-result" or "error"
    int sent;
    int reported;
  } cases[] = {
      {"result connecting", "login-result", WIROX_LOGIN_CONNECTING, WIROX_LOGIN_SERVER_ERROR},
      {"result server status", "login-result", WIROX_LOGIN_SERVER_STATUS, WIROX_LOGIN_SERVER_ERROR},
      {"result out of range", "login-result", 99, WIROX_LOGIN_SERVER_ERROR},
      {"result negative", "login-result", -3, WIROX_LOGIN_SERVER_ERROR},
      {"result disabled", "login-result", WIROX_LOGIN_DISABLED, WIROX_LOGIN_DISABLED},
      {"error connecting", "error", WIROX_LOGIN_CONNECTING, WIROX_LOGIN_SERVER_ERROR},
      {"error server status", "error", WIROX_LOGIN_SERVER_STATUS, WIROX_LOGIN_SERVER_ERROR},
      {"error too old", "error", WIROX_LOGIN_CLIENT_TOO_OLD, WIROX_LOGIN_CLIENT_TOO_OLD},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HostileServer server(dir_ / "cert", 0, [&](Peer& peer, int) {
      if (std::string(c.message) == "error") {
        // The error comes in place of the server's hello, before SCRAM starts.
        peer.ReadUntil("hello");
        peer.Send(WireHeader("error").Set("code", c.sent).Set("message", "busy"));
      } else {
        peer.LogIn(nullptr, [&](WireHeader& answer, const std::string&) { answer.Set("code", c.sent); });
      }
      peer.Drain();
    });
    EXPECT_EQ(Login(server.Port()), c.reported);
    EXPECT_FALSE(LoginReports().Take(100ms));
    WIROX_LogoutDirSvr();
  }
}

TEST_F(HostileServerTest, AChallengeWithTooFewIterationsIsRefused) {
  std::atomic<bool> finished{false};
  HostileServer server(dir_ / "cert", 0, [&](Peer& peer, int) {
    // Cuts the challenge at its last ",i=" and asks for one round: "r=N,s=S,i=4096" would become
    // "r=N,s=S,i=1". The client has to leave without sending login-finish, which lets LogIn
    // return.
    peer.LogIn([](std::string challenge) { return challenge.substr(0, challenge.rfind(",i=")) + ",i=1"; });
    finished = true;
  });
  EXPECT_EQ(Login(server.Port()), WIROX_LOGIN_PROTOCOL);
  WIROX_LogoutDirSvr();
  while (!finished) std::this_thread::sleep_for(10ms);
  EXPECT_FALSE(fs::exists(dir_ / "pins"));
}

void OnPasswordReply(void* message, void* user) {
  // The type is read before the message is released, since the message must not be used
  // afterwards.
  static_cast<std::atomic<int>*>(user)->store(WIROX_MCMsgGetType(message));
  WIROX_MCReleaseMsg(message);
}

// The proof of the old password is as cheap to crack as the rounds the server
// asks for: the same floor as at login.
TEST_F(HostileServerTest, APasswordChangeChallengeWithTooFewIterationsIsRefused) {
  std::atomic<bool> proofSent{false};
  HostileServer server(dir_ / "cert", 0, [&](Peer& peer, int) {
    if (!peer.LogIn()) return;
    auto challenge = peer.ReadUntil("mc");
    if (!challenge) return;
    // Carries the id of the request it answers, and asks for a single round. A client that
    // accepted it would go on to send "change-pwd".
    peer.Send(WireHeader("reply").Set("id", WireFrame::Int(challenge->header, "id")).Set("result", 0)
                  .Set("op", "pwd-challenge").Set("nonce", "bm9uY2U=").Set("salt", "c2FsdA==").Set("iterations", 1));
    while (auto message = peer.Read()) {
      if (message->type == "mc" && WireFrame::String(message->header, "op") == "change-pwd") proofSent = true;
    }
  });
  ASSERT_EQ(Login(server.Port()), WIROX_LOGIN_SUCCESS);
  std::atomic<int> reply{0};
  void* request = nullptr;
  ASSERT_EQ(WIROX_MCChangeUsrPwd(kPassword, "Loud-River-17", &reply, OnPasswordReply, &request), WIROX_OK);
  // Waits up to 5 s; 0 means that the callback has not come yet.
  for (int i = 0; i < 500 && reply == 0; ++i) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(reply, WIROX_MC_REPLY_FAILED);
  WIROX_MCReleaseHandle(request);
  WIROX_LogoutDirSvr();
  EXPECT_FALSE(proofSent);
}

TEST_F(HostileServerTest, AServerOfferingOnlyOldTlsIsRefused) {
  // Were the client to accept the old version, this script would log it in and the test would see
  // a success.
  HostileServer server(dir_ / "cert", 0, [](Peer& peer, int) {
    if (peer.LogIn()) peer.Drain();
  }, TLS1_1_VERSION);
  EXPECT_EQ(Login(server.Port()), WIROX_LOGIN_NET_FAILED);
}

// A server that takes the connection but never answers the TLS handshake is
// given up as unreachable after the connect time-out, well before the login
// time-out would end the attempt.
TEST_F(HostileServerTest, AServerStalledInTheTlsHandshakeIsGivenUpAsUnreachable) {
  // Raised from the 2 s of SetUp, so that the connect time-out is the one to strike first.
  wiroxhook::SetLoginTimeout(15000);
  asio::io_context io;
  // Never accepts: the listen backlog completes the client's connect.
  tcp::acceptor silent(io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Login(silent.local_endpoint().port()), WIROX_LOGIN_NET_FAILED);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
}

// Keeps just the type, in the atomic registered as user data; 0 there means no callback yet.
void OnUserTrans(int type, const char*, int, void* user) { static_cast<std::atomic<int>*>(user)->store(type); }

TEST_F(HostileServerTest, AUserTransparentStartDoesNotWaitLongForAStalledServer) {
  std::mutex mutex;
  std::condition_variable seen;
  int pending = 0;
  std::atomic<bool> answer{false};
  HostileServer server(dir_ / "cert", 0, [&](Peer& peer, int) {
    if (!peer.LogIn()) return;
    auto request = peer.ReadUntil("user-trans");
    if (!request) return;
    {
      std::lock_guard<std::mutex> lock(mutex);
      // The id goes to the waiting test under the lock, and comes back in the answer so that the
      // client can match it to its start.
      pending = static_cast<int>(WireFrame::Int(request->header, "id"));
      seen.notify_all();
    }
    while (!answer) std::this_thread::sleep_for(5ms);
    peer.Send(WireHeader("accepted").Set("id", pending).Set("result", 5));
    peer.Drain();
  });
  ASSERT_EQ(Login(server.Port()), WIROX_LOGIN_SUCCESS);
  std::atomic<int> reported{0};
  void* handle = nullptr;
  WIROX_OpenUserTransparent(&handle);
  WIROX_RegUserTransparentCB(handle, &reported, OnUserTrans);
  const char request[] = "<Request/>";
  // sizeof counts the terminating zero as well: 11 bytes for the 10 characters.
  WIROX_SetUserTransData(handle, request, sizeof(request));
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(WIROX_StartUserTransparent(handle), WIROX_OK);  // in flight
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
  {
    std::unique_lock<std::mutex> lock(mutex);
    // Makes sure the request has reached the server before the answer is released. The predicate
    // also covers a notification that came before the wait.
    seen.wait_for(lock, 5s, [&] { return pending != 0; });
  }
  answer = true;  // the late refusal reaches the channel
  for (int i = 0; i < 500 && reported == 0; ++i) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(reported, WIROX_USERTRANS_FAILED);
  // Closed while `reported` still exists, as the callback writes to it.
  WIROX_CloseUserTransparent(handle);
}

void OnStatusRecord(int type, const void*, void* user) { static_cast<Inbox<int>*>(user)->Put(type); }

// "result" may come after "data": no record is handed out before the whole
// reply is read and found OK.
TEST_F(HostileServerTest, AStatusReplyHandsOutItsRecordsOnlyOnceReadWholeAndOk) {
  const std::string element = R"({"devIDNO":"10001","state":{"speed":1}})";
  // The reply's header says 0 in every case, so the body decides. Two elements and a result of 0
  // give two records and a finish; a result of 5, or a body that breaks off after its good result,
  // gives no record and a failure.
  const struct Case {
    const char* name;
    std::string body;
    int records;
    int end;
  } cases[] = {
      {"result after data", R"({"data":[)" + element + "," + element + R"(],"result":0})", 2, WIROX_DOWN_FINISHED},
      {"a failed result after data", R"({"data":[)" + element + R"(],"result":5})", 0, WIROX_DOWN_FAILED},
      {"cut off", R"({"result":0,"data":[)" + element + ",", 0, WIROX_DOWN_FAILED},
  };
  HostileServer server(dir_ / "cert", 0, [&](Peer& peer, int) {
    if (!peer.LogIn()) return;
    // One connection serves all the cases, so this loop and the one in the test must go through
    // them in the same order, one "down" request for each.
    for (const Case& c : cases) {
      auto request = peer.ReadUntil("down");
      if (!request) return;
      peer.Send(WireHeader("reply").Set("id", WireFrame::Int(request->header, "id")).Set("result", 0), c.body);
    }
    peer.Drain();
  });
  ASSERT_EQ(Login(server.Port()), WIROX_LOGIN_SUCCESS);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Inbox<int> types;
    void* handle = nullptr;
    ASSERT_EQ(WIROX_DEVOpenDevStatusDown(&handle), WIROX_OK);
    WIROX_DEVRegDevStatusCB(handle, &types, OnStatusRecord);
    ASSERT_EQ(WIROX_DEVStartDevStatusDown(handle), WIROX_OK);
    int records = 0;
    // Outlives the loop below, which ends at the first type that is not data: it then holds the
    // closing code, or nothing if no further callback came.
    std::optional<int> type;
    while ((type = types.Take()) && *type == WIROX_DOWN_DATA) ++records;
    EXPECT_EQ(records, c.records);
    EXPECT_EQ(type, std::optional<int>(c.end));
    // Closed before `types` goes out of scope, because the callback puts into it.
    WIROX_DEVCloseDevStatusDown(handle);
  }
}

}  // namespace
