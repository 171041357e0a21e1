// The event pane's actions on alarm rows: the handling window, the picture
// window and the list's clicks.
#include <cstring>
#include <string>

#include "ConfigSelvoINI.h"
#include "DevActionInfo.h"
#include "DlgAlarmDeal.h"
#include "DlgPaneEvent.h"
#include "Language.h"
#include "PluginAlarmMgr.h"
#include "SvrVersion.h"
#include "TrakonDlg.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"
#include "xVirtualAlarmData.h"

namespace {

constexpr int16_t kTypeEmergency = 2;
constexpr int16_t kTypePictureAlarm = 38;
constexpr int16_t kTypeWithSubType = 113;
constexpr int16_t kTypeAdasAttachment = 130;
// Device events of these sub-types belong to the client page plug-in.
constexpr int16_t kInfoClientPage1 = 1;
constexpr int16_t kInfoClientPage2 = 2;
constexpr uint8_t kLinkShowsAlarmDeal = 0x04;
// The plug-ins read an alarm from its GUID on.
constexpr size_t kPaneAlarmPluginPart = offsetof(_GPSVehicleAlarm, szGuid);

CDlgAlarmDeal* MainAlarmDeal() {
  CTrakonDlg* main = CTrakonDlg::GetMainDlg();
  return main != nullptr ? main->GetAlarmDealDlg() : nullptr;
}

// The linkage the alarm's plug-in keeps for the vehicle asks for the
// handling window.
bool LinkageShowsAlarmDeal(const _GPSVehicleAlarm& alarm) {
  const std::string idno(alarm.szDevIDNO, strnlen(alarm.szDevIDNO, sizeof(alarm.szDevIDNO)));
  CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindByDevIdno(idno.c_str());
  if (vehicle == nullptr) return false;
  const void* part = reinterpret_cast<const char*>(&alarm) + kPaneAlarmPluginPart;
  const CPluginAlarmEntity* plugin = CPluginAlarmMgr::GetInstance()->FindShowingPlugin(part);
  if (plugin == nullptr || plugin->PA_GetDevAction == nullptr) return false;
  DevActionInfo action;
  std::memset(&action, 0, sizeof(action));
  action.nVehicleId = vehicle->GetId();
  // The linkage editors key their records by alarm type.
  action.nAlarmType = alarm.sAlarmType;
  plugin->PA_GetDevAction(&action);
  return (action.Settings.ucSwitches & kLinkShowsAlarmDeal) != 0;
}

}  // namespace

void CDlgPaneEvent::QueueAlarmForHandling(const xVirtualAlarmData& row, bool show) {
  CDlgAlarmDeal* deal = MainAlarmDeal();
  if (deal == nullptr || !deal->GetSafeHwnd()) return;
  if (show && !deal->IsWindowVisible()) deal->ShowWindow(SW_SHOWNA);
  deal->AddAlarm(row);
}

void CDlgPaneEvent::MarkAlarmHandled(const _GPSVehicleAlarm& alarm) {
  const std::string guid(alarm.szGuid, strnlen(alarm.szGuid, sizeof(alarm.szGuid)));
  if (guid.empty()) return;
  bool marked = false;
  for (xVirtualAlarmData* row : m_lstAlarms) {
    const std::string listed(row->Alarm.szGuid, strnlen(row->Alarm.szGuid, sizeof(row->Alarm.szGuid)));
    if (_stricmp(listed.c_str(), guid.c_str()) != 0) continue;
    row->SetHandled(alarm.ucHandleFlags);
    marked = true;
  }
  if (marked) RefreshAlarmList();
}

bool CDlgPaneEvent::CanHandleAlarm(const xVirtualAlarmData& row) {
  if (CConfigSelvoINI::GetInstance()->IsShowAlarmDeal() == 0 || row.Alarm.ucHandleFlags != 0) return false;
  if (row.Alarm.sAlarmType == kTypeEmergency) return true;
  return CSvrVersion::IsVersion2() && LinkageShowsAlarmDeal(row.Alarm);
}

void CDlgPaneEvent::ShowAlarmDeal() {
  if (m_lists[LIST_ALARM].GetSelectedCount() == 0) return;
  ShowAlarmDealFor(ListedAlarmRow(m_lists[LIST_ALARM].GetSelectionMark()));
}

// The row the operator chose is queued even when its type is not one the
// window takes by itself, so the window never comes up without it.
void CDlgPaneEvent::ShowAlarmDealFor(const xVirtualAlarmData* row) {
  if (!CSvrVersion::IsVersion2() && CConfigSelvoINI::GetInstance()->IsShowAlarmDeal() == 0) return;
  CDlgAlarmDeal* deal = MainAlarmDeal();
  if (deal == nullptr || !deal->GetSafeHwnd()) return;
  deal->ShowWindow(SW_SHOW);
  if (row != nullptr && CanHandleAlarm(*row)) {
    deal->ShowAlarm(*row);
  } else if (deal->GetCount() > 0) {
    deal->SelectAlarm(0);
  }
}

BOOL CDlgPaneEvent::OnListNotify(const NMHDR* header) {
  const bool alarms = header->idFrom == IDC_LIST_ALARM;
  if (alarms && header->code == NM_CLICK) {
    OnAlarmClick(reinterpret_cast<const NMITEMACTIVATE*>(header)->iItem);
    return TRUE;
  }
  if (alarms && header->code == NM_DBLCLK) {
    OnAlarmDblClk(reinterpret_cast<const NMITEMACTIVATE*>(header)->iItem);
    return TRUE;
  }
  if (header->code == NM_RCLICK && (alarms || header->idFrom == IDC_LIST_EVENT)) {
    if (alarms) ShowAlarmDeviceInTree(reinterpret_cast<const NMITEMACTIVATE*>(header)->iItem);
    PopUpListMenu(alarms ? LIST_ALARM : LIST_EVENT);
    return TRUE;
  }
  return FALSE;
}

// Clear, delete the selected row, and handle its alarm when it may be.
void CDlgPaneEvent::AppendAlarmMenu(CMenu& menu) {
  CXListCtrl& list = m_lists[LIST_ALARM];
  if (GetAlarmCount() == 0) return;
  menu.AppendMenu(MF_STRING, ID_CLEAR_ALARMS, LangText(20029));
  const int mark = list.GetSafeHwnd() ? list.GetSelectionMark() : -1;
  const xVirtualAlarmData* row = ListedAlarmRow(mark);
  if (row == nullptr) return;
  menu.AppendMenu(MF_STRING, ID_DELETE_ALARM, LangText(20044));
  if (CanHandleAlarm(*row)) menu.AppendMenu(MF_STRING, ID_ALARM_DEAL, LangText(84134));
  AppendDeviceCommands(menu, *row);
}

void CDlgPaneEvent::DeleteSelectedAlarm() {
  CXListCtrl& list = m_lists[LIST_ALARM];
  if (list.GetSafeHwnd() && list.GetSelectionMark() >= 0) DeleteAlarmAt(list.GetSelectionMark() + m_nRowsAboveList);
}

// The alarm is copied first: the modal windows a double click may open let
// new alarms push its row out of the list.
void CDlgPaneEvent::OnAlarmDblClk(int item) {
  const xVirtualAlarmData* row = ListedAlarmRow(item);
  CTrakonDlg* main = CTrakonDlg::GetMainDlg();
  if (row == nullptr) return;
  const xVirtualAlarmData chosen = *row;
  if (main != nullptr) OpenAlarm(*main, chosen.Alarm);
  if (CanHandleAlarm(chosen)) ShowAlarmDealFor(&chosen);
}

void CDlgPaneEvent::OpenAlarm(CTrakonDlg& main, const _GPSVehicleAlarm& alarm) {
  if (alarm.sAlarmType == kTypePictureAlarm) {
    main.ShowAlarmInPicWindow(alarm);
  } else if (alarm.sAlarmType == kTypeAdasAttachment) {
    main.ShowAlarmPicture(&alarm);
  } else if (alarm.sAlarmType == kTypeWithSubType) {
    if (alarm.sAlarmInfo == kInfoClientPage1 || alarm.sAlarmInfo == kInfoClientPage2) {
      main.ShowAlarmInClientPage(alarm);
    } else {
      main.DispatchToAlarm(alarm, this);
    }
  }
}

void CDlgPaneEvent::OnBtnMediaList() {
  if (CTrakonDlg* main = CTrakonDlg::GetMainDlg()) main->ShowMediaList();
}

