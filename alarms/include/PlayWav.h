// The alarm sound player: one sound file at a time through the media control
// interface; the end of a play is told to the notify window as MM_MCINOTIFY.
// Every media error is shown to the user; that no sound device is installed
// only once, however often a sound is played.
#pragma once

#include <atlstr.h>
#include <mmsystem.h>

class CPlayWav {
 public:
  CPlayWav() = default;
  CPlayWav(const CPlayWav&) = delete;
  CPlayWav& operator=(const CPlayWav&) = delete;
  virtual ~CPlayWav();

  // Opens and starts the file; 0, else the media error (shown already).
  MCIERROR Play(HWND notify, const CString& path);
  // Closes the playing sound; 0 when nothing was open.
  MCIERROR Stop();
  MCIERROR CloseFirstDevice();
  BOOL IsPlaying() const { return m_nPlayDevice != 0; }

 protected:
  virtual void ShowText(const CString& text);

 private:
  // A failed close keeps the id, so a later close tries again.
  MCIERROR CloseDevice(MCIDEVICEID& device);
  void ShowError(MCIERROR code);

  MCIDEVICEID m_nFirstDevice = 0;
  MCIDEVICEID m_nPlayDevice = 0;
  bool m_bNoDeviceShown = false;
};

// The text of a media error.
CString MciErrorText(MCIERROR code);
