// Video, audio and window options of [CONFIG].
#include "ConfigNames.h"
#include "ConfigSelvoINI.h"

int CConfigSelvoINI::GetViewMode() { return m_nViewMode; }
void CConfigSelvoINI::SetViewMode(int value) { SetMember(m_nViewMode, SECTION_CONFIG, KEY_VIEWMODE, value); }
int CConfigSelvoINI::GetViewSize() { return m_nViewSize; }
void CConfigSelvoINI::SetViewSize(int value) { SetMember(m_nViewSize, SECTION_CONFIG, KEY_VIEWSIZE, value); }
int CConfigSelvoINI::GetCntMode() { return m_nCntMode; }
void CConfigSelvoINI::SetCntMode(int value) { SetMember(m_nCntMode, SECTION_CONFIG, KEY_CNTMODE, value); }
int CConfigSelvoINI::GetDelayMinSec() { return m_nDelayMinSec; }
void CConfigSelvoINI::SetDelayMinSec(int value) { SetMember(m_nDelayMinSec, SECTION_CONFIG, KEY_DELAYMINSEC, value); }
int CConfigSelvoINI::GetDelayMaxSec() { return m_nDelayMaxSec; }
void CConfigSelvoINI::SetDelayMaxSec(int value) { SetMember(m_nDelayMaxSec, SECTION_CONFIG, KEY_DELAYMAXSEC, value); }

int CConfigSelvoINI::GetDragMainStream() { return ConfigInt(SECTION_CONFIG, KEY_DRAGMAINSTREAM, 0); }

void CConfigSelvoINI::SetDragMainStream(int value) {
  m_nDragMainStream = value;
  WriteMainStreamOptions(value, m_nDbClkMainStream);
}

int CConfigSelvoINI::GetDDrawRGB16() { return ConfigInt(SECTION_CONFIG, KEY_DDRAWRGB16, 0); }
void CConfigSelvoINI::SetDDrawRGB16(int value) { SetMember(m_nDDrawRGB16, SECTION_CONFIG, KEY_DDRAWRGB16, value); }
int CConfigSelvoINI::GetPolling() { return m_nPolling; }
void CConfigSelvoINI::SetPolling(int value) { SetMember(m_nPolling, SECTION_CONFIG, KEY_POLLING, value); }
int CConfigSelvoINI::GetPreVideoCoverTip() { return m_nPreVideoCoverTip; }
int CConfigSelvoINI::GetPreVideoCover() { return m_nPreVideoCover; }
int CConfigSelvoINI::GetVideoClose() { return m_nVideoClose; }
void CConfigSelvoINI::SetVideoClose(int value) { SetMember(m_nVideoClose, SECTION_CONFIG, KEY_VIDEO_COLSE, value); }
int CConfigSelvoINI::GetVideoAutoClose() { return m_nVideoAutoClose; }

void CConfigSelvoINI::SetVideoAutoClose(int value) {
  SetMember(m_nVideoAutoClose, SECTION_CONFIG, KEY_VIDEO_AUTO_COLSE, value);
}

int CConfigSelvoINI::GetVideoAutoCloseTcpDisconnect() { return m_nVideoAutoCloseTcpDisconnect; }

void CConfigSelvoINI::SetVideoAutoCloseTcpDisconnect(int value) {
  SetMember(m_nVideoAutoCloseTcpDisconnect, SECTION_CONFIG, KEY_VIDEO_AUTO_COLSE_TCP_DISCONNECT, value);
}

int CConfigSelvoINI::GetVoiceClose() { return ConfigInt(SECTION_CONFIG, KEY_VOCIE_CLOSE, 0); }
void CConfigSelvoINI::SetVoiceClose(int value) { SetConfigInt(SECTION_CONFIG, KEY_VOCIE_CLOSE, value); }
int CConfigSelvoINI::GetSoundOpen() { return ConfigInt(SECTION_CONFIG, L"SOUND_OPEN", 0); }
void CConfigSelvoINI::SetSoundOpen(int value) { SetConfigInt(SECTION_CONFIG, L"SOUND_OPEN", value); }
int CConfigSelvoINI::GetOpenVideo() { return ConfigInt(SECTION_CONFIG, L"OpenVideo", 0); }
void CConfigSelvoINI::SetOpenVideo(int value) { SetConfigInt(SECTION_CONFIG, L"OpenVideo", value); }
int CConfigSelvoINI::IsSavePic() { return ConfigInt(SECTION_CONFIG, L"IsSavePic", 0); }
void CConfigSelvoINI::SetSavePic(int value) { SetConfigInt(SECTION_CONFIG, L"IsSavePic", value); }
int CConfigSelvoINI::GetOsd() { return ConfigInt(SECTION_CONFIG, L"OSD", 0); }
int CConfigSelvoINI::GetOsdColor() { return ConfigInt(SECTION_CONFIG, L"OSDCOLOR", 2263842); }
int CConfigSelvoINI::IsShowViewTitle() { return ConfigInt(SECTION_CONFIG, L"IS_SHOW_VIWE_TITLE", 1); }
void CConfigSelvoINI::SetShowViewTitle(int value) { SetConfigInt(SECTION_CONFIG, L"IS_SHOW_VIWE_TITLE", value); }

int CConfigSelvoINI::GetVideoTip3_4() {
  return ConfigIntOnce(m_onceVideoTip3_4, SECTION_CONFIG, L"VideoTip3_4", 0);
}

int CConfigSelvoINI::GetMultiScreen() { return ConfigInt(SECTION_CONFIG, L"MULI_SCREEN", 1); }
void CConfigSelvoINI::SetMultiScreen(int value) { SetConfigInt(SECTION_CONFIG, L"MULI_SCREEN", value); }
int CConfigSelvoINI::GetPrintNotes() { return ConfigInt(SECTION_CONFIG, L"PrintNotes", 0); }
void CConfigSelvoINI::SetPrintNotes(int value) { SetConfigInt(SECTION_CONFIG, L"PrintNotes", value); }
int CConfigSelvoINI::GetSnapshotCtrlBtn() { return ConfigInt(SECTION_CONFIG, L"SnapshotCtrlBtn", 1); }
void CConfigSelvoINI::SetSnapshotCtrlBtn(int value) { SetConfigInt(SECTION_CONFIG, L"SnapshotCtrlBtn", value); }
int CConfigSelvoINI::GetAlarmCkClose() { return m_nAlarmCkClose; }

void CConfigSelvoINI::SetAlarmCkClose(int value) {
  SetMember(m_nAlarmCkClose, SECTION_CONFIG, KEY_ALARMCKCLOSE, value);
}

int CConfigSelvoINI::GetAlarmCount() { return m_nAlarmCount; }
void CConfigSelvoINI::SetAlarmCount(int value) { SetMember(m_nAlarmCount, SECTION_CONFIG, KEY_ALARMCOUNT, value); }
int CConfigSelvoINI::GetTimeLogout() { return ConfigInt(SECTION_CONFIG, L"TimeLogout", 0); }
void CConfigSelvoINI::SetTimeLogout(int value) { SetConfigInt(SECTION_CONFIG, L"TimeLogout", value); }
