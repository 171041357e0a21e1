/*
 * Edits one fence record and sends it to one or more devices. The caller fills the record before
 * opening; OnInitDialog shows it, and OK reads the controls back into it, settles the targets and
 * starts the command. A record that already carries an IDNO goes to that device, otherwise the
 * user chooses vehicles. The inputs stay disabled while a request is out, and its result returns
 * as a posted message that closes the dialog on success and enables the inputs again on failure.
 */
#include "DlgDevFenceInfo.h"

#include <afxcmn.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "DevBase.h"
#include "DlgDevList.h"
#include "Language.h"
#include "MsgTip.h"
#include "MyMapInfo.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"
#include "wirox.h"
#include "wirox_tasks.h"

namespace {

constexpr int kIdnoSlot = 32;
constexpr int kTtsChars = 63;
constexpr int kMinParkDelay = 60;
constexpr int kMaxParkDelay = 9999;
constexpr int kLastSecondOfDay = 23 * 3600 + 59 * 60 + 59;

// Stops at the first zero or after 64 units, so a field without a terminator is not read past its
// end.
CString WideOf(const char16_t* text) {
  CString out;
  for (int i = 0; i < 64 && text[i] != 0; ++i) out += static_cast<wchar_t>(text[i]);
  return out;
}

// Zeroing first and copying at most 63 units leaves a terminator in the field; longer text is cut.
void PutWide(char16_t (&field)[64], const CString& text) {
  std::memset(field, 0, sizeof(field));
  for (int i = 0; i < text.GetLength() && i < kTtsChars; ++i) field[i] = static_cast<char16_t>(text[i]);
}

// Seconds since midnight, or -1 when the picker holds no valid time. 08:30:15 gives 28800 + 1800 +
// 15 = 30615.
int SecondsOf(const CDateTimeCtrl& picker) {
  SYSTEMTIME time{};
  if (picker.GetTime(&time) != GDT_VALID || time.wHour > 23 || time.wMinute > 59 || time.wSecond > 59) return -1;
  return time.wHour * 3600 + time.wMinute * 60 + time.wSecond;
}

void SetSeconds(CDateTimeCtrl& picker, int seconds) {
  SYSTEMTIME time{};
  // The picker takes a full date, so a fixed valid one is filled in and the time is what counts.
  // 86399 seconds gives hour 23, minute 1439 % 60 = 59 and second 59.
  time.wYear = 2000;
  time.wMonth = 1;
  time.wDay = 1;
  time.wHour = static_cast<WORD>(seconds / 3600 % 24);
  time.wMinute = static_cast<WORD>(seconds / 60 % 60);
  time.wSecond = static_cast<WORD>(seconds % 60);
  picker.SetTime(&time);
}

bool HasIdno(const DevFenceRecord& record) { return record.szIDNO[0] != '\0'; }

}  // namespace

const int CDlgDevFenceInfo::kAreaRadios[3] = {1488, 1238, 1239};
const int CDlgDevFenceInfo::kSpeedRadios[3] = {1240, 1241, 1242};
const int CDlgDevFenceInfo::kParkRadios[3] = {1243, 1244, 1245};

BEGIN_MESSAGE_MAP(CDlgDevFenceInfo, CDlgPopupBase)
  ON_WM_DESTROY()
  ON_MESSAGE(WM_DEVFENCEINFO_RESULT, CDlgDevFenceInfo::OnResult)
END_MESSAGE_MAP()

CDlgDevFenceInfo::CDlgDevFenceInfo(CWnd* pParent) : CDlgPopupBase(IDD, pParent) {}

CDlgDevFenceInfo::~CDlgDevFenceInfo() {
  if (m_hRequest != nullptr) WIROX_MCReleaseHandle(m_hRequest);
}

void CDlgDevFenceInfo::DoDataExchange(CDataExchange* pDX) {
  CDlgPopupBase::DoDataExchange(pDX);
  DDX_Control(pDX, IDOK, m_btnOK);
  DDX_Control(pDX, IDCANCEL, m_btnCancel);
  DDX_Control(pDX, IDC_COPY, m_btnCopy);
  DDX_Control(pDX, IDC_AREA, m_cboArea);
  DDX_Control(pDX, IDC_BEGIN, m_dtBegin);
  DDX_Control(pDX, IDC_END, m_dtEnd);
}

BOOL CDlgDevFenceInfo::OnInitDialog() {
  CDlgPopupBase::OnInitDialog();
  SetTexts();
  m_dtBegin.SetFormat(L"HH':'mm':'ss");
  m_dtEnd.SetFormat(L"HH':'mm':'ss");
  SetSeconds(m_dtBegin, 0);
  SetSeconds(m_dtEnd, kLastSecondOfDay);
  FillAreas();
  ShowRecord();
  return TRUE;
}

void CDlgDevFenceInfo::SetTexts() {
  CString caption = LangText(70218);
  // The explicit length keeps the read inside szIDNO, and converting through GetString ends the
  // text at the first zero, which drops the padding.
  if (HasIdno(m_Record)) caption += L"-" + CString(CStringA(m_Record.szIDNO, sizeof(m_Record.szIDNO)).GetString());
  SetWindowText(caption);
  const struct {
    int id;
    int text;
  } labels[] = {{1474, 70200}, {1483, 70201}, {1484, 30035}, {1489, 70210}, {1485, 31112}, {1486, 70205},
                {1490, 70207}, {1491, 70206}, {1492, 70205}, {1493, 70208}, {1494, 31111}, {1495, 70205},
                {1496, 70209}, {1497, 70211}, {1498, 70212}, {1499, 70213}, {1500, 70214}};
  for (const auto& label : labels) SetDlgItemText(label.id, LangText(label.text));
  for (const int* group : {kAreaRadios, kSpeedRadios, kParkRadios}) {
    for (int i = 0; i < 3; ++i) SetDlgItemText(group[i], LangText(70202 + i));
  }
  m_btnOK.SetWindowText(LangText(30022));
  m_btnCancel.SetWindowText(LangText(10003));
  m_btnCopy.SetWindowText(LangText(30023));
}

void CDlgDevFenceInfo::FillAreas() {
  CComboBox* combo = &m_cboArea;
  std::vector<_tagMyMapInfo> objects;
  CVMgrMyMapInfomation::GetInstance()->GetAreaList(objects);
  std::vector<_tagMyMapInfo> lines;
  CVMgrMyMapInfomation::GetInstance()->GetLineList(lines);
  objects.insert(objects.end(), lines.begin(), lines.end());
  for (const _tagMyMapInfo& object : objects) {
    const int item = combo->AddString(object.GetName());
    combo->SetItemData(item, static_cast<DWORD_PTR>(object.Info.nId));
  }
  int chosen = 0;
  // The match is made on the item data after filling, so it holds even if the combo orders its
  // items itself. An id that is not found selects the first item, and an empty combo gives -1,
  // which ReadInputs rejects.
  for (int item = 0; item < combo->GetCount(); ++item) {
    if (static_cast<int>(combo->GetItemData(item)) == m_Record.nAreaId) chosen = item;
  }
  combo->SetCurSel(combo->GetCount() > 0 ? chosen : -1);
}

void CDlgDevFenceInfo::ShowRecord() {
  const struct {
    const int* radios;
    int value;
  } groups[] = {{kAreaRadios, m_Record.nAreaAlarm}, {kSpeedRadios, m_Record.nSpeedAlarm},
                {kParkRadios, m_Record.nParkAlarm}};
  for (const auto& group : groups) {
    // The area group's ids are not a range, so each radio is set on its own.
    const int chosen = group.value >= 0 && group.value <= 2 ? group.value : 0;
    for (int i = 0; i < 3; ++i) CheckDlgButton(group.radios[i], i == chosen ? BST_CHECKED : BST_UNCHECKED);
  }
  // An out-of-range delay becomes 60, not the nearest limit: both the 0 of a new record and 12000
  // end at 60. Without this a new fence would open with a value that ReadInputs refuses.
  if (m_Record.nParkDelay < kMinParkDelay || m_Record.nParkDelay > kMaxParkDelay) m_Record.nParkDelay = kMinParkDelay;
  SetDlgItemInt(IDC_HIGH_SPEED, static_cast<UINT>(m_Record.nHighSpeed), FALSE);
  SetDlgItemText(IDC_HIGH_TTS, WideOf(m_Record.szHighTts));
  SetDlgItemInt(IDC_WARN_SPEED, static_cast<UINT>(m_Record.nWarnSpeed), FALSE);
  SetDlgItemText(IDC_WARN_TTS, WideOf(m_Record.szWarnTts));
  SetDlgItemInt(IDC_LOW_SPEED, static_cast<UINT>(m_Record.nLowSpeed), FALSE);
  SetDlgItemText(IDC_LOW_TTS, WideOf(m_Record.szLowTts));
  SetDlgItemInt(IDC_PARK_DELAY, static_cast<UINT>(m_Record.nParkDelay), FALSE);
  // For a new record the zeroed times would show 00:00:00 twice, so the whole-day defaults from
  // OnInitDialog stay.
  if (HasIdno(m_Record)) {
    SetSeconds(m_dtBegin, m_Record.nBeginSecond);
    SetSeconds(m_dtEnd, m_Record.nEndSecond);
  }
}

int CDlgDevFenceInfo::ShowTip(const CString& text) { return ShowMsgTip(text, L"", 0); }

// Checks first and writes second, so m_Record keeps its values when a check fails. Equal speeds,
// equal times and delays of exactly 60 or 9999 are accepted.
bool CDlgDevFenceInfo::ReadInputs() {
  auto number = [this](int id) {
    CString text;
    GetDlgItemText(id, text);
    return static_cast<int>(std::wcstol(text.GetString(), nullptr, 10));
  };
  CComboBox* combo = &m_cboArea;
  const int item = combo->GetCurSel();
  const int high = number(IDC_HIGH_SPEED);
  const int low = number(IDC_LOW_SPEED);
  const int delay = number(IDC_PARK_DELAY);
  const int begin = SecondsOf(m_dtBegin);
  const int end = SecondsOf(m_dtEnd);
  if (item < 0 || low > high || delay > kMaxParkDelay || delay < kMinParkDelay || begin > end) {
    ShowTip(LangText(10528));
    return false;
  }
  auto chosen = [this](const int* radios) {
    for (int i = 0; i < 3; ++i) {
      if (IsDlgButtonChecked(radios[i])) return i;
    }
    return 0;
  };
  m_Record.nAreaId = static_cast<int32_t>(combo->GetItemData(item));
  m_Record.nAreaAlarm = chosen(kAreaRadios);
  m_Record.nSpeedAlarm = chosen(kSpeedRadios);
  m_Record.nParkAlarm = chosen(kParkRadios);
  m_Record.nHighSpeed = high;
  m_Record.nLowSpeed = low;
  m_Record.nWarnSpeed = number(IDC_WARN_SPEED);
  m_Record.nParkDelay = delay;
  CString text;
  GetDlgItemText(IDC_HIGH_TTS, text);
  PutWide(m_Record.szHighTts, text);
  GetDlgItemText(IDC_WARN_TTS, text);
  PutWide(m_Record.szWarnTts, text);
  GetDlgItemText(IDC_LOW_TTS, text);
  PutWide(m_Record.szLowTts, text);
  m_Record.nBeginSecond = begin;
  m_Record.nEndSecond = end;
  return true;
}

// The id loop needs IDC_HIGH_SPEED to IDC_PARK_DELAY to be a range of existing controls without
// gaps, because the result of GetDlgItem is used directly.
void CDlgDevFenceInfo::EnableInputs(BOOL enable) {
  m_bInputs = enable;
  for (int id : {int{IDC_COPY}, int{IDOK}, int{IDCANCEL}, int{IDC_AREA}}) GetDlgItem(id)->EnableWindow(enable);
  for (const int* group : {kAreaRadios, kSpeedRadios, kParkRadios}) {
    for (int i = 0; i < 3; ++i) GetDlgItem(group[i])->EnableWindow(enable);
  }
  for (int id = IDC_HIGH_SPEED; id <= IDC_PARK_DELAY; ++id) GetDlgItem(id)->EnableWindow(enable);
}

// False means the picker was cancelled. True can still come with an empty list, since vehicles
// that cannot be found or have no main device are skipped; OnOK handles that case. IDNOs are cut
// to 31 bytes so that a slot keeps its terminator.
bool CDlgDevFenceInfo::PickTargets(std::vector<std::string>* idnos) {
  CDlgDevList picker(this);
  picker.SetCheckBox(TRUE);
  picker.SetShowChannels(FALSE);
  if (picker.DoModal() != IDOK) return false;
  // The picker answers vehicle ids.
  for (int vehicleId : picker.GetCheckedIds()) {
    CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindById(vehicleId);
    CDevBase* device = vehicle != nullptr ? vehicle->GetMainDevice() : nullptr;
    if (device == nullptr) continue;
    idnos->push_back(std::string(CStringA(device->GetIdnoText()).GetString()).substr(0, kIdnoSlot - 1));
  }
  return true;
}

// Does not call the base handler, so the dialog stays open until OnResult sees success. An early
// exit after EnableInputs(FALSE) has to enable the inputs again, or the dialog would stay locked.
void CDlgDevFenceInfo::OnOK() {
  if (!ReadInputs()) return;
  EnableInputs(FALSE);
  std::vector<std::string> idnos;
  if (HasIdno(m_Record)) {
    idnos.emplace_back(m_Record.szIDNO, strnlen(m_Record.szIDNO, sizeof(m_Record.szIDNO)));
  } else {
    if (!PickTargets(&idnos)) {
      EnableInputs(TRUE);
      return;
    }
    if (idnos.empty()) {
      ShowTip(LangText(40048));
      EnableInputs(TRUE);
      return;
    }
  }
  Send(idnos);
}

// Packs the IDNOs into one block of fixed 32-byte slots: three targets take 96 bytes and the
// second starts at byte 32. The zero fill supplies the terminators. The handle of the previous
// request is released before the variable is reused.
void CDlgDevFenceInfo::Send(const std::vector<std::string>& idnos) {
  std::string targets(idnos.size() * kIdnoSlot, '\0');
  for (size_t i = 0; i < idnos.size(); ++i) {
    std::memcpy(&targets[i * kIdnoSlot], idnos[i].data(), std::min<size_t>(idnos[i].size(), kIdnoSlot - 1));
  }
  if (m_hRequest != nullptr) WIROX_MCReleaseHandle(m_hRequest);
  m_hRequest = nullptr;
  if (WIROX_MCSetDevFence(&m_Record, targets.data(), static_cast<int>(idnos.size()), this,
                          &CDlgDevFenceInfo::OnSetResult, &m_hRequest) != WIROX_OK) {
    m_hRequest = nullptr;
    ShowTip(LangText(69515));
    EnableInputs(TRUE);
  }
}

// Posting hands the result to the dialog's own thread, where the controls may be used. Codes other
// than failure and success are ignored and leave the inputs disabled.
void CDlgDevFenceInfo::OnSetResult(int code, intptr_t, void* user) {
  if (code != WIROX_CMD_FAILED && code != WIROX_CMD_SUCCESS) return;
  ::PostMessageW(static_cast<CWnd*>(user)->GetSafeHwnd(), WM_DEVFENCEINFO_RESULT, static_cast<WPARAM>(code), 0);
}

LRESULT CDlgDevFenceInfo::OnResult(WPARAM wParam, LPARAM) {
  if (wParam == WIROX_CMD_FAILED) {
    ShowTip(LangText(69515));
    EnableInputs(TRUE);
  } else if (wParam == WIROX_CMD_SUCCESS) {
    ShowTip(LangText(39012));
    EnableInputs(TRUE);
    // IDOK tells the opening dialog to take over the edited record; after a failure the dialog
    // stays open for another try.
    EndDialog(IDOK);
  }
  return 0;
}

void CDlgDevFenceInfo::OnDestroy() {
  if (m_hRequest != nullptr) WIROX_MCReleaseHandle(m_hRequest);
  // Clearing the handle keeps the destructor from releasing it again.
  m_hRequest = nullptr;
  CDlgPopupBase::OnDestroy();
}
