#include "VoiceSession.h"

#include <pthread.h>

#include "Jt1078Reassembler.h"
#include "Microphone.h"
#include "StreamAnswer.h"
#include "StreamHeader.h"
#include "VoiceCodec.h"
#include "framix.h"
#include "framix_testhook.h"

namespace strell {
namespace {

constexpr int kConnectTimeoutMs = 3000;
constexpr int kAnswerTimeoutMs = 10000;
constexpr int kSessionEnded = -13;
constexpr int kSessionRefused = -14;
constexpr int kDeviceOffline = -15;
constexpr int kPlayerBuffer = 256 * 1024;

const char* OpName(VoiceKind kind) {
  switch (kind) {
    case VoiceKind::Talk: return "talk";
    case VoiceKind::Listen: return "listen";
    default: return "broadcast";
  }
}

}  // namespace

VoiceSession::VoiceSession(VoiceKind kind) : kind_(kind) {}

VoiceSession::~VoiceSession() {
  Stop();
  if (player_) FRAMIX_ClosePlayHandle(player_);
}

bool VoiceSession::AddDevice(const std::string& idno, int channel) {
  if (started_ || idno.empty() || (kind_ != VoiceKind::Broadcast && !peers_.empty())) return false;
  auto peer = std::make_unique<Peer>();
  peer->idno = idno;
  peer->channel = channel;
  peer->connection = std::make_unique<MediaConnection>();
  peers_.push_back(std::move(peer));
  return true;
}

bool VoiceSession::SetCodec(int codec) {
  if (started_ || !mediawire::IsVoiceCodec(codec)) return false;
  codec_ = codec;
  return true;
}

int VoiceSession::Connect(Peer& peer) {
  if (!peer.connection->Connect(kConnectTimeoutMs)) return kSessionEnded;
  std::string line;
  StreamAnswer answer;
  if (!peer.connection->SendRequest(VoiceRequest(OpName(kind_), peer.idno, peer.channel, codec_)) ||
      !peer.connection->ReadLine(&line, kAnswerTimeoutMs) || !ParseStreamAnswer(line, &answer)) {
    return kSessionEnded;
  }
  if (answer.result == 0 || answer.result == kDeviceOffline) return answer.result;
  return kSessionRefused;
}

int VoiceSession::Start() {
  if (started_ || peers_.empty()) return STRELL_ERR;
  for (auto& peer : peers_) {
    const int result = Connect(*peer);
    if (result != 0) {
      for (auto& open : peers_) open->connection->Close();
      return result;
    }
  }
  started_ = true;
  if (kind_ != VoiceKind::Broadcast) {
    FRAMIX_OpenPlayHandle(FRAMIX_GetDecHandle(), &player_);
    FRAMIX_OpenStream(player_, 0, 0, kPlayerBuffer, 0);
    const auto header = mediawire::MakeStreamHeader(mediawire::kVideoNone, 0, 0, 25, static_cast<uint16_t>(codec_));
    FRAMIX_InputFrameData(player_, reinterpret_cast<const char*>(&header), sizeof(header), FRAMIX_FRAME_HEADER, 0, 0);
    for (auto& peer : peers_) peer->receiver = std::thread(&VoiceSession::Receive, this, std::ref(*peer));
  }
  if (kind_ != VoiceKind::Listen) sender_ = std::thread(&VoiceSession::Send, this);
  message_.Call(0);
  return STRELL_OK;
}

void VoiceSession::Stop() {
  stop_ = true;
  sleeper_.Wake();
  for (auto& peer : peers_) peer->connection->Wake();
  if (sender_.joinable()) sender_.join();
  for (auto& peer : peers_) {
    if (peer->receiver.joinable()) peer->receiver.join();
    peer->connection->Close();
  }
}

bool VoiceSession::SetSound(bool on) {
  if (!player_) return false;
  return (on ? FRAMIX_PlaySound(player_) : FRAMIX_StopSound(player_)) == 0;
}

bool VoiceSession::SetVolume(int volume) { return player_ && FRAMIX_SetVolume(player_, volume) == 0; }

long long VoiceSession::SamplesReceived() const {
  if (!player_) return 0;
  FramixHookWaitIdle(player_, 1000);
  return FramixHookAudioSamples(player_);
}

void VoiceSession::Receive(Peer& peer) {
  pthread_setname_np(pthread_self(), "strell-voice-rx");
  mediawire::Jt1078Reassembler reassembler;
  std::string bytes;
  while (peer.connection->Read(&bytes, 1000)) {
    for (const auto& frame : reassembler.Feed(bytes.data(), bytes.size())) {
      if (frame.type == mediawire::DataType::Transparent && (frame.data == "offline" || frame.data == "online")) {
        message_.Call(frame.data == "offline" ? kDeviceOffline : 0);
      }
      if (frame.type != mediawire::DataType::Audio) continue;
      FRAMIX_InputFrameData(player_, frame.data.data(), static_cast<int>(frame.data.size()), FRAMIX_FRAME_AUDIO,
                            static_cast<int>(frame.timestampMs & 0x7FFFFFFF), frame.payloadType);
    }
    bytes.clear();
  }
  if (!stop_ && !ended_.exchange(true)) message_.Call(kSessionEnded);
}

void VoiceSession::Send() {
  pthread_setname_np(pthread_self(), "strell-voice-tx");
  mediawire::VoiceCodec encoder(static_cast<uint16_t>(codec_));
  Microphone microphone;
  const int samples = encoder.FrameSamples();
  const int frameMs = samples / 8;
  uint16_t sequence = 0;
  for (int64_t n = 0; !stop_; ++n) {
    mediawire::Frame frame;
    frame.type = mediawire::DataType::Audio;
    frame.payloadType = mediawire::PayloadTypeOfAudio(static_cast<uint16_t>(codec_));
    frame.timestampMs = static_cast<uint64_t>(n * frameMs);
    frame.data = encoder.Encode(microphone.Read(samples));
    if (frame.data.empty()) continue;
    ++framesSent_;  // before sending: the peer's echo may come back at once
    for (auto& peer : peers_) {
      frame.channel = static_cast<uint8_t>(peer->channel + 1);
      std::string bytes;
      mediawire::AppendPackets(frame, sequence, bytes);
      if (!peer->connection->Send(bytes) && !stop_ && !ended_.exchange(true)) message_.Call(kSessionEnded);
    }
    if (!sleeper_.Sleep(frameMs)) return;
  }
}

}  // namespace strell
