/*
 * Collects one WiFi download task for the vehicle found by m_nDevId and leaves it in m_Record when
 * the dialog ends with IDOK. OnInitDialog binds the controls and has FillLists store the record's
 * own codes as item data, so OnSave copies codes and never parses display text. Both ways to
 * finish go through OnSave: the save button directly, the choose button after SelectConfigDevices
 * has filled m_vecVehicles. A refused time range keeps the dialog open.
 */
#include "DlgAddTask.h"

#include <cstring>

#include "DlgPrarmerConfDevSel.h"
#include "FileTaskText.h"
#include "FileTaskWindowHelpers.h"
#include "Language.h"
#include "MsgTip.h"
#include "ProgramResources.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"

namespace {

// Joins the day of the date picker with the clock of the time picker, because each picker's value
// carries both parts and only one of them is meant. Milliseconds and day of week stay 0.
SYSTEMTIME DloadTaskTime(const COleDateTime& date, const COleDateTime& time) {
  SYSTEMTIME value = {};
  value.wYear = static_cast<WORD>(date.GetYear());
  value.wMonth = static_cast<WORD>(date.GetMonth());
  value.wDay = static_cast<WORD>(date.GetDay());
  value.wHour = static_cast<WORD>(time.GetHour());
  value.wMinute = static_cast<WORD>(time.GetMinute());
  value.wSecond = static_cast<WORD>(time.GetSecond());
  return value;
}

// Seconds since midnight, 0 to 86399; 23:59:59 gives 82800 + 3540 + 59 = 86399. The date part is
// ignored, so two times compare correctly whatever day their pickers hold.
int SecondsOfDay(const COleDateTime& time) { return time.GetHour() * 3600 + time.GetMinute() * 60 + time.GetSecond(); }

}  // namespace

CDlgAddTask::CDlgAddTask(int devId, CWnd* pParent) : CDlgPopupBase(IDD, pParent), m_nDevId(devId) {
  RegisterProgramResources();
}

BOOL CDlgAddTask::OnInitDialog() {
  CDlgPopupBase::OnInitDialog();
  // The lookup may find nothing; the title then stays the bare text and FillLists offers no single
  // channels.
  CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindByDevId(m_nDevId);
  CString title = LangText(10034);
  if (vehicle != nullptr) title += L" - " + vehicle->GetName() + L" - " + LangText(16126);
  SetWindowText(title);
  const struct {
    int id;
    int text;
  } labels[] = {{1570, 82501}, {1228, 35005}, {1229, 35006}, {1033, 82518}, {1575, 10004},
                {1231, 35026}, {1230, 35025}, {1577, 82503}, {IDC_ALARMS_LABEL, 34003}};
  for (const auto& label : labels) SetDlgItemText(label.id, LangText(label.text));
  m_btnSave.SubclassDlgItem(IDC_SAVE, this);
  m_btnClose.SubclassDlgItem(IDC_CLOSE, this);
  m_btnChoose.SubclassDlgItem(IDC_CHOOSE, this);
  m_btnSave.SetWindowText(LangText(10001));
  m_btnClose.SetWindowText(LangText(10003));
  m_btnChoose.SetWindowText(LangText(30023));
  // The cast gives the braced list one element type, which the range-for needs to deduce it.
  for (CCxTextButton* button : {&m_btnSave, &m_btnClose, static_cast<CCxTextButton*>(&m_btnChoose)}) button->SetImages();
  BindTodayRange(this, m_dtBeginDate, IDC_BEGIN_DATE, m_dtBeginTime, IDC_BEGIN_TIME, m_dtEndDate, IDC_END_DATE, m_dtEndTime,
                 IDC_END_TIME);
  // This limit counts characters while the record's fields count UTF-8 bytes, and a Chinese
  // character takes three. OnSave therefore still cuts both texts by bytes.
  SendDlgItemMessage(IDC_LABEL, EM_LIMITTEXT, kMaxText, 0);
  SendDlgItemMessage(IDC_REMARK, EM_LIMITTEXT, kMaxText, 0);
  m_cbRecordType.SubclassDlgItem(IDC_RECORD_TYPE, this);
  m_cbChannel.SubclassDlgItem(IDC_CHANNEL, this);
  m_lstAlarms.SubclassDlgItem(IDC_ALARMS, this);
  // Works through the three controls bound just above, so it must follow their subclassing.
  FillLists(vehicle);
  m_lstAlarms.EnableWindow(FALSE);
  if (CWnd* label = GetDlgItem(IDC_ALARMS_LABEL)) label->EnableWindow(FALSE);
  return TRUE;
}

// Item data carries what the record stores. The first channel row holds kDloadAllChannels and the
// row of channel n holds n - 1, so channel 3 is saved as 2. A null vehicle leaves only the row for
// all channels.
void CDlgAddTask::FillLists(CVehicleBase* vehicle) {
  for (int type = 1; type <= 3; ++type) {
    m_cbRecordType.SetItemData(m_cbRecordType.AddString(LangText(82510 + type)), static_cast<DWORD_PTR>(type));
  }
  m_cbRecordType.SetCurSel(0);
  m_cbChannel.SetItemData(m_cbChannel.AddString(LangText(27082)), kDloadAllChannels);
  const int channels = vehicle != nullptr ? vehicle->GetChannelCount() : 0;
  for (int channel = 1; channel <= channels; ++channel) {
    CString text;
    text.Format(L"%s%d", LangText(10004).GetString(), channel);
    m_cbChannel.SetItemData(m_cbChannel.AddString(text), static_cast<DWORD_PTR>(channel - 1));
  }
  m_cbChannel.SetCurSel(0);
  m_lstAlarms.SetExtendedStyle(m_lstAlarms.GetExtendedStyle() | LVS_EX_CHECKBOXES);
  m_lstAlarms.InsertColumn(0, L"", LVCFMT_LEFT, 120);
  for (int i = 0; i < 7; ++i) {
    const int row = m_lstAlarms.InsertItem(i, LangText(16127 + i));
    // Row i carries bit i, so the seven rows hold 1, 2, 4 and so on up to 64 and can be combined
    // with OR.
    m_lstAlarms.SetItemData(row, static_cast<DWORD_PTR>(1) << i);
  }
}

BOOL CDlgAddTask::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED) {
    switch (LOWORD(wParam)) {
      case IDC_SAVE: OnSave(); return TRUE;
      case IDC_CLOSE: EndDialog(IDCANCEL); return TRUE;
      case IDC_CHOOSE: OnChooseDevices(); return TRUE;
      default: break;
    }
  }
  return CDlgPopupBase::OnCommand(wParam, lParam);
}

BOOL CDlgAddTask::PreTranslateMessage(MSG* pMsg) {
  return PassKeyPastDialog(pMsg) || CDlgPopupBase::PreTranslateMessage(pMsg);
}

void CDlgAddTask::OnSave() {
  COleDateTime beginDate, beginTime, endDate, endTime;
  m_dtBeginDate.GetTime(beginDate);
  m_dtBeginTime.GetTime(beginTime);
  m_dtEndDate.GetTime(endDate);
  m_dtEndTime.GetTime(endTime);
  const SYSTEMTIME begin = DloadTaskTime(beginDate, beginTime);
  const SYSTEMTIME end = DloadTaskTime(endDate, endTime);
  // Packs a day into one comparable number: 5 March 2024 becomes 20240000 + 300 + 5 = 20240305, so
  // a later day is always the larger value.
  const auto dayOf = [](const SYSTEMTIME& t) { return t.wYear * 10000 + t.wMonth * 100 + t.wDay; };
  // On the same day the start must be strictly earlier, so equal times are refused too. Across
  // different days the clock times don't matter.
  if (dayOf(begin) > dayOf(end) || (dayOf(begin) == dayOf(end) && SecondsOfDay(beginTime) >= SecondsOfDay(endTime))) {
    ShowMsgTip(LangText(27029), L"", 0);
    return;
  }
  // The record is cleared first because the text copies below write no terminator of their own;
  // they rely on the zeros left behind them. That holds while kMaxTextBytes is smaller than the
  // 256-byte fields.
  m_Record = DloadTaskRecord{};
  if (CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindByDevId(m_nDevId)) {
    std::strncpy(m_Record.szIdno, vehicle->GetIdno(), sizeof(m_Record.szIdno) - 1);
    m_Record.nChannel = static_cast<int32_t>(m_cbChannel.GetItemData(m_cbChannel.GetCurSel()));
    m_Record.nRecordType = static_cast<int32_t>(m_cbRecordType.GetItemData(m_cbRecordType.GetCurSel()));
    m_Record.stBegin = begin;
    m_Record.stEnd = end;
    CString text;
    GetDlgItemText(IDC_LABEL, text);
    std::string bytes = Utf8Cut(text, kMaxTextBytes);
    std::memcpy(m_Record.szLabel, bytes.data(), bytes.size());
    GetDlgItemText(IDC_REMARK, text);
    bytes = Utf8Cut(text, kMaxTextBytes);
    std::memcpy(m_Record.szRemark, bytes.data(), bytes.size());
    if (m_Record.nRecordType == 4 || m_Record.nRecordType == 5) {
      for (int row = 0; row < m_lstAlarms.GetItemCount(); ++row) {
        if (m_lstAlarms.GetCheck(row)) m_Record.nAlarmMask |= static_cast<int32_t>(m_lstAlarms.GetItemData(row));
      }
    }
  }
  EndDialog(IDOK);
}

// The old selection is dropped first, so an empty list afterwards means that nothing was chosen,
// and the dialog just stays open. With a selection the task is saved at once, under the same range
// check as the save button.
void CDlgAddTask::OnChooseDevices() {
  m_vecVehicles.clear();
  SelectConfigDevices(m_vecVehicles);
  if (!m_vecVehicles.empty()) OnSave();
}
