#include "PlaybackSession.h"

#include <pthread.h>
#include <algorithm>
#include <chrono>
#include <cstring>

#include "Jt1078Reassembler.h"
#include "PasswordTimeout.h"
#include "StreamAnswer.h"
#include "framix.h"
#include "framix_testhook.h"

namespace strell {
namespace {

constexpr int kReadSliceMs = 1000;
constexpr int kDefaultBuffer = 2 << 20;
constexpr int kPlayType1078 = 10;
constexpr int kMode1078Fast = 1;
constexpr int kMode1078Back = 2;
constexpr int kMode1078KeyFrames = 3;
constexpr int kRetryFullMs = 10;

int NetworkFrameType(mediawire::DataType type) {
  switch (type) {
    case mediawire::DataType::VideoI: return STRELL_FRAME_VIDEO_I;
    case mediawire::DataType::Audio: return STRELL_FRAME_AUDIO;
    default: return STRELL_FRAME_VIDEO_P;
  }
}

std::string Text(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

void OnDownMessage(int code, int, void* user) {
  auto* session = static_cast<CallbackSlot<STRELL_PlayMsgCB>*>(user);
  if (code == STRELL_FILE_MSG_FINISHED) session->Call(STRELL_PB_MSG_DOWN_FINISHED);
  if (code == STRELL_FILE_MSG_FAILED) session->Call(STRELL_PB_MSG_CHAN_FAILED);
}

}  // namespace

struct PlaybackSession::Run {
  MediaConnection connection;
  std::thread worker;
  FlowMeter flow;
  bool stopping = false;  // under the session's lock_
  // The server answered the request; controls go to it only from then on,
  // so that none reaches it ahead of the request line. Under the session's lock_.
  bool answered = false;
  int pendingSeekMs = -1;  // a seek asked for before the answer, under the session's lock_
  std::atomic<bool> seeking{false};
};

PlaybackSession::PlaybackSession() = default;

PlaybackSession::~PlaybackSession() {
  StopPlay();
  StopDown();
  if (player_) FRAMIX_ClosePlayHandle(player_);
}

int PlaybackSession::Player() {
  std::lock_guard lock(lock_);
  return player_;
}

int PlaybackSession::StartPlay(const PlayRequest& request) {
  StopPlay();
  auto run = std::make_unique<Run>();
  Run& started = *run;
  std::lock_guard lock(lock_);
  if (!player_) {
    FRAMIX_OpenPlayHandle(FRAMIX_GetDecHandle(), &player_);
    FRAMIX_OpenStream(player_, 0, 0, request.bufferBytes > 0 ? request.bufferBytes : kDefaultBuffer, 0);
    FRAMIX_SetVolume(player_, volume_);
    if (sound_) FRAMIX_PlaySound(player_);
  } else {
    FRAMIX_ResetStream(player_);
  }
  FRAMIX_SetPlayWnd(player_, request.window);
  playTimeMs_ = request.beginMs;
  passwordGiven_ = false;
  ApplyPlayParam1078();
  run_ = std::move(run);
  started.worker = std::thread(&PlaybackSession::Play, this, std::ref(started), request);
  return STRELL_OK;
}

void PlaybackSession::StopPlay() {
  std::unique_ptr<Run> run;
  {
    std::lock_guard lock(lock_);
    run = std::move(run_);
    if (!run) return;
    run->stopping = true;
    ++generation_;
  }
  answered_.notify_all();
  run->connection.Wake();
  if (run->worker.joinable()) run->worker.join();
}

int PlaybackSession::StartDown(const RecFileInfo& file, int channel, int beginMs, int endMs,
                               const std::string& localPath) {
  StopDown();
  auto down = std::make_unique<FileDownload>(file, channel, beginMs, endMs);
  down->SetMessageCallback(&OnDownMessage, &message_);
  if (!down->Start(localPath)) return STRELL_ERR;
  std::lock_guard lock(lock_);
  down_ = std::move(down);
  return STRELL_OK;
}

void PlaybackSession::StopDown() {
  std::unique_ptr<FileDownload> down;
  {
    std::lock_guard lock(lock_);
    down = std::move(down_);
  }
}

bool PlaybackSession::SetSpeed(int level) { return Control("speed", "level", std::clamp(level, -4, 5), &speed_); }

bool PlaybackSession::SetIFrameBack(int level) { return Control("back", "level", std::clamp(level, 0, 5), &back_); }

void PlaybackSession::SetPlayType(int type) {
  std::lock_guard lock(lock_);
  playType_ = type;
}

void PlaybackSession::SetPlayParam1078(int mode, int speed) {
  std::lock_guard lock(lock_);
  mode1078_ = mode;
  speed1078_ = speed;
}

// JT/T 1078 speeds 1 to 5 are 1x to 16x: levels 0 to 4.
void PlaybackSession::ApplyPlayParam1078() {
  if (playType_ != kPlayType1078) return;
  const int level = std::clamp(speed1078_ - 1, 0, 4);
  speed_ = mode1078_ == kMode1078Fast || mode1078_ == kMode1078KeyFrames ? level : 0;
  back_ = mode1078_ == kMode1078Back ? level + 1 : 0;
  iframeOnly_ = mode1078_ == kMode1078KeyFrames ? 1 : 0;
}

bool PlaybackSession::Control(const char* op, const char* name, int value, int* kept) {
  {
    std::lock_guard lock(lock_);
    *kept = value;
  }
  SendControl(RequestLine({{"op", op}, {name, value}}));
  return true;
}

// Before the answer the control is only kept: SendChangedControls sends it
// with the answer.
bool PlaybackSession::SendControl(const std::string& line) {
  std::lock_guard lock(lock_);
  return run_ && (!run_->answered || run_->connection.Send(line));
}

bool PlaybackSession::Seek(int ms) {
  if (ms < 0) return false;
  {
    std::lock_guard lock(lock_);
    if (!run_) return false;
    if (!run_->answered) {
      run_->pendingSeekMs = ms;
      playTimeMs_ = ms;
      return true;
    }
    run_->seeking = true;
  }
  playTimeMs_ = ms;
  return SendControl(RequestLine({{"op", "seek"}, {"ms", ms}}));
}

void PlaybackSession::SetPassword(const std::string& password) {
  {
    std::lock_guard lock(lock_);
    password_ = password;
    passwordGiven_ = true;
  }
  answered_.notify_all();
}

int PlaybackSession::DownTimeMs() {
  std::lock_guard lock(lock_);
  return down_ ? down_->DownTimeMs() : 0;
}

int PlaybackSession::KBytePerSecond() {
  std::lock_guard lock(lock_);
  if (run_) return run_->flow.KbitPerSecond() / 8;
  return down_ ? down_->KBytePerSecond() : 0;
}

int PlaybackSession::Capture(const char* bmpPath) {
  const int player = Player();
  return player ? FRAMIX_CaptureBMP(player, bmpPath) : STRELL_ERR;
}

long long PlaybackSession::PicturesShown() {
  const int player = Player();
  return player ? FramixHookPicturesDecoded(player) : 0;
}

int PlaybackSession::AdjustWindow() {
  const int player = Player();
  return player ? FRAMIX_AdjustedWndRect(player) : STRELL_ERR;
}

// Kept for the player when none is open yet.
int PlaybackSession::SetSound(bool on) {
  std::lock_guard lock(lock_);
  sound_ = on;
  if (!player_) return STRELL_OK;
  return on ? FRAMIX_PlaySound(player_) : FRAMIX_StopSound(player_);
}

int PlaybackSession::SetVolume(int volume) {
  std::lock_guard lock(lock_);
  volume_ = volume;
  return player_ ? FRAMIX_SetVolume(player_, volume) : STRELL_OK;
}

void PlaybackSession::Play(Run& run, PlayRequest request) {
  pthread_setname_np(pthread_self(), "strell-playback");
  message_.Call(STRELL_PB_MSG_LOADING);
  int failure = STRELL_PB_MSG_CHAN_FAILED;
  if (OpenPlayback(run, request, &failure) == 0) {
    Receive(run);
  } else if (!run.connection.Woken()) {
    message_.Call(failure);
  }
  run.connection.Close();
}

PlaybackSession::Controls PlaybackSession::CurrentControls(const PlayRequest& request) const {
  return Controls{paused_, speed_, back_, iframeOnly_ || request.iframeOnly ? 1 : 0, slowMs_};
}

// The controls set while the request was on its way, sent now that it is answered.
void PlaybackSession::SendChangedControls(Run& run, const PlayRequest& request, const Controls& requested) {
  std::lock_guard lock(lock_);
  run.answered = true;
  const Controls now = CurrentControls(request);
  const auto sendIfChanged = [&](int was, int is, const char* op, const char* name) {
    if (was != is) run.connection.Send(RequestLine({{"op", op}, {name, is}}));
  };
  sendIfChanged(requested.paused, now.paused, "pause", "on");
  sendIfChanged(requested.speed, now.speed, "speed", "level");
  sendIfChanged(requested.back, now.back, "back", "level");
  sendIfChanged(requested.iframeOnly, now.iframeOnly, "iframe", "on");
  sendIfChanged(requested.slowMs, now.slowMs, "slow", "ms");
  if (run.pendingSeekMs >= 0) {
    run.seeking = true;
    run.connection.Send(RequestLine({{"op", "seek"}, {"ms", run.pendingSeekMs}}));
    run.pendingSeekMs = -1;
  }
}

int PlaybackSession::OpenPlayback(Run& run, const PlayRequest& request, int* failure) {
  std::string password;
  for (;;) {
    Controls controls;
    {
      std::lock_guard lock(lock_);
      controls = CurrentControls(request);
    }
    const std::string line = RequestLine(
        {{"op", "playback"}, {"idno", Text(request.file.devIdno, sizeof(request.file.devIdno))},
         {"name", Text(request.file.name, sizeof(request.file.name))}, {"channel", request.channel},
         {"begin", request.beginMs}, {"end", request.endMs}, {"iframe", controls.iframeOnly},
         {"speed", controls.speed}, {"back", controls.back}, {"paused", controls.paused}, {"slow", controls.slowMs},
         {"password", password}});
    StreamAnswer answer;
    const int result = AskMediaServer(run.connection, line, &answer, STRELL_PB_MSG_CHAN_FAILED);
    if (result == 0) {
      const mediawire::StreamHeader header = answer.Header();
      FRAMIX_InputFrameData(player_, reinterpret_cast<const char*>(&header), sizeof(header), FRAMIX_FRAME_HEADER,
                            0, 0);
      SendChangedControls(run, request, controls);
      return 0;
    }
    if (result != STRELL_PB_MSG_PASSWORD) {
      *failure = result < 0 ? result : STRELL_PB_MSG_CHAN_FAILED;
      return result;
    }
    run.connection.Close();
    if (!AskPassword(run, &password)) {
      *failure = STRELL_PB_MSG_FAILED;
      return result;
    }
  }
}

// The request goes to the owner on a thread of its own, since the owner
// answers it on its UI thread while this thread waits for the answer, a stop
// or the time-out.
bool PlaybackSession::AskPassword(Run& run, std::string* password) {
  int generation;
  {
    std::lock_guard lock(lock_);
    passwordGiven_ = false;
    generation = generation_;
  }
  std::thread([self = shared_from_this(), generation] {
    {
      std::lock_guard lock(self->lock_);
      if (self->generation_ != generation) return;  // stopped meanwhile
    }
    self->message_.CallOutsideLock(STRELL_PB_MSG_PASSWORD);
  }).detach();
  std::unique_lock lock(lock_);
  const bool answered = answered_.wait_for(lock, std::chrono::milliseconds(PasswordTimeoutMs()),
                                           [&] { return passwordGiven_ || run.stopping; });
  if (!answered || run.stopping) return false;
  *password = password_;
  return true;
}

void PlaybackSession::Receive(Run& run) {
  mediawire::Jt1078Reassembler reassembler;
  bool loaded = false;
  std::string bytes, info;
  while (run.connection.Read(&bytes, kReadSliceMs)) {
    run.flow.Add(bytes.size());
    for (const auto& frame : reassembler.Feed(bytes.data(), bytes.size())) {
      if (frame.type == mediawire::DataType::Transparent) {
        if (frame.data == "end") {
          message_.Call(STRELL_PB_MSG_END);
          return;
        }
        if (frame.data == "seek" && run.seeking) {
          FRAMIX_ResetStream(player_);
          run.seeking = false;
        } else if (!run.seeking && frame.data != "seek") {
          info = frame.data;  // goes on with the picture it belongs to
        }
        continue;
      }
      if (run.seeking) continue;
      HandOn(frame, run, info);
      if (!loaded && frame.type != mediawire::DataType::Audio) {
        loaded = true;
        message_.Call(STRELL_PB_MSG_LOADED);
      }
    }
    bytes.clear();
  }
  if (!run.connection.Woken()) message_.Call(STRELL_PB_MSG_CHAN_FAILED);
}

void PlaybackSession::HandOn(const mediawire::Frame& frame, Run& run, std::string& info) {
  const int type = NetworkFrameType(frame.type);
  const int stamp = static_cast<int>(frame.timestampMs & 0x7FFFFFFF);
  int decoderType = 0;
  FRAMIX_GetFrmType(FRAMIX_GetDecHandle(), type, &decoderType);
  while (FRAMIX_InputFrameData(player_, frame.data.data(), static_cast<int>(frame.data.size()), decoderType, stamp,
                               frame.payloadType) == FRAMIX_ERR_BUFFER_FULL &&
         run.connection.Sleep(kRetryFullMs)) {
  }
  if (frame.type != mediawire::DataType::Audio) playTimeMs_ = stamp;
  if (!info.empty() && frame.type != mediawire::DataType::Audio) {
    data_.Call(info.data(), static_cast<int>(info.size()), STRELL_FRAME_EXTRA_INFO, stamp, 0, 1);
    info.clear();
  }
  data_.Call(frame.data.data(), static_cast<int>(frame.data.size()), type, stamp,
             static_cast<int>(frame.payloadType), 0);
}

}  // namespace strell
