// The session's handling of what the server sends, as a state machine: a
// session without a network takes the input's messages one by one. Unless
// the input starts with "!", an honest server has logged it in first, and a
// channel of every family the session serves itself is started (downloads
// and queries get the wire ids 1, 2, ... in the order below, the password
// change comes last), so that replies, pushes, acceptances, session ends and
// the password change reach their handlers. Messages are separated by the
// byte 0x1E; the message "drop" loses the connection. Whatever the server
// sends, every message the session sends must still be well formed.
#include <dlfcn.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "ChannelCalls.h"
#include "ScramSha256.h"
#include "Session.h"
#include "WireFrame.h"
#include "WireHeader.h"

namespace {

using wiroxwire::ScramSha256;
using wiroxwire::WireFrame;
using wiroxwire::WireHeader;

constexpr char kUser[] = "operator";
constexpr char kPassword[] = "Quiet-Meadow-42";

void NoTyped(int, const void*, void*) {}
void NoUserInfo(int, unsigned, const void*, void*) {}
void NoJson(int, const char*, int, void*) {}
void NoStates(const void*, const uint8_t*, int, void*) {}
void NoText(const char*, int, void*) {}
void NoRecord(const void*, void*) {}
void NoSizedRecord(const void*, int, void*) {}
void NoQueryMsg(int, int, void*) {}
void NoCount(int, void*) {}

struct ChannelSpec {
  explicit ChannelSpec(wirox::Family family, int kind = 0, int dataType = 1, int elapse = 0, int utf8 = 1,
                       std::vector<std::string> devices = {})
      : family(family), kind(kind), dataType(dataType), elapse(elapse), utf8(utf8), devices(std::move(devices)) {}
  wirox::Family family;
  int kind;
  int dataType;
  int elapse;
  int utf8;
  std::vector<std::string> devices;
};

void SetCallbacks(wirox::Channel& channel) {
  using wirox::Any;
  switch (channel.family) {
    case wirox::Family::UserInfo: channel.callback[wirox::kMain] = Any(NoUserInfo); break;
    case wirox::Family::JsonDown: channel.callback[wirox::kMain] = Any(NoJson); break;
    case wirox::Family::VS: channel.callback[wirox::kMain] = Any(NoStates); break;
    case wirox::Family::Subscribe: channel.callback[wirox::kMain] = Any(NoText); break;
    case wirox::Family::VR:
      channel.callback[wirox::kMain] = Any(NoRecord);
      channel.callback[wirox::kSecond] = Any(NoRecord);
      break;
    case wirox::Family::VA: channel.callback[wirox::kMain] = Any(NoSizedRecord); break;
    case wirox::Family::AlarmQuery:
    case wirox::Family::TrackFence:
      channel.callback[wirox::kMain] = Any(NoQueryMsg);
      channel.callback[wirox::kSecond] =
          channel.family == wirox::Family::AlarmQuery ? Any(NoSizedRecord) : Any(NoRecord);
      channel.callback[wirox::kThird] = Any(NoCount);
      break;
    case wirox::Family::MCRequest: break;  // an unwanted reply is released
    default: channel.callback[wirox::kMain] = Any(NoTyped); break;
  }
}

uint64_t Open(const ChannelSpec& spec, const std::string& op = {}, const std::string& data = {}) {
  auto channel = std::make_unique<wirox::Channel>();
  channel->family = spec.family;
  channel->started = true;
  channel->kind = spec.kind;
  channel->dataType = spec.dataType;
  channel->elapse = spec.elapse;
  channel->utf8 = spec.utf8;
  channel->partMask = 0x3F;
  channel->devices = spec.devices;
  channel->op = op;
  channel->data = data;
  channel->replyPending = spec.family == wirox::Family::MCRequest;
  SetCallbacks(*channel);
  wirox::Library& lib = wirox::Library::Get();
  std::lock_guard<std::mutex> lock(lib.mutex);
  return wirox::IdOf(lib.NewHandle(std::move(channel)));
}

std::vector<uint64_t> OpenChannels(wirox::Session& session) {
  using wirox::Family;
  const std::vector<ChannelSpec> specs = {
      ChannelSpec(Family::AppInfo), ChannelSpec(Family::UserInfo), ChannelSpec(Family::DevDown, 0, 1, 0, 0),
      ChannelSpec(Family::DevDown), ChannelSpec(Family::ArmShield), ChannelSpec(Family::MapTab),
      ChannelSpec(Family::MapTab, 1), ChannelSpec(Family::DevStatus, 0, 1, 0, 1, {"10001"}),
      ChannelSpec(Family::DriveStatus), ChannelSpec(Family::JsonDown), ChannelSpec(Family::AlarmQuery),
      ChannelSpec(Family::TrackFence), ChannelSpec(Family::VS), ChannelSpec(Family::VS, 0, 1, 1),
      ChannelSpec(Family::VS, 0, 1, 0, 1, {"10001"}),
      ChannelSpec(Family::Subscribe, WIROX_SUBSCRIBE_ALL, WIROX_SUBSCRIBE_JSON),
      ChannelSpec(Family::Subscribe, WIROX_SUBSCRIBE_GPS, WIROX_SUBSCRIBE_RECORD),
      ChannelSpec(Family::Subscribe, WIROX_SUBSCRIBE_ALARM, WIROX_SUBSCRIBE_RECORD),
      ChannelSpec(Family::Subscribe, WIROX_SUBSCRIBE_NOTIFY, WIROX_SUBSCRIBE_JSON), ChannelSpec(Family::VR),
      ChannelSpec(Family::VA)};
  std::vector<uint64_t> ids;
  for (const ChannelSpec& spec : specs) {
    ids.push_back(Open(spec));
    session.ChannelChanged(ids.back(), wirox::ChannelEvent::Start);
  }
  ids.push_back(Open(ChannelSpec(Family::MCRequest), "dev-status", "10001"));
  session.SendMC(ids.back());
  ids.push_back(Open(ChannelSpec(Family::MCRequest), "change-pwd", std::string(kPassword) + '\0' + "Loud-River-17"));
  session.SendMC(ids.back());
  return ids;
}

void CloseChannels(const std::vector<uint64_t>& ids) {
  wirox::Library& lib = wirox::Library::Get();
  std::lock_guard<std::mutex> lock(lib.mutex);
  for (uint64_t id : ids) lib.channels.erase(id);
  lib.messages.clear();
  lib.logLines.clear();
}

// What the session sent last, checked as it goes out. The login and the
// channels' requests are the same for every input: they are checked with the
// first input only, so that the input's own messages take most of the time.
class Outbox {
 public:
  explicit Outbox(bool checked) : checked_(checked) {}

  void Put(std::string_view frame) {
    if (checked_) Check(frame);
    last_.assign(frame.data(), frame.size());
  }

  void CheckFromNowOn() { checked_ = true; }

  std::string LastData() const {
    rapidjson::Document header;
    std::string_view body;
    std::string error;
    WireFrame::Decode(last_, &header, &body, &error);
    return std::string(WireFrame::String(header, "data"));
  }

 private:
  static void Check(std::string_view frame) {
    rapidjson::Document header;
    std::string_view body;
    std::string error;
    if (!WireFrame::Decode(frame, &header, &body, &error)) std::abort();
  }

  bool checked_;
  std::string last_;
};

// The server's side of an honest login.
bool LogIn(wirox::Session& session, Outbox& outbox) {
  static const wiroxwire::ScramVerifier verifier = ScramSha256::MakeVerifier(kPassword);
  session.Receive(WireFrame::Encode(WireHeader("hello").Set("version", wiroxwire::kProtocolVersion).Value()));
  auto exchange = ScramSha256::ServerFirst(outbox.LastData(), verifier);
  if (!exchange) return false;
  session.Receive(WireFrame::Encode(WireHeader("login-challenge").Set("data", exchange->serverFirst).Value()));
  auto proof = ScramSha256::ServerFinal(*exchange, outbox.LastData(), verifier);
  if (!proof) return false;
  session.Receive(WireFrame::Encode(WireHeader("login-result").Set("code", 0).Set("data", *proof)
                                        .Set("session", "S-1").Set("account", kUser).Set("userId", 7)
                                        .Set("svrVersion", 2).Value()));
  return session.LoggedIn();
}

}  // namespace

static uint64_t g_randomState = 0;

// The session's random bytes (nonces, salts) come from a sequence that starts
// again with each input, so that an input runs the same way every time and a
// key derived from them is found in memory.
extern "C" int RAND_bytes(unsigned char* buf, int num) {
  for (int i = 0; i < num; ++i) {
    g_randomState = g_randomState * 6364136223846793005ULL + 1442695040888963407ULL;
    buf[i] = static_cast<unsigned char>(g_randomState >> 56);
  }
  return 1;
}

// Every login derives its key with PBKDF2, which under the sanitizer costs as
// much as hundreds of inputs: a derivation made before is answered from
// memory, with the same bytes.
extern "C" int PKCS5_PBKDF2_HMAC(const char* pass, int passlen, const unsigned char* salt, int saltlen, int iter,
                                 const EVP_MD* digest, int keylen, unsigned char* out) {
  using Derive = int (*)(const char*, int, const unsigned char*, int, int, const EVP_MD*, int, unsigned char*);
  static const auto derive = reinterpret_cast<Derive>(dlsym(RTLD_NEXT, "PKCS5_PBKDF2_HMAC"));
  static std::map<std::tuple<std::string, std::string, int, const EVP_MD*, int>, std::string> known;
  auto key = std::make_tuple(std::string(pass, static_cast<size_t>(passlen)),
                             std::string(reinterpret_cast<const char*>(salt), static_cast<size_t>(saltlen)), iter, digest,
                             keylen);
  if (auto found = known.find(key); found != known.end()) {
    std::memcpy(out, found->second.data(), found->second.size());
    return 1;
  }
  if (derive(pass, passlen, salt, saltlen, iter, digest, keylen, out) != 1) return 0;
  if (known.size() >= 64) known.clear();
  known.emplace(std::move(key), std::string(reinterpret_cast<const char*>(out), static_cast<size_t>(keylen)));
  return 1;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  wirox::Library& lib = wirox::Library::Get();
  std::lock_guard<std::mutex> lock(lib.mutex);
  // Nothing may reconnect to a real server while an input runs.
  lib.reconnectDelayMs = 3600 * 1000;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  g_randomState = 0;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const bool fromHello = !input.empty() && input[0] == '!';
  if (fromHello) input.remove_prefix(1);
  static bool setupChecked = false;
  Outbox outbox(!setupChecked);
  std::vector<uint64_t> channels;
  {
    wirox::Session session({"fuzz.invalid", 6605, kUser, kPassword});
    session.RunWithoutNetwork([&outbox](std::string_view frame) { outbox.Put(frame); });
    if (!fromHello) {
      if (!LogIn(session, outbox)) std::abort();
      channels = OpenChannels(session);
      setupChecked = true;
    }
    outbox.CheckFromNowOn();
    while (true) {
      const size_t end = input.find('\x1e');
      const std::string_view frame = input.substr(0, end);
      if (frame == "drop") {
        session.Drop();
        session.Receive({});
      } else {
        session.Receive(frame);
      }
      if (end == std::string_view::npos) break;
      input.remove_prefix(end + 1);
    }
  }
  CloseChannels(channels);
  return 0;
}
