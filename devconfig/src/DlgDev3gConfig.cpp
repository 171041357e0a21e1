/*
 * Shows and edits the traffic-monitoring record of one device. Opening the window or pressing
 * Refresh starts a read, whose reply fills m_param and the controls and enables the settings. OK
 * checks the edits, copies them into m_param and sends the whole record back, while Clear and
 * Adjust use calls of their own. Read, set and clear each have a handle and a reply message: a
 * static callback posts the reply through PostReply, and the handler releases both message and
 * handle. The device has to be set before the window opens, because OnInitDialog already starts a
 * read.
 */
#include "DlgDev3gConfig.h"

#include <cstring>
#include <cwchar>

#include "CodeText.h"
#include "DevBase.h"
#include "DialogUtils.h"
#include "Dlg3gFlowManualAdjust.h"
#include "Language.h"
#include "McReply.h"
#include "MsgTip.h"
#include "ProgramResources.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"
#include "wirox.h"
#include "wirox_tasks.h"

namespace {

CString FormatMb(double value) {
  CString text;
  text.Format(L"%0.2f", value);
  return text;
}

CString FormatInt(int value) {
  CString text;
  text.Format(L"%d", value);
  return text;
}

// Edits, combo and buttons that follow whether the settings may be changed.
const int kSettingControls[] = {CDlgDev3gConfig::IDC_MONTH_LIMIT, CDlgDev3gConfig::IDC_BILLING_DAY,
                                CDlgDev3gConfig::IDC_DAY_PERCENT, CDlgDev3gConfig::IDC_MONTH_PERCENT,
                                CDlgDev3gConfig::IDC_MONITOR,     CDlgDev3gConfig::IDC_ADJUST,
                                CDlgDev3gConfig::IDC_CLEAR,       IDOK};
// Controls that only mean something while monitoring is on.
const int kMonitorControls[] = {CDlgDev3gConfig::IDC_MONTH_LIMIT,   CDlgDev3gConfig::IDC_DAY_LIMIT,
                                CDlgDev3gConfig::IDC_BILLING_DAY,   CDlgDev3gConfig::IDC_DAY_PERCENT,
                                CDlgDev3gConfig::IDC_MONTH_PERCENT, CDlgDev3gConfig::IDC_DAY_REMIND,
                                CDlgDev3gConfig::IDC_MONTH_REMIND};

}  // namespace

BEGIN_MESSAGE_MAP(CDlgDev3gConfig, CDlgPopupBase)
ON_WM_DESTROY()
ON_CBN_SELCHANGE(CDlgDev3gConfig::IDC_MONITOR, OnMonitorChange)
ON_BN_CLICKED(CDlgDev3gConfig::IDC_REFRESH, OnRefresh)
ON_BN_CLICKED(CDlgDev3gConfig::IDC_CLEAR, OnClear)
ON_BN_CLICKED(CDlgDev3gConfig::IDC_ADJUST, OnAdjust)
ON_MESSAGE(CDlgDev3gConfig::WM_READ_REPLY, OnReadReply)
ON_MESSAGE(CDlgDev3gConfig::WM_SET_REPLY, OnSetReply)
ON_MESSAGE(CDlgDev3gConfig::WM_CLEAR_REPLY, OnClearReply)
END_MESSAGE_MAP()

CDlgDev3gConfig::CDlgDev3gConfig(CWnd* pParent) : CDlgPopupBase(IDD, pParent) { RegisterProgramResources(); }

CDlgDev3gConfig::~CDlgDev3gConfig() {
  ReleaseRequest(m_hRead);
  ReleaseRequest(m_hSet);
  ReleaseRequest(m_hClear);
}

// A year divisible by 100 is a leap year only when 400 divides it too: February has 29 days in
// 2000 and 2024, but 28 in 1900.
int CDlgDev3gConfig::DaysInMonth(int year, int month) {
  switch (month) {
    case 4:
    case 6:
    case 9:
    case 11:
      return 30;
    case 2:
      return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0 ? 29 : 28;
    default:
      return 31;
  }
}

// Counts both today and the billing day. With billing day 15 in a 30-day month, the 10th gives 15
// - 10 + 1 = 6 and the 20th gives 15 + 30 - 20 + 1 = 26; the 15th itself gives the full 30.
int CDlgDev3gConfig::DaysToBillingDay(int today, int billingDay, int daysInMonth) {
  if (today < billingDay) return billingDay - today + 1;
  if (today > billingDay) return billingDay + daysInMonth - today + 1;
  return daysInMonth;
}

void CDlgDev3gConfig::DoDataExchange(CDataExchange* pDX) {
  CDlgPopupBase::DoDataExchange(pDX);
  DDX_Control(pDX, IDOK, m_btnOK);
  DDX_Control(pDX, IDC_REFRESH, m_btnRefresh);
  DDX_Control(pDX, IDCANCEL, m_btnCancel);
  DDX_Control(pDX, IDC_ADJUST, m_btnAdjust);
  DDX_Control(pDX, IDC_CLEAR, m_btnClear);
  DDX_Control(pDX, IDC_MONITOR, m_cmbMonitor);
  DDX_Text(pDX, IDC_DAY_USED, m_strDayUsed);
  DDX_Text(pDX, IDC_MONTH_USED, m_strMonthUsed);
  DDX_Text(pDX, IDC_MONTH_LEFT, m_strMonthLeft);
  DDX_Text(pDX, IDC_DAYS_LEFT, m_strDaysLeft);
  DDX_Text(pDX, IDC_MONTH_LIMIT, m_strMonthLimit);
  DDX_Text(pDX, IDC_DAY_LIMIT, m_strDayLimit);
  DDX_Text(pDX, IDC_BILLING_DAY, m_strBillingDay);
  DDX_Text(pDX, IDC_DAY_PERCENT, m_strDayPercent);
  DDX_Text(pDX, IDC_MONTH_PERCENT, m_strMonthPercent);
}

BOOL CDlgDev3gConfig::OnInitDialog() {
  CDlgPopupBase::OnInitDialog();
  // The callbacks read this stored handle instead of calling into the window object from another
  // thread.
  m_hNotify = GetSafeHwnd();
  const struct {
    int id;
    int text;
  } labels[] = {{1283, 68007}, {1273, 68008}, {1275, 68011}, {1261, 68013}, {1274, 68010}, {1286, 68001},
                {1280, 68019}, {1278, 68017}, {1285, 68028}, {1276, 68015}, {1294, 68009}, {1279, 68005},
                {1292, 68009}, {1405, 68041}, {1403, 68038}, {1262, 68037}, {1404, 68039}, {1277, 68040},
                {1288, 68009}, {1289, 68009}, {1290, 68009}, {1284, 68029}};
  for (const auto& label : labels) SetDlgItemText(label.id, LangText(label.text));
  m_btnAdjust.SetWindowText(LangText(68020));
  m_btnClear.SetWindowText(LangText(68021));
  m_btnOK.SetWindowText(LangText(60007));
  m_btnRefresh.SetWindowText(LangText(39818));
  m_btnCancel.SetWindowText(LangText(10002));
  for (CCxTextButton* button : {&m_btnOK, &m_btnRefresh, &m_btnCancel, &m_btnAdjust, &m_btnClear}) {
    button->SetImages(nullptr, nullptr, nullptr, nullptr);
  }
  CString title = LangText(68001) + L" - ";
  if (m_pDevice != nullptr) {
    const int devId = m_pDevice->GetDevId();
    if (CVehicleBase* owner = CVMgrVehicle::GetInstance()->FindOwner(&devId)) title += owner->GetName();
  }
  SetWindowText(title);
  // The order matters: index 0 is off and index 1 is on, and OnOK sends the index as uiMonitorOn.
  m_cmbMonitor.AddString(LangText(61023));
  m_cmbMonitor.AddString(LangText(61022));
  m_cmbMonitor.SetCurSel(1);
  const struct {
    int id;
    int chars;
  } limits[] = {{IDC_BILLING_DAY, 2}, {IDC_MONTH_LIMIT, 7}, {IDC_DAY_LIMIT, 7}, {IDC_DAY_PERCENT, 2}, {IDC_MONTH_PERCENT, 2}};
  // The lengths match the ranges in ValidateSettings: seven characters hold 1024000, two hold 31
  // or 99.
  for (const auto& limit : limits) SendDlgItemMessage(limit.id, EM_SETLIMITTEXT, limit.chars);
  // OK, Adjust and Clear stay disabled with the edits until a good read has filled m_param, so
  // that no blank record is sent back.
  EnableSettings(FALSE);
  StartRead();
  return TRUE;
}

void CDlgDev3gConfig::OnDestroy() {
  ReleaseRequest(m_hRead);
  ReleaseRequest(m_hSet);
  ReleaseRequest(m_hClear);
  // A callback that still arrives finds no window, and PostMcReply frees its reply.
  m_hNotify = nullptr;
  CDlgPopupBase::OnDestroy();
}

// Clearing the caller's handle makes a second release do nothing; OnDestroy and the destructor
// both release all three.
void CDlgDev3gConfig::ReleaseRequest(void*& request) {
  if (request == nullptr) return;
  WIROX_MCReleaseHandle(request);
  request = nullptr;
}

// Shared by the three callbacks, which differ only in the code they post. After a successful post,
// the handler in the window has to release message.
void CDlgDev3gConfig::PostReply(void* user, UINT code, void* message) {
  const auto* window = static_cast<const CDlgDev3gConfig*>(user);
  PostMcReply(window != nullptr ? window->m_hNotify : nullptr, code, reinterpret_cast<WPARAM>(message), 0, message);
}

void CDlgDev3gConfig::OnReadCB(void* message, void* user) { PostReply(user, WM_READ_REPLY, message); }
void CDlgDev3gConfig::OnSetCB(void* message, void* user) { PostReply(user, WM_SET_REPLY, message); }
void CDlgDev3gConfig::OnClearCB(void* message, void* user) { PostReply(user, WM_CLEAR_REPLY, message); }

void CDlgDev3gConfig::SetStatus(int textId, int result) {
  CString text = LangText(textId);
  if (result != 0) text += GetErrorCodeText(result);
  SetDlgItemText(IDC_STATUS, text);
}

void CDlgDev3gConfig::StartRead() {
  SetStatus(68024);
  if (m_pDevice == nullptr) return;
  WIROX_MCReadNetFlowStatistics(m_pDevice->GetIdno(), this, &CDlgDev3gConfig::OnReadCB, &m_hRead);
}

// Enabling ends in ApplyMonitorState, because the first loop also turns on edits that must stay
// off while monitoring is off.
void CDlgDev3gConfig::EnableSettings(BOOL enable) {
  for (int id : kSettingControls) GetDlgItem(id)->EnableWindow(enable);
  if (!enable) {
    // The day limit and the two reminder ticks are not in kSettingControls, so they need this
    // second pass.
    for (int id : kMonitorControls) GetDlgItem(id)->EnableWindow(FALSE);
    return;
  }
  ApplyMonitorState();
}

void CDlgDev3gConfig::ApplyMonitorState() {
  const BOOL on = m_cmbMonitor.GetCurSel() == 1;
  for (int id : kMonitorControls) GetDlgItem(id)->EnableWindow(on);
}

void CDlgDev3gConfig::OnMonitorChange() { ApplyMonitorState(); }

LRESULT CDlgDev3gConfig::OnReadReply(WPARAM wParam, LPARAM) {
  void* message = reinterpret_cast<void*>(wParam);
  if (message == nullptr) return 0;
  const int result = WIROX_MCMsgGetResult(message);
  int length = 0;
  const void* data = WIROX_MCMsgGetData(message, &length);
  // A reply longer than the 108-byte record is accepted and its tail ignored; a shorter one counts
  // as failed even when result is 0.
  if (result != 0 || data == nullptr || length < static_cast<int>(sizeof(NetFlowParam))) {
    SetStatus(68023, result);
    EnableSettings(FALSE);
  } else {
    // The whole record is kept, so OnOK returns the reserved stretches and the usage figures as
    // they were read.
    std::memcpy(&m_param, data, sizeof(m_param));
    SYSTEMTIME now;
    GetLocalTime(&now);
    m_strDayUsed = FormatMb(m_param.fDayUsed);
    m_strMonthUsed = FormatMb(m_param.fMonthUsed);
    // The figure goes below zero once usage passes the limit: 1000 - 1200.5 shows -200.50.
    m_strMonthLeft = FormatMb(static_cast<double>(m_param.fMonthLimit) - m_param.fMonthUsed);
    m_strDaysLeft = FormatInt(DaysToBillingDay(now.wDay, m_param.nBillingDay, DaysInMonth(now.wYear, now.wMonth)));
    m_strMonthLimit = FormatInt(static_cast<int>(m_param.fMonthLimit));
    m_strDayLimit = FormatInt(static_cast<int>(m_param.fDayLimit));
    m_strDayPercent = FormatInt(m_param.nDayRemindPercent);
    m_strMonthPercent = FormatInt(m_param.nMonthRemindPercent);
    m_strBillingDay = FormatInt(m_param.nBillingDay);
    CheckDlgButton(IDC_DAY_REMIND, m_param.uiDayRemind != 0 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_MONTH_REMIND, m_param.uiMonthRemind != 0 ? BST_CHECKED : BST_UNCHECKED);
    // Has to precede EnableSettings, which reads the selection; SetCurSel sends no change
    // notification that would run OnMonitorChange.
    m_cmbMonitor.SetCurSel(m_param.uiMonitorOn != 0 ? 1 : 0);
    EnableSettings(TRUE);
    SetStatus(68022);
    UpdateData(FALSE);
    ApplyMonitorState();
  }
  WIROX_MCReleaseMsg(message);
  ReleaseRequest(m_hRead);
  return 0;
}

bool CDlgDev3gConfig::ValidateSettings() {
  // With monitoring off the edits are disabled, so their contents are not held against the user.
  if (m_cmbMonitor.GetCurSel() != 1) return true;
  const struct {
    int id;
    int low;
    int high;
    int text;
    int onlyWhenTicked;
  } checks[] = {{IDC_BILLING_DAY, 1, 31, 68027, 0},
                {IDC_MONTH_LIMIT, 0, 1024000, 68042, 0},
                {IDC_DAY_LIMIT, 0, 1024000, 68043, 0},
                {IDC_DAY_PERCENT, 0, 99, 68044, IDC_DAY_REMIND},
                {IDC_MONTH_PERCENT, 0, 99, 68045, IDC_MONTH_REMIND}};
  for (const auto& check : checks) {
    // A percentage is checked only while its reminder is ticked; the other rows carry 0 and are
    // checked each time.
    if (check.onlyWhenTicked != 0 && !IsDlgButtonChecked(check.onlyWhenTicked)) continue;
    if (!ValidateEditIntRange(this, check.id, check.low, check.high)) {
      ShowMsgTip(LangText(check.text), L"", 0);
      return false;
    }
  }
  return true;
}

void CDlgDev3gConfig::OnOK() {
  if (!ValidateSettings()) return;
  UpdateData(TRUE);
  m_param.fMonthLimit = static_cast<float>(std::wcstod(m_strMonthLimit, nullptr));
  m_param.fDayLimit = static_cast<float>(std::wcstod(m_strDayLimit, nullptr));
  int billingDay = static_cast<int>(std::wcstol(m_strBillingDay, nullptr, 10));
  // Still needed because nothing is range-checked while monitoring is off: a leftover 45 becomes
  // 1.
  if (billingDay < 0 || billingDay > 31) billingDay = 1;
  m_param.nBillingDay = billingDay;
  m_param.nDayRemindPercent = static_cast<int32_t>(std::wcstol(m_strDayPercent, nullptr, 10));
  m_param.nMonthRemindPercent = static_cast<int32_t>(std::wcstol(m_strMonthPercent, nullptr, 10));
  m_param.uiMonitorOn = static_cast<uint32_t>(m_cmbMonitor.GetCurSel());
  m_param.uiDayRemind = IsDlgButtonChecked(IDC_DAY_REMIND) ? 1 : 0;
  m_param.uiMonthRemind = IsDlgButtonChecked(IDC_MONTH_REMIND) ? 1 : 0;
  if (m_pDevice == nullptr) return;
  EnableSettings(FALSE);
  m_btnOK.SetWindowText(LangText(60012));
  // The handle of an earlier save is released before the call below overwrites it.
  ReleaseRequest(m_hSet);
  // A refused call brings no reply: the window is not left waiting for one.
  const int result = WIROX_MCSetNetFlowParam(m_pDevice->GetIdno(), &m_param, this, &CDlgDev3gConfig::OnSetCB, &m_hSet);
  if (result != 0) {
    ReleaseRequest(m_hSet);
    m_btnOK.SetWindowText(LangText(60007));
    EnableSettings(TRUE);
    SetStatus(68026, result);
  }
}

LRESULT CDlgDev3gConfig::OnSetReply(WPARAM wParam, LPARAM) {
  void* message = reinterpret_cast<void*>(wParam);
  if (message == nullptr) return 0;
  const int result = WIROX_MCMsgGetResult(message);
  WIROX_MCReleaseMsg(message);
  ReleaseRequest(m_hSet);
  m_btnOK.SetWindowText(LangText(60007));
  // Done after a failure too, so the typed values stay editable and can be sent again.
  EnableSettings(TRUE);
  if (result != 0) {
    SetStatus(68026, result);
  } else {
    SetStatus(68025);
  }
  return 0;
}

void CDlgDev3gConfig::OnRefresh() {
  // Gives up a read still pending; the new reply replaces edits not yet saved.
  ReleaseRequest(m_hRead);
  StartRead();
}

void CDlgDev3gConfig::OnClear() {
  // This also disables OK, Adjust and Clear itself until a reply enables them again.
  EnableSettings(FALSE);
  ReleaseRequest(m_hClear);
  if (m_pDevice == nullptr) return;
  WIROX_MCClearNetFlowStatistics(m_pDevice->GetIdno(), this, &CDlgDev3gConfig::OnClearCB, &m_hClear);
}

LRESULT CDlgDev3gConfig::OnClearReply(WPARAM wParam, LPARAM) {
  void* message = reinterpret_cast<void*>(wParam);
  if (message == nullptr) return 0;
  WIROX_MCReleaseMsg(message);
  ReleaseRequest(m_hClear);
  EnableSettings(TRUE);
  return 0;
}

void CDlgDev3gConfig::OnAdjust() {
  CDlg3gFlowManualAdjust adjust(this);
  adjust.SetDevice(m_pDevice);
  // IDOK alone is not enough: the adjust window ends with it for a refused adjustment too.
  if (adjust.DoModal() != IDOK || !adjust.IsAccepted()) return;
  // Picks up unsaved typing first, which UpdateData(FALSE) below would otherwise overwrite with
  // older texts.
  UpdateData(TRUE);
  m_strMonthUsed = adjust.GetValueText();
  // Uses the limit in m_param, not the text in the edit: a limit of 1024 and an adjusted use of
  // 100 give 924.00.
  m_strMonthLeft = FormatMb(static_cast<double>(m_param.fMonthLimit) - std::wcstod(m_strMonthUsed, nullptr));
  UpdateData(FALSE);
}
