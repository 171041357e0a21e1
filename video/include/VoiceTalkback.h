// CVoiceTalkback: the one talk-back session (two-way conversation with one
// device) of the program on the media library. UI thread only; the library's
// reports reach the notify window as WM_VOICE_TALKBACK_MSG.
#pragma once

#include <windows.h>
// The Windows PlaySound name, so the member reads the same in every source.
#include <mmsystem.h>

#include "VoiceNotify.h"

class CVoiceTalkback : public CVoiceNotify {
 public:
  static CVoiceTalkback* GetInstance();
  static void ReleaseInstance();
  virtual ~CVoiceTalkback();

  // 1 when a session is open already; 0 started; else the library's code.
  int Start(const wchar_t* idno, int codec);
  // 1 when no session is open; else 0.
  int Stop();
  int PlaySound();
  void SetVolume(int volume);
  void SetNotify(HWND hWnd) { CVoiceNotify::SetNotify(hWnd, WM_VOICE_TALKBACK_MSG); }
  BOOL IsOpen() const { return m_hTalkback != 0; }
  // The library's session handle, 0 when none.
  int GetHandle() const { return m_hTalkback; }
  BOOL IsTalkingWith(const wchar_t* idno) const;

 private:
  CVoiceTalkback();

  wchar_t m_szDevIdno[32] = {};
  int m_hTalkback = 0;
};
