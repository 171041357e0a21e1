// The main window's talk-back request for an alarm that asks the operator to
// talk with the vehicle.
#include "TrakonDlg.h"

#include "DevBase.h"
#include "DlgExpiredTip.h"
#include "GpsRecords.h"
#include "VoiceTalkback.h"

void CTrakonDlg::PromptAlarmTalkback(CDevBase* device, const _GPSVehicleAlarm* alarm) {
  if (device == nullptr) return;
  if (CVoiceTalkback::GetInstance()->IsTalkingWith(device->GetIdnoText())) return;
  const int devId = device->GetDevId();
  if (IsIconic()) ShowWindow(SW_RESTORE);
  CString time;
  time.Format(L"%02d:%02d:%02d", alarm->AlarmTime.Hour(), alarm->AlarmTime.Minute(), alarm->AlarmTime.Second());
  ShowTalkbackRequest(devId, device->GetVehicleName(), time);
}

void CTrakonDlg::ShowTalkbackRequest(int devId, const CString& vehicleName, const CString& alarmTime) {
  ShowExpiredTip(CDlgExpiredTip::MODE_REQUEST, 0, devId, vehicleName, alarmTime);
}
