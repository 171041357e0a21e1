// CVoiceMonitor: the one listening session (the sound of one device channel)
// of the program on the media library. UI thread only; the library's reports
// reach the notify window as WM_VOICE_MONITOR_MSG.
#pragma once

#include <windows.h>
// The Windows PlaySound name, so the member reads the same in every source.
#include <mmsystem.h>

#include "VoiceNotify.h"

class CVoiceMonitor : public CVoiceNotify {
 public:
  // The channel that asks for the device's default sound.
  static constexpr int kDefaultAudio = 98;

  static CVoiceMonitor* GetInstance();
  static void ReleaseInstance();
  virtual ~CVoiceMonitor();

  // 1 when a session is open already or the device or channel is unknown;
  // 0 started; else the library's code.
  int Start(int devId, int channel);
  int Stop();
  int PlaySound();
  void SetVolume(int volume);
  void SetNotify(HWND hWnd) { CVoiceNotify::SetNotify(hWnd, WM_VOICE_MONITOR_MSG); }
  BOOL IsOpen() const { return m_hMonitor != 0; }
  // The library's session handle, 0 when none.
  int GetHandle() const { return m_hMonitor; }
  BOOL IsMonitoring(int devId, int channel) const { return m_nDevId == devId && m_nChannel == channel; }
  int GetDevId() const { return m_nDevId; }
  int GetChannel() const { return m_nChannel; }

 private:
  CVoiceMonitor();

  int m_nDevId = 0;
  int m_nChannel = -1;
  int m_hMonitor = 0;
};
