// CVoiceBroadcast: the one broadcast session (the operator's voice to the
// main devices of several vehicles) of the program on the media library. UI
// thread only; the library's reports reach the notify window as
// WM_VOICE_BROADCAST_MSG.
#pragma once

#include <windows.h>

#include <list>

#include "StaticObject.h"
#include "VoiceNotify.h"

class CVoiceBroadcast : public CStaticObject<CVoiceBroadcast>, public CVoiceNotify {
 public:
  ~CVoiceBroadcast() override;

  // 1 when a session is open already; 0 started; else the library's code.
  int Start(const std::list<int>& devIds, int codec);
  int Stop();
  void SetNotify(HWND hWnd) { CVoiceNotify::SetNotify(hWnd, WM_VOICE_BROADCAST_MSG); }
  BOOL IsOpen() const { return m_hBroadcast != 0; }
  // The library's session handle, 0 when none.
  int GetHandle() const { return m_hBroadcast; }

 private:
  friend class CStaticObject<CVoiceBroadcast>;
  CVoiceBroadcast() = default;

  int m_hBroadcast = 0;
};
