#include "Player.h"

#include <pthread.h>
#include <chrono>

#include "PictureConvert.h"
#include "StreamHeader.h"

namespace framix {
namespace {

AVCodecID VideoCodecId(uint16_t codec) {
  return codec == mediawire::kVideoH265 ? AV_CODEC_ID_HEVC : AV_CODEC_ID_H264;
}

AVCodecID AudioCodecId(uint16_t codec) {
  switch (codec) {
    case mediawire::kAudioG711A: return AV_CODEC_ID_PCM_ALAW;
    case mediawire::kAudioG711U: return AV_CODEC_ID_PCM_MULAW;
    case mediawire::kAudioG726: return AV_CODEC_ID_ADPCM_G726;
    case mediawire::kAudioAdpcm: return AV_CODEC_ID_ADPCM_IMA_SSI;
    default: return AV_CODEC_ID_NONE;
  }
}

constexpr int kMaxPaceMs = 200;
constexpr int kRedrawItem = -1;

}  // namespace

Player::~Player() {
  {
    std::lock_guard lock(queueLock_);
    stop_ = true;
  }
  queueChanged_.notify_all();
  if (worker_.joinable()) worker_.join();
}

bool Player::OpenStream(int bufferBytes) {
  std::lock_guard lock(queueLock_);
  if (worker_.joinable() || bufferBytes <= 0) return false;
  capacity_ = static_cast<size_t>(bufferBytes);
  worker_ = std::thread(&Player::Run, this);
  return true;
}

int Player::Input(const char* data, int length, int frameType, int param4, int param5) {
  if (!data || length <= 0) return FRAMIX_ERR;
  {
    std::lock_guard lock(queueLock_);
    if (!worker_.joinable()) return FRAMIX_ERR;
    if (queuedBytes_ + static_cast<size_t>(length) > capacity_) return FRAMIX_ERR_BUFFER_FULL;
    queue_.push_back(Item{frameType, param4, param5, std::string(data, static_cast<size_t>(length))});
    queuedBytes_ += static_cast<size_t>(length);
  }
  queueChanged_.notify_all();
  return FRAMIX_OK;
}

void Player::Reset() {
  {
    std::lock_guard lock(queueLock_);
    queue_.clear();
    queuedBytes_ = 0;
    ++resets_;
  }
  queueChanged_.notify_all();
}

void Player::SetWindow(HWND window) {
  std::lock_guard lock(settingsLock_);
  target_.window = window;
  targetChanged_ = true;
}

void Player::SetDisplayCallback(FRAMIX_DisplayCB callback, void* user) {
  std::lock_guard lock(settingsLock_);
  target_.callback = callback;
  target_.user = user;
  targetChanged_ = true;
}

void Player::SetOsdLine(int line, OsdLine osd) {
  std::lock_guard lock(settingsLock_);
  target_.osd[static_cast<size_t>(line)] = std::move(osd);
  targetChanged_ = true;
}

void Player::SetColor(const ColorParams& params) {
  std::lock_guard lock(settingsLock_);
  color_ = ClampColorParams(params);
  colorChanged_ = true;
}

ColorParams Player::Color() const {
  std::lock_guard lock(settingsLock_);
  return color_;
}

void Player::SetSound(bool on) {
  std::lock_guard lock(settingsLock_);
  sound_ = on;
}

void Player::SetVolume(int volume) {
  std::lock_guard lock(settingsLock_);
  volume_ = volume;
}

void Player::SetStreamMode(int mode) {
  std::lock_guard lock(settingsLock_);
  streamMode_ = mode;
}

void Player::SetDelay(int /*minMs*/, int maxMs) {
  std::lock_guard lock(settingsLock_);
  maxDelayMs_ = maxMs;
}

const DisplayTarget& Player::Target() {
  std::lock_guard lock(settingsLock_);
  if (targetChanged_) shownTarget_ = target_;
  targetChanged_ = false;
  return shownTarget_;
}

void Player::Hold(bool hold) {
  {
    std::lock_guard lock(queueLock_);
    hold_ = hold;
  }
  queueChanged_.notify_all();
}

bool Player::WaitIdle(int timeoutMs) {
  std::unique_lock lock(queueLock_);
  return queueChanged_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                [this] { return queue_.empty() && !busy_; });
}

bool Player::NextItem(Item& item, bool& reset) {
  std::unique_lock lock(queueLock_);
  busy_ = false;
  queueChanged_.notify_all();
  queueChanged_.wait(lock, [this] { return stop_ || (!hold_ && !queue_.empty()) || resets_ != resetsSeen_; });
  if (stop_) return false;
  reset = resets_ != resetsSeen_;
  resetsSeen_ = resets_;
  if (queue_.empty() || hold_) {
    item.type = 0;
    return true;
  }
  item = std::move(queue_.front());
  queue_.pop_front();
  queuedBytes_ -= item.data.size();
  busy_ = true;
  return true;
}

void Player::Run() {
  pthread_setname_np(pthread_self(), "framix-play");
  Item item;
  bool reset = false;
  while (NextItem(item, reset)) {
    if (reset) {
      video_.Flush();
      audio_.Flush();
      waitKeyFrame_ = true;
    }
    if (item.type != 0) Handle(item);
  }
  sound_out_.Close();
}

void Player::Handle(const Item& item) {
  switch (item.type) {
    case FRAMIX_FRAME_HEADER: TakeHeader(item); break;
    case FRAMIX_FRAME_VIDEO_I:
    case FRAMIX_FRAME_VIDEO_P: DecodeVideo(item); break;
    case FRAMIX_FRAME_AUDIO: DecodeAudio(item); break;
    case kRedrawItem: PaintLast(); break;
    default: break;
  }
}

void Player::TakeHeader(const Item& item) {
  mediawire::StreamHeader header{};
  if (!mediawire::ReadStreamHeader(item.data.data(), item.data.size(), &header)) return;
  if (header.videoCodec != mediawire::kVideoNone) video_.Open(VideoCodecId(header.videoCodec));
  const AVCodecID audio = AudioCodecId(header.audioCodec);
  if (audio == AV_CODEC_ID_NONE) {
    audio_.Close();
  } else {
    audioRate_ = header.sampleRate > 0 ? static_cast<int>(header.sampleRate) : 8000;
    audioChannels_ = header.audioChannels > 0 ? header.audioChannels : 1;
    audio_.Open(audio, audioRate_, audioChannels_, header.audioBits);
  }
  waitKeyFrame_ = true;
}

void Player::DecodeVideo(const Item& item) {
  // Without a header the stream is taken for H.264.
  if (!video_.IsOpen() && !video_.Open(AV_CODEC_ID_H264)) return;
  if (waitKeyFrame_ && item.type != FRAMIX_FRAME_VIDEO_I) return;
  waitKeyFrame_ = false;
  const int64_t stamp = static_cast<uint32_t>(item.param4);
  video_.Decode(item.data.data(), static_cast<int>(item.data.size()),
                [&](AVFrame& picture) { Show(picture, item.type, stamp); });
}

void Player::DecodeAudio(const Item& item) {
  if (!audio_.IsOpen()) return;
  bool sound = false;
  int volume = 0;
  {
    std::lock_guard lock(settingsLock_);
    sound = sound_;
    volume = volume_;
  }
  audio_.Decode(item.data.data(), static_cast<int>(item.data.size()), [&](AVFrame& block) {
    audioSamples_ += block.nb_samples;
    const auto format = static_cast<AVSampleFormat>(block.format);
    if (sound && (format == AV_SAMPLE_FMT_S16 || (format == AV_SAMPLE_FMT_S16P && audioChannels_ == 1))) {
      sound_out_.Play(reinterpret_cast<const int16_t*>(block.data[0]), block.nb_samples, audioRate_, audioChannels_,
                      volume);
    }
  });
}

// In smooth mode pictures keep the stream's own spacing, unless they are
// already more than the delay behind.
void Player::Pace(int64_t timeStampMs) {
  int mode = 0, maxDelay = 0;
  {
    std::lock_guard lock(settingsLock_);
    mode = streamMode_;
    maxDelay = maxDelayMs_;
  }
  const int64_t gap = lastShownStamp_ < 0 ? 0 : timeStampMs - lastShownStamp_;
  lastShownStamp_ = timeStampMs;
  if (mode != 1 || gap <= 0 || gap > kMaxPaceMs) return;
  std::unique_lock lock(queueLock_);
  if (maxDelay > 0 && queuedBytes_ > 0 && queue_.size() * static_cast<size_t>(gap) > static_cast<size_t>(maxDelay)) {
    return;
  }
  queueChanged_.wait_for(lock, std::chrono::milliseconds(gap), [this] { return stop_ || resets_ != resetsSeen_; });
}

void Player::Show(AVFrame& picture, int frameType, int64_t timeStampMs) {
  ++pictures_;
  FramePtr shown(av_frame_clone(&picture));
  if (!shown) return;
  {
    std::lock_guard lock(settingsLock_);
    if (colorChanged_) adjust_.Set(color_);
    colorChanged_ = false;
  }
  if (!adjust_.IsNeutral() && av_frame_make_writable(shown.get()) == 0) adjust_.Apply(*shown);
  Pace(timeStampMs);
  painter_.Paint(*shown, Target(), frameType, timeStampMs);
  std::lock_guard lock(pictureLock_);
  lastPicture_ = std::move(shown);
  lastFrameType_ = frameType;
}

// Asks the decoder thread to draw the last picture again, so that no drawing
// happens on the caller's thread.
void Player::Redraw() {
  {
    std::lock_guard lock(queueLock_);
    if (!worker_.joinable()) return;
    queue_.push_back(Item{kRedrawItem, 0, 0, std::string()});
  }
  queueChanged_.notify_all();
}

void Player::PaintLast() {
  FramePtr picture;
  int frameType = 0;
  {
    std::lock_guard lock(pictureLock_);
    if (!lastPicture_) return;
    picture.reset(av_frame_clone(lastPicture_.get()));
    frameType = lastFrameType_;
  }
  if (picture) painter_.Paint(*picture, Target(), frameType, 0);
}

bool Player::LastPicture(Picture& out) const {
  std::lock_guard lock(pictureLock_);
  if (!lastPicture_) return false;
  return ConvertToBgr(*lastPicture_, out);
}

}  // namespace framix
