#include "SimConnection.h"

#include <algorithm>
#include <cstring>
#include <iostream>

#include "SimFamily.h"
#include "DevStatusReply.h"
#include "DeviceList.h"
#include "MediaPasses.h"
#include "SimUploadStream.h"
#include "UpgradeSite.h"
#include "WireFrame.h"
#include "WireHeader.h"

namespace qorvisim {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using wiroxwire::DeviceList;
using wiroxwire::WireFrame;
using wiroxwire::WireHeader;

namespace {

// A watch or status list of a large fleet crosses in one message (64 bytes an IDNO at most).
constexpr size_t kMaxClientMessage = 64u * 1024 * 1024;
constexpr size_t kReadPiece = 256u * 1024;
constexpr int kLoginUserError = 3;

constexpr int kLoginPasswordError = 4;
constexpr int kMaxFailedLoginSteps = 8;
constexpr int kLoginProtocol = 11;

constexpr char kTlsHandshakeRecord = 0x16;

bool IsAlarmHandleTarget(std::string_view target) {
  return target.rfind("/clients/alarmHandle.do?", 0) == 0 ||
         target.rfind("/FileUploadAction_updateAndGetAlarm.action?", 0) == 0;
}

// The answer to a control command whose password is wrong.
constexpr int kControlWrongPassword = 2;

// The value of the body line "name=value"; empty when there is none.
std::string BodyField(std::string_view body, std::string_view name) {
  for (size_t start = 0; start < body.size();) {
    size_t end = body.find('\n', start);
    if (end == std::string_view::npos) end = body.size();
    std::string_view line = body.substr(start, end - start);
    if (line.size() > name.size() && line.substr(0, name.size()) == name && line[name.size()] == '=') {
      return std::string(line.substr(name.size() + 1));
    }
    start = end + 1;
  }
  return std::string();
}

bool SameBytes(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  unsigned char differ = 0;
  for (size_t i = 0; i < a.size(); ++i) differ |= static_cast<unsigned char>(a[i] ^ b[i]);
  return differ == 0;
}

void Warn(const std::string& line) { std::cerr << "qorvi-sim: " << line << std::endl; }

}  // namespace

SimConnection::SimConnection(asio::ip::tcp::socket socket, asio::ssl::context& ssl, SimHost& host,
                             asio::io_context& io)
    : io_(io), host_(host), tls_(std::make_unique<TlsStream>(std::move(socket), ssl)),
      damage_(host.Settings().damage), families_(MakeSimFamilies(*this)) {}

SimConnection::~SimConnection() = default;

void SimConnection::Run() {
  auto self = shared_from_this();
  // Still running for a plain answer; the upgrade and the upload stream end it.
  requestTimer_ = std::make_unique<asio::steady_timer>(io_, std::chrono::seconds(15));
  requestTimer_->async_wait([weak = weak_from_this()](beast::error_code error) {
    auto self = weak.lock();
    if (error || !self || !self->tls_) return;
    beast::error_code ignored;
    beast::get_lowest_layer(*self->tls_).close(ignored);
  });
  // A TLS connection opens with a handshake record; anything else is a plain
  // HTTP request for the web endpoints that may be served without TLS.
  beast::get_lowest_layer(*tls_).async_receive(
      asio::buffer(firstByte_), asio::socket_base::message_peek, [self](beast::error_code error, size_t read) {
        if (error || read == 0) return;
        if (self->firstByte_[0] != kTlsHandshakeRecord) return self->ReadPlainHttp();
        self->tls_->async_handshake(asio::ssl::stream_base::server, [self](beast::error_code error) {
          if (error) return;
          http::async_read(*self->tls_, self->buffer_, self->request_, [self](beast::error_code error, size_t) {
            if (error) return;
            self->OnHttp();
          });
        });
      });
}

void SimConnection::ReadPlainHttp() {
  plain_ = true;
  auto self = shared_from_this();
  http::async_read(beast::get_lowest_layer(*tls_), buffer_, request_, [self](beast::error_code error, size_t) {
    if (error) return;
    self->OnPlainHttp();
  });
}

// Without TLS only the alarm confirmation and the health check answer.
void SimConnection::OnPlainHttp() {
  std::string_view target(request_.target().data(), request_.target().size());
  const bool get = request_.method() == http::verb::get;
  if (get && IsAlarmHandleTarget(target)) {
    return Respond(http::status::ok, "application/json", host_.AlarmHandleAnswer(target));
  }
  const bool health = get && target == "/health";
  Respond(health ? http::status::ok : http::status::not_found, "text/plain; charset=utf-8",
          health ? "ok\n" : "not found\n");
}

void SimConnection::OnHttp() {
  if (websocket::is_upgrade(request_) && request_.target() == "/session") {
    requestTimer_->cancel();
    ws_ = std::make_unique<WsStream>(std::move(*tls_));
    tls_.reset();
    ws_->read_message_max(kMaxClientMessage);
    ws_->binary(true);
    // One frame per message: split into the stream's default 4 KiB frames, a
    // device list of tens of megabytes costs a TLS record and a write per frame.
    ws_->auto_fragment(false);
    ws_->set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
    auto self = shared_from_this();
    ws_->async_accept(request_, [self](beast::error_code error) {
      if (error) return;
      self->open_ = true;
      self->ReadMessage();
    });
    return;
  }
  std::string_view target(request_.target().data(), request_.target().size());
  if (request_.method() == http::verb::post && target.rfind("/upload/", 0) == 0) {
    return OnUploadStream(target.substr(8));
  }
  // Plain GETs: the file endpoints come with the features that use them.
  bool get = request_.method() == http::verb::get;
  if (get && target.rfind("/geocode?", 0) == 0) return OnGeocode(target.substr(9));
  if (get && IsAlarmHandleTarget(target)) {
    return Respond(http::status::ok, "application/json", host_.AlarmHandleAnswer(target));
  }
  std::string picture;
  if (get && target.rfind("/alarmpic/", 0) == 0 && host_.AlarmPicture(target, &picture)) {
    return Respond(http::status::ok, "image/jpeg", std::move(picture));
  }
  UpgradeSiteFile upgradeFile;
  if (get && FindUpgradeSiteFile(target, host_.Settings().clientVersion, &upgradeFile)) {
    return Respond(http::status::ok, upgradeFile.contentType, std::move(upgradeFile.body));
  }
  bool health = get && target == "/health";
  Respond(health ? http::status::ok : http::status::not_found, "text/plain; charset=utf-8",
          health ? "ok\n" : "not found\n");
}

// The connection becomes the upload's data stream: the request's ticket,
// handed out on a session, names the upload, once.
void SimConnection::OnUploadStream(std::string_view ticket) {
  std::weak_ptr<UploadWriter> writer = host_.TakeUploadTicket(std::string(ticket));
  if (writer.expired()) return Respond(http::status::not_found, "text/plain; charset=utf-8", "no such upload\n");
  requestTimer_->cancel();
  const auto early = buffer_.data();
  std::string bytes(static_cast<const char*>(early.data()), early.size());
  buffer_.consume(buffer_.size());
  std::make_shared<SimUploadStream>(std::move(tls_), std::move(bytes), std::move(writer),
                                    host_.Settings().uploadCorruptChunk)
      ->Run();
}

void SimConnection::OnGeocode(std::string_view query) {
  SimSettings settings = host_.Settings();
  std::string json;
  if (settings.geocodeResult != 0) {
    json = "{\"result\":" + std::to_string(settings.geocodeResult) + "}";
  } else if (!host_.GeocodeAnswer(query, &json)) {
    return Respond(http::status::bad_request, "text/plain; charset=utf-8", "bad query\n");
  }
  if (settings.geocodeDelayMs <= 0) return Respond(http::status::ok, "application/json", std::move(json));
  answerTimer_ = std::make_unique<asio::steady_timer>(io_, std::chrono::milliseconds(settings.geocodeDelayMs));
  auto self = shared_from_this();
  answerTimer_->async_wait([self, json = std::move(json)](beast::error_code error) mutable {
    if (!error && self->tls_) self->Respond(http::status::ok, "application/json", std::move(json));
  });
}

void SimConnection::Respond(http::status status, const char* type, std::string body) {
  if (damage_) damage_->Damage(WireDamage::kWeb, body);
  auto response = std::make_shared<http::response<http::string_body>>();
  response->result(status);
  response->set(http::field::content_type, type);
  response->body() = std::move(body);
  response->keep_alive(false);
  response->prepare_payload();
  auto self = shared_from_this();
  auto shutdown = [self, response](beast::error_code, size_t) {
    beast::error_code ignored;
    beast::get_lowest_layer(*self->tls_).shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
  };
  if (plain_) return http::async_write(beast::get_lowest_layer(*tls_), *response, shutdown);
  http::async_write(*tls_, *response, shutdown);
}

void SimConnection::Close() {
  if (closed_) return;
  closed_ = true;
  open_ = false;
  if (MediaPasses* passes = host_.Passes()) passes->Revoke(mediaToken_);
  for (auto& family : families_) family->OnClose();
  if (endTimer_) endTimer_->cancel();
  if (dropTimer_) dropTimer_->cancel();
  if (answerTimer_) answerTimer_->cancel();
  if (refusalTimer_) refusalTimer_->cancel();
  if (requestTimer_) requestTimer_->cancel();
  beast::error_code ignored;
  if (ws_) {
    beast::get_lowest_layer(*ws_).shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
    beast::get_lowest_layer(*ws_).close(ignored);
  } else if (tls_) {
    beast::get_lowest_layer(*tls_).close(ignored);
  }
}

void SimConnection::EndSession(int code) {
  if (user_ == nullptr || !open_) return;
  closeAfterWrite_ = true;
  Send(WireHeader("session-end").Set("code", code).Value());
}

bool SimConnection::Watches(const std::string& idno, int company) const {
  return open_ && user_ != nullptr && (user_->company == 0 || user_->company == company) &&
         (watchAll_ || watched_.count(idno) > 0);
}

// Reads a message in pieces as large as the rest of its frame: the stream's
// whole-message read asks for 1.5 KiB per step, so an upload's 512 KiB chunk
// took hundreds of steps.
void SimConnection::ReadMessage() {
  auto self = shared_from_this();
  ws_->async_read_some(buffer_.prepare(ws_->read_size_hint(kReadPiece)), [self](beast::error_code error, size_t bytes) {
    if (error) {
      if (error == websocket::error::message_too_big) Warn("closed a connection: message too big");
      self->Close();
      return;
    }
    self->buffer_.commit(bytes);
    if (self->ws_->is_message_done()) {
      const auto data = self->buffer_.data();
      self->OnFrame(std::string_view(static_cast<const char*>(data.data()), data.size()));
      self->buffer_.consume(self->buffer_.size());
    }
    if (self->open_) self->ReadMessage();
  });
}

void SimConnection::SendFrame(std::string frame, std::shared_ptr<const std::string> body) {
  Enqueue({std::move(frame), std::move(body), nullptr, false});
}

void SimConnection::Enqueue(Outgoing message) {
  if (!open_) return;
  message.whole = sendingLoginResult_;
  if (!pushes_.Empty()) outbox_.push_back({pushes_.Take(), nullptr, nullptr, false});
  outbox_.push_back(std::move(message));
  if (!writing_) WriteNext();
}

bool SimConnection::SendPush(std::string_view push, std::string_view idno, std::string_view text) {
  if (!open_) return false;
  pushes_.Add(push, idno, text);
  if (pushes_.Full()) outbox_.push_back({pushes_.Take(), nullptr, nullptr, false});
  if (!writing_) WriteNext();
  return true;
}

void SimConnection::WriteNext() {
  if (outbox_.empty() && !pushes_.Empty()) outbox_.push_back({pushes_.Take(), nullptr, nullptr, false});
  if (outbox_.empty() || !open_) {
    writing_ = false;
    if (closeAfterWrite_) Close();
    return;
  }
  writing_ = true;
  auto self = shared_from_this();
  Outgoing& next = outbox_.front();
  if (user_ != nullptr && !next.whole) Damage(next);
  std::vector<asio::const_buffer> message{asio::buffer(next.frame)};
  if (next.body) message.push_back(asio::buffer(*next.body));
  if (next.list) {
    for (const std::string_view piece : next.list->Pieces()) message.push_back(asio::buffer(piece));
  }
  ws_->async_write(message, [self](beast::error_code error, size_t) {
    if (error) return self->Close();
    self->outbox_.pop_front();
    self->WriteNext();
    self->WakeWriteWaiters();
  });
}

// A message picked for damage is written as one piece, damaged.
void SimConnection::Damage(Outgoing& message) {
  if (!damage_ || !damage_->Any(WireDamage::kSession)) return;
  const WireDamage::Kind kind = damage_->Next(WireDamage::kSession);
  if (kind == WireDamage::kWhole) return;
  if (message.body) message.frame += *message.body;
  if (message.list) {
    for (const std::string_view piece : message.list->Pieces()) message.frame.append(piece);
  }
  message.body = nullptr;
  message.list = nullptr;
  damage_->Apply(kind, message.frame);
}

void SimConnection::WhenWritten(size_t frames, std::function<void()> next) {
  if (outbox_.size() < frames) return next();
  writeWaiters_.emplace_back(frames, std::move(next));
}

void SimConnection::WakeWriteWaiters() {
  std::vector<std::function<void()>> ready;
  for (auto it = writeWaiters_.begin(); it != writeWaiters_.end();) {
    if (outbox_.size() < it->first) {
      ready.push_back(std::move(it->second));
      it = writeWaiters_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto& next : ready) next();
}

void SimConnection::Send(const rapidjson::Value& header, std::string_view body) {
  SendFrame(WireFrame::Encode(header, body));
}

void SimConnection::Send(const rapidjson::Value& header, std::shared_ptr<const std::string> body) {
  if (!body || body->empty()) return SendFrame(WireFrame::Encode(header));
  SendFrame(WireFrame::Encode(header) + '\n', std::move(body));
}

// A long list and its reply are written straight from the parts they were
// written in: no copy of tens of megabytes on the connection's thread.
void SimConnection::Send(const rapidjson::Value& header, ListText list) {
  Enqueue({WireFrame::Encode(header) + '\n', nullptr, std::make_shared<const ListText>(std::move(list)), false});
}

void SimConnection::Refuse(int code, const std::string& message) {
  Warn("refused a client: " + message);
  closeAfterWrite_ = true;
  Send(WireHeader("error").Set("code", code).Set("message", message).Value());
  if (!open_) Close();
}

void SimConnection::ArmTimers() {
  SimSettings settings = host_.Settings();
  auto self = shared_from_this();
  if (settings.sessionEndCode != 0 && settings.sessionEndAfterMs > 0) {
    int code = settings.sessionEndCode;
    endTimer_ = std::make_unique<asio::steady_timer>(io_, std::chrono::milliseconds(settings.sessionEndAfterMs));
    endTimer_->async_wait([self, code](beast::error_code error) {
      if (!error) self->EndSession(code);
    });
  }
  if (settings.dropAfterMs > 0) {
    dropTimer_ = std::make_unique<asio::steady_timer>(io_, std::chrono::milliseconds(settings.dropAfterMs));
    dropTimer_->async_wait([self](beast::error_code error) {
      if (!error) self->Close();
    });
  }
}

// ---- the dispatcher: one place per message type ----

void SimConnection::OnFrame(std::string_view frame) {
  host_.Capture(frame);
  rapidjson::Document header;
  std::string_view body;
  std::string error;
  if (!WireFrame::Decode(frame, &header, &body, &error)) {
    Send(WireHeader("error").Set("message", error).Value());
    return;
  }
  std::string_view type = WireFrame::String(header, "type");
  if (type == "hello") return OnHello(header);
  if (!hello_) return Refuse(kLoginProtocol, "the session starts with hello");
  if (type == "login-start") return OnLoginStart(header);
  if (type == "login-finish") return OnLoginFinish(header);
  if (user_ == nullptr) return Refuse(kLoginUserError, "not logged in");
  if (type == "down") return OnDown(header, body);
  if (type == "watch") return OnWatch(header, body);
  if (type == "user-trans") return OnUserTrans(header, body);
  if (type == "mc") return OnMC(header, body);
  for (auto& family : families_) {
    if (family->OnMessage(type, header, body)) return;
  }
  if (type == "cancel") return;  // of a request that has ended meanwhile
  Send(WireHeader("error").Set("message", "unknown message type").Value());
}

void SimConnection::OnHello(const rapidjson::Document& header) {
  if (WireFrame::Int(header, "version", -1) != wiroxwire::kProtocolVersion) {
    return Refuse(kLoginProtocol, "this server speaks protocol version " + std::to_string(wiroxwire::kProtocolVersion));
  }
  hello_ = true;
  Send(WireHeader("hello").Set("version", wiroxwire::kProtocolVersion).Set("server", "qorvi-sim").Value());
}

void SimConnection::OnLoginStart(const rapidjson::Document& header) {
  std::string clientFirst(WireFrame::String(header, "data"));
  // The name is looked up before the challenge so that unknown names get a
  // decoy verifier and look like wrong passwords.
  auto name = clientFirst.find(",n=");
  auto end = clientFirst.find(",r=");
  if (name == std::string::npos || end == std::string::npos || end < name) {
    return Refuse(kLoginProtocol, "malformed login start");
  }
  userName_ = clientFirst.substr(name + 3, end - name - 3);
  verifier_ = host_.VerifierFor(userName_);
  exchange_ = wiroxwire::ScramSha256::ServerFirst(clientFirst, verifier_);
  if (!exchange_) return Refuse(kLoginProtocol, "malformed login start");
  userName_ = exchange_->user;
  verifier_ = host_.VerifierFor(userName_);
  exchange_ = wiroxwire::ScramSha256::ServerFirst(clientFirst, verifier_);
  Send(WireHeader("login-challenge").Set("data", exchange_->serverFirst).Value());
}

void SimConnection::OnLoginFinish(const rapidjson::Document& header) {
  if (!exchange_) return Refuse(kLoginProtocol, "login finish without a start");
  auto serverFinal =
      wiroxwire::ScramSha256::ServerFinal(*exchange_, std::string(WireFrame::String(header, "data")), verifier_);
  exchange_.reset();
  const SimUser* user = host_.GetFleet().FindUser(userName_);
  SimSettings settings = host_.Settings();
  if (user == nullptr) return RefuseLogin(kLoginUserError);
  if (!serverFinal) return RefuseLogin(kLoginPasswordError);
  host_.ForgetFailedLogins(PeerAddress());
  if (settings.loginResult != 0) {
    Send(WireHeader("login-result").Set("code", settings.loginResult).Value());
    return;
  }
  user_ = user;
  mediaToken_ = host_.NewToken();
  if (MediaPasses* passes = host_.Passes()) passes->Grant(mediaToken_, user->company);
  WireHeader result("login-result");
  result.Set("code", 0)
      .Set("data", *serverFinal)
      .Set("userId", 1000 + static_cast<int64_t>(user - host_.GetFleet().users.data()))
      .Set("svrVersion", settings.svrVersion)
      .Set("session", mediaToken_)
      .Set("account", user->name);
  if (settings.mediaPort != 0) {
    result.Set("mediaHost", MediaHostFor(settings.mediaHost)).Set("mediaPort", settings.mediaPort);
  }
  sendingLoginResult_ = true;
  Send(result.Value());
  sendingLoginResult_ = false;
  Send(WireHeader("server-status")
           .Set("name", "qorvi-sim")
           .Set("memory1", 8192)
           .Set("memory2", 2048)
           .Set("load", 125)
           .Set("state", "R")
           .Value());
  ArmTimers();
}

// Failures from one address are answered ever later, so passwords cannot be
// tried fast.
void SimConnection::RefuseLogin(int code) {
  const int failures = std::min(host_.NoteFailedLogin(PeerAddress()), kMaxFailedLoginSteps);
  const auto delay = std::chrono::milliseconds(static_cast<int64_t>(host_.Settings().failedLoginDelayMs) * failures);
  refusalTimer_ = std::make_unique<asio::steady_timer>(io_, delay);
  refusalTimer_->async_wait([self = shared_from_this(), code](beast::error_code error) {
    if (!error) self->Send(WireHeader("login-result").Set("code", code).Value());
  });
}

// A media server listening on every address is named by the address this
// client reached.
std::string SimConnection::MediaHostFor(const std::string& listening) const {
  beast::error_code error;
  const auto wildcard = asio::ip::make_address(listening, error);
  if (!listening.empty() && (error || !wildcard.is_unspecified())) return listening;
  const auto local = beast::get_lowest_layer(ws_ ? ws_->next_layer() : *tls_).local_endpoint(error);
  return error ? std::string() : local.address().to_string();
}

std::string SimConnection::PeerAddress() const {
  beast::error_code error;
  const auto peer = beast::get_lowest_layer(ws_ ? ws_->next_layer() : *tls_).remote_endpoint(error);
  return error ? std::string() : peer.address().to_string();
}

void SimConnection::Reply(uint32_t id, int result, std::string_view body, const char* op, const std::string& idno,
                          int value0) {
  WireHeader header("reply");
  header.Set("id", id).Set("result", result);
  if (op != nullptr) header.Set("op", op);
  if (!idno.empty()) header.Set("idno", idno);
  if (value0 != 0) header.Set("value0", value0);
  Send(header.Value(), body);
}

void SimConnection::Reply(uint32_t id, std::shared_ptr<const std::string> body) {
  Send(WireHeader("reply").Set("id", id).Set("result", 0).Value(), std::move(body));
}

void SimConnection::Reply(uint32_t id, ListText list) {
  Send(WireHeader("reply").Set("id", id).Set("result", 0).Value(), std::move(list));
}

void SimConnection::OnDown(const rapidjson::Document& header, std::string_view body) {
  uint32_t id = static_cast<uint32_t>(WireFrame::Int(header, "id", 0, 0, UINT32_MAX));
  std::string_view what = WireFrame::String(header, "what");
  if (what == "app-info") return Reply(id, 0, host_.AppInfoJson());
  if (what == "user-info") return Reply(id, 0, host_.UserInfoJson(*user_));
  const int company = user_->company;
  if (what == "devices") return Reply(id, host_.DevicesJson(company));
  if (what == "status") return Reply(id, host_.StatusJson(DeviceList::Take(header, "devices", body), company));
  if (what == "arm-shield" || what == "map-tab" || what == "drive-status" || what == "alarm-query") {
    return Reply(id, 0, host_.ListJson(std::string(what).c_str(), *user_));
  }
  if (what == "json") {
    int kind = static_cast<int>(WireFrame::Int(header, "kind"));
    int request = static_cast<int>(WireFrame::Int(header, "request"));
    if (kind == 2 && request == 86) return Reply(id, host_.DevicesJson(company));
    if (kind == 2 && request == 82) return Reply(id, host_.DeviceAttributesJson(company));
    if (kind == 2 && request == 96) return Reply(id, host_.StatusJson({}, company));
  }
  if (what == "track-in-fence") return Reply(id, 0, TrackInFenceJson(header, host_, company));
  Reply(id, 1, {});
}

void SimConnection::OnWatch(const rapidjson::Document& header, std::string_view body) {
  auto all = header.FindMember("all");
  watchAll_ = all != header.MemberEnd() && all->value.IsBool() && all->value.GetBool();
  std::vector<std::string> devices = DeviceList::Take(header, "devices", body);
  watched_ = std::unordered_set<std::string>(devices.begin(), devices.end());
}

void SimConnection::OnUserTrans(const rapidjson::Document& header, std::string_view body) {
  uint32_t id = static_cast<uint32_t>(WireFrame::Int(header, "id", 0, 0, UINT32_MAX));
  bool refused = host_.TakeUserTransRefusal();
  Send(WireHeader("accepted").Set("id", id).Set("result", refused ? 1 : 0).Value());
  if (refused) return;
  std::string request(body.substr(0, body.find('\0')));
  if (!request.empty() && request[0] == '<') return Reply(id, 0, host_.XmlAnswer(request, user_->company));
  if (body.substr(0, 7) == "@PUXA05") return Reply(id, 0, std::string(4, '\0'));
  if (body.substr(0, 5) == "@#,1,") return Reply(id, 0, host_.Tasks().ServiceState(body));
  Reply(id, 1, {});
}

// The password is checked against a verifier, as a login is: the fleet's
// control password, else the admin's account password.
bool SimConnection::IsControlPassword(const std::string& password) const {
  const std::string& own = host_.GetFleet().controlVerifier;
  std::optional<wiroxwire::ScramVerifier> verifier = wiroxwire::ScramSha256::ParseVerifier(own);
  if (!verifier) verifier = host_.VerifierFor("admin");
  const wiroxwire::ScramVerifier given =
      wiroxwire::ScramSha256::MakeVerifier(password, verifier->iterations, verifier->salt);
  return SameBytes(given.storedKey, verifier->storedKey);
}

// The device's answer to a new GPS report interval comes as a notice, not as
// the request's reply: done, refused (2) or no such device.
void SimConnection::SendGpsIntervalNotice(std::string_view body) {
  constexpr int kNoticeType = 7;
  constexpr int kNoticeRefused = 2;
  const std::string idno = BodyField(body, "idno");
  const int answer = host_.Tasks().DeviceAnswer(idno);
  const int result = answer == kTaskOk ? 0 : answer == kTaskRefused ? kNoticeRefused : kSimNoDevice;
  Send(WireHeader("mc").Set("msgType", kNoticeType).Set("result", result).Set("idno", idno)
           .Set("value1", std::atoi(BodyField(body, "seconds").c_str())).Value());
}

void SimConnection::OnMC(const rapidjson::Document& header, std::string_view body) {
  uint32_t id = static_cast<uint32_t>(WireFrame::Int(header, "id", 0, 0, UINT32_MAX));
  std::string_view op = WireFrame::String(header, "op");
  SimSettings settings = host_.Settings();
  if (op == "pwd-challenge") {
    changeNonce_ = wiroxwire::ScramSha256::Base64Encode(wiroxwire::ScramSha256::RandomBytes(18));
    WireHeader reply("reply");
    reply.Set("id", id).Set("result", 0).Set("op", "pwd-challenge").Set("nonce", changeNonce_)
        .Set("salt", wiroxwire::ScramSha256::Base64Encode(host_.VerifierFor(user_->name).salt))
        .Set("iterations", host_.VerifierFor(user_->name).iterations);
    return Send(reply.Value());
  }
  if (op == "change-pwd") {
    std::string nonce(WireFrame::String(header, "nonce"));
    std::string verifier(WireFrame::String(header, "verifier"));
    bool proven = !changeNonce_.empty() && nonce == changeNonce_ &&
                  wiroxwire::ScramSha256::ParseVerifier(verifier).has_value() &&
                  wiroxwire::ScramSha256::CheckChangeProof(host_.VerifierFor(user_->name), nonce, verifier,
                                                           std::string(WireFrame::String(header, "proof")));
    changeNonce_.clear();
    int result = !proven ? 72 : settings.pwdChangeResult;
    if (result == 0) host_.SetVerifier(user_->name, verifier);
    return Reply(id, result, {});
  }
  if (op == "jt809") return Reply(id, body.size() == 580 ? settings.jt809Result : 1, {});
  if (op == "fix-gps") return Reply(id, body.size() == 44 ? 0 : 1, {});
  if (op == "dev-status") {
    std::string idno;
    size_t at = body.find("idno=");
    if (at != std::string_view::npos) idno = std::string(body.substr(at + 5, body.find('\n', at) - at - 5));
    const SimDevice* device = FindFleetDevice(host_.GetFleet(), idno);
    if (device == nullptr) return Reply(id, kTaskNotFound, {}, nullptr, idno);
    return Reply(id, 0, DevStatusReply(*device, host_.DeviceOnline(idno)), nullptr, idno);
  }
  if (op == "ctrl") {
    std::string idno;
    int code = 0;
    size_t at = body.find("idno=");
    if (at != std::string_view::npos) idno = std::string(body.substr(at + 5, body.find('\n', at) - at - 5));
    at = body.find("code=");
    if (at != std::string_view::npos) code = std::atoi(std::string(body.substr(at + 5, 6)).c_str());
    const int result = IsControlPassword(BodyField(body, "password")) ? 0 : kControlWrongPassword;
    return Send(WireHeader("mc").Set("msgType", 4).Set("result", result).Set("idno", idno).Set("value0", code).Value());
  }
  if (op == "gps-interval") return SendGpsIntervalNotice(body);
  if (auto answer = host_.Tasks().Answer(op, body, user_->name, user_->company)) {
    Reply(id, answer->result, answer->body, std::string(op).c_str(), answer->idno, answer->value0);
    if (op.find("ofl-task") != std::string_view::npos) host_.DeliverOfflineTasks();
    return;
  }
  Reply(id, 1, {});
}

}  // namespace qorvisim
