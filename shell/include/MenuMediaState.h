// What the voice and recording objects report while a context menu is built:
// whether the start or the stop item of talk-back, listening and recording is
// offered. The menu builder keeps the client's own unless a test sets one.
#pragma once

class IMenuMediaState {
 public:
  virtual ~IMenuMediaState() = default;
  // The talk-back object talks to the device with exactly this IDNO.
  virtual bool IsTalkingTo(const char* idno) = 0;
  virtual bool IsListeningTo(int devId, int channel) = 0;
  // A manual local recording of the channel runs, by the device id its
  // live video plays under (the vehicle's main device's).
  virtual bool IsRecording(int devId, int channel) = 0;
};
