#include "PlayWav.h"

#include "MsgTip.h"

CPlayWav::~CPlayWav() {
  Stop();
  CloseFirstDevice();
}

MCIERROR CPlayWav::Play(HWND notify, const CString& path) {
  MCI_OPEN_PARMSW open = {};
  open.lpstrElementName = path;
  MCIERROR error = mciSendCommandW(m_nFirstDevice, MCI_OPEN, MCI_OPEN_ELEMENT, reinterpret_cast<DWORD_PTR>(&open));
  if (error != 0) {
    ShowMciError(error);
    return error;
  }
  m_nPlayDevice = open.wDeviceID;
  MCI_PLAY_PARMS play = {};
  play.dwCallback = reinterpret_cast<DWORD_PTR>(notify);
  error = mciSendCommandW(m_nPlayDevice, MCI_PLAY, MCI_NOTIFY, reinterpret_cast<DWORD_PTR>(&play));
  if (error != 0) {
    ShowMciError(error);
    Stop();
  }
  return error;
}

MCIERROR CPlayWav::Stop() { return CloseDevice(m_nPlayDevice); }

MCIERROR CPlayWav::CloseFirstDevice() { return CloseDevice(m_nFirstDevice); }

MCIERROR CPlayWav::CloseDevice(MCIDEVICEID& device) {
  if (device == 0) return 0;
  const MCIERROR error = mciSendCommandW(device, MCI_CLOSE, 0, 0);
  if (error != 0) {
    ShowMciError(error);
  } else {
    device = 0;
  }
  return error;
}

void ShowMciError(MCIERROR code) {
  if (code == 0) return;
  wchar_t text[256] = {};
  if (!mciGetErrorStringW(code, text, 256) || text[0] == 0) wcscpy(text, L"Unknown Error");
  ShowMsgTip(text, CString(), 0);
}
