// Plays a wave through ALSA on a worker thread.
#pragma once

#include <atomic>
#include <functional>
#include <thread>

#include "WaveFile.h"

namespace qw::sound {

class WavePlayer {
 public:
  // Whether sound can be played: QORVI_SOUND_DEVICE is neither "none" nor
  // "null" and the "default" ALSA device opens.
  static bool DeviceAvailable();
  // QORVI_SOUND_DEVICE is "null": a device that hears nothing, whose plays
  // last as long as the sound would.
  static bool NullDevice();

  // Starts playing at once; `finished(completed)` runs on the worker at the
  // end (completed false when stopped or the device failed).
  WavePlayer(WaveFile wave, std::function<void(bool completed)> finished);
  ~WavePlayer();
  WavePlayer(const WavePlayer&) = delete;
  WavePlayer& operator=(const WavePlayer&) = delete;

 private:
  void Play();

  WaveFile wave_;
  std::function<void(bool)> finished_;
  std::atomic<bool> stop_{false};
  std::thread worker_;
};

}  // namespace qw::sound
