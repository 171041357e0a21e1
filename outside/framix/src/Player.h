// One play handle: a bounded buffer of frames, a decoder thread that decodes
// them with FFmpeg and draws the pictures into the play window, the picture
// shown last for captures, and the sound.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "BmpFile.h"
#include "ColorAdjust.h"
#include "FfmpegPtr.h"
#include "MediaDecoder.h"
#include "SoundOut.h"
#include "WindowPainter.h"

namespace framix {

class Player {
 public:
  Player() = default;
  ~Player();
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  bool OpenStream(int bufferBytes);
  int Input(const char* data, int length, int frameType, int param4, int param5);
  void Reset();

  void SetWindow(HWND window);
  void SetDisplayCallback(FRAMIX_DisplayCB callback, void* user);
  void SetOsdLine(int line, OsdLine osd);
  void SetColor(const ColorParams& params);
  ColorParams Color() const;
  void SetSound(bool on);
  void SetVolume(int volume);
  void SetStreamMode(int mode);
  void SetDelay(int minMs, int maxMs);
  void Redraw();

  // The picture shown last, as BGR rows at its decoded size.
  bool LastPicture(Picture& picture) const;

  void Hold(bool hold);
  bool WaitIdle(int timeoutMs);
  int PicturesDecoded() const { return pictures_.load(); }
  long long AudioSamples() const { return audioSamples_.load(); }

 private:
  struct Item {
    int type;
    int param4;
    int param5;
    std::string data;
  };

  void Run();
  bool NextItem(Item& item, bool& reset);
  void Handle(const Item& item);
  void TakeHeader(const Item& item);
  void DecodeVideo(const Item& item);
  void DecodeAudio(const Item& item);
  void PaintLast();
  void Show(AVFrame& picture, int frameType, int64_t timeStampMs);
  void Pace(int64_t timeStampMs);
  // The window, callback and OSD lines, copied for the decoder thread when they change.
  const DisplayTarget& Target();

  // Buffer, shared with the caller's threads.
  mutable std::mutex queueLock_;
  std::condition_variable queueChanged_;
  std::deque<Item> queue_;
  size_t queuedBytes_ = 0;
  size_t capacity_ = 0;
  bool stop_ = false;
  bool hold_ = false;
  bool busy_ = false;
  uint64_t resets_ = 0;
  std::thread worker_;

  // Settings, shared with the caller's threads.
  mutable std::mutex settingsLock_;
  DisplayTarget target_;
  bool targetChanged_ = true;
  ColorParams color_;
  bool colorChanged_ = false;
  bool sound_ = false;
  int volume_ = 100;
  int streamMode_ = 0;
  int maxDelayMs_ = 0;

  // The picture shown last.
  mutable std::mutex pictureLock_;
  FramePtr lastPicture_;
  int lastFrameType_ = 0;

  // Decoder thread only.
  MediaDecoder video_;
  MediaDecoder audio_;
  ColorAdjust adjust_;
  DisplayTarget shownTarget_;
  WindowPainter painter_;
  SoundOut sound_out_;
  int audioRate_ = 8000, audioChannels_ = 1;
  bool waitKeyFrame_ = true;
  uint64_t resetsSeen_ = 0;
  int64_t lastShownStamp_ = -1;

  std::atomic<int> pictures_{0};
  std::atomic<long long> audioSamples_{0};
};

}  // namespace framix
