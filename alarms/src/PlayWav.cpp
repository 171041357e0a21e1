#include "PlayWav.h"

#include "Language.h"
#include "MsgTip.h"

namespace {

constexpr int kNoSoundDeviceText = 30054;

}  // namespace

CPlayWav::~CPlayWav() {
  Stop();
  CloseFirstDevice();
}

MCIERROR CPlayWav::Play(HWND notify, const CString& path) {
  MCI_OPEN_PARMSW open = {};
  open.lpstrElementName = path;
  MCIERROR error = mciSendCommandW(m_nFirstDevice, MCI_OPEN, MCI_OPEN_ELEMENT, reinterpret_cast<DWORD_PTR>(&open));
  if (error != 0) {
    ShowError(error);
    return error;
  }
  m_nPlayDevice = open.wDeviceID;
  MCI_PLAY_PARMS play = {};
  play.dwCallback = reinterpret_cast<DWORD_PTR>(notify);
  error = mciSendCommandW(m_nPlayDevice, MCI_PLAY, MCI_NOTIFY, reinterpret_cast<DWORD_PTR>(&play));
  if (error != 0) {
    // Closed before the tip: a sound asked for while the tip is open must not
    // lose its device to this close.
    Stop();
    ShowError(error);
  }
  return error;
}

MCIERROR CPlayWav::Stop() { return CloseDevice(m_nPlayDevice); }

MCIERROR CPlayWav::CloseFirstDevice() { return CloseDevice(m_nFirstDevice); }

MCIERROR CPlayWav::CloseDevice(MCIDEVICEID& device) {
  if (device == 0) return 0;
  const MCIERROR error = mciSendCommandW(device, MCI_CLOSE, 0, 0);
  if (error != 0) {
    ShowError(error);
  } else {
    device = 0;
  }
  return error;
}

// The flag is set before the tip shows, so alarms that come while it is open
// add no second one.
void CPlayWav::ShowError(MCIERROR code) {
  if (code != MCIERR_WAVE_OUTPUTSUNSUITABLE) {
    ShowText(MciErrorText(code));
  } else if (!m_bNoDeviceShown) {
    m_bNoDeviceShown = true;
    ShowText(LangText(kNoSoundDeviceText));
  }
}

void CPlayWav::ShowText(const CString& text) { ShowMsgTip(text, CString(), 0); }

CString MciErrorText(MCIERROR code) {
  wchar_t text[256] = {};
  if (!mciGetErrorStringW(code, text, 256) || text[0] == 0) wcscpy(text, L"Unknown Error");
  return text;
}
