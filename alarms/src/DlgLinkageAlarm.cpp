/*
 * Fills a table with one row per alarm item of a vehicle and lets the user edit what each alarm
 * triggers, such as preview, snapshots, recording or sound. LoadVehicle collects the items into
 * m_vecItems, FillRows reads their settings from the plug-ins, and MarkEnabledRows ticks the rows
 * whose alarm is not shielded. Storing goes the other way: ReadStored and then ReadRow fill a
 * DevActionInfo that is handed back to the plug-in. OnSave also sends the unticked rows as the
 * user's shield list, and the reply to that is posted back to the window.
 */
#include "DlgLinkageAlarm.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "AlarmLinkHelpers.h"
#include "ConfigSelvoINI.h"
#include "DlgDevList.h"
#include "Language.h"
#include "MgrConfig.h"
#include "MgrJsonSubscribe.h"
#include "MsgTip.h"
#include "PluginAlarmMgr.h"
#include "ProgramResources.h"
#include "StringHelpers.h"
#include "TextHelpers.h"
#include "VMgrDeviceUserAlarmShield.h"
#include "VehicleBase.h"
#include "wirox.h"

namespace {

constexpr int kLinkColumnWidth = 120;
constexpr int kLinkBand = 40;
constexpr int kLinkMargin = 10;
constexpr int kLinkGap = 5;
// Shares ucSwitches with the LINK_ flags and tells whether usKeepViews counts; FillRow shows 0
// when it is off.
constexpr uint8_t kLinkAutoClose = 0x20;
constexpr size_t kLinkSoundChars = 31;

CString LinkNumber(int value) {
  CString text;
  text.Format(L"%d", value);
  return text;
}

// Other bits keep their value: 0x21 with bit 0x20 switched off becomes 0x01. ReadRow depends on
// this to preserve switches that have no column.
void SetBit(uint8_t* byte, uint8_t bit, bool on) { *byte = on ? (*byte | bit) : (*byte & ~bit); }

// The comparison is exact and case-sensitive, and the first match wins. Callers must turn -1 into
// a usable entry before they select it.
int FindLinkEntry(const CStringArray& entries, const CString& text) {
  for (INT_PTR i = 0; i < entries.GetSize(); ++i) {
    if (entries[i] == text) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

BEGIN_MESSAGE_MAP(CDlgLinkageAlarm, CDialog)
ON_MESSAGE(WM_LINKAGE_SET_VEHICLE, OnSetVehicle)
ON_MESSAGE(WM_ALARM_SHIELD_REPLY, OnShieldReply)
ON_BN_CLICKED(IDC_SAVE, OnSave)
ON_BN_CLICKED(IDC_SAVE_SEVERAL, OnSaveSeveral)
ON_BN_CLICKED(IDC_SET_DEFAULT, OnSetDefault)
ON_BN_CLICKED(IDC_LOAD_DEFAULT, OnLoadDefault)
ON_WM_SIZE()
ON_WM_ERASEBKGND()
ON_WM_CTLCOLOR()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CDlgLinkageAlarm::CDlgLinkageAlarm(CWnd* pParent) : CDialog(IDD, pParent) { RegisterProgramResources(); }

CDlgLinkageAlarm::~CDlgLinkageAlarm() { ReleaseShieldRequest(); }

void CDlgLinkageAlarm::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_TABLE, m_Table);
  DDX_Control(pDX, IDC_SAVE, m_btnSave);
  DDX_Control(pDX, IDC_LOAD_DEFAULT, m_btnLoadDefault);
  DDX_Control(pDX, IDC_SAVE_SEVERAL, m_btnSaveSeveral);
  DDX_Control(pDX, IDC_SET_DEFAULT, m_btnSetDefault);
  DDX_Control(pDX, IDC_ARM_START, m_ArmStart);
  DDX_Control(pDX, IDC_ARM_END, m_ArmEnd);
}

BOOL CDlgLinkageAlarm::OnInitDialog() {
  CDialog::OnInitDialog();
  m_WhiteBrush.CreateSolidBrush(RGB(255, 255, 255));
  m_btnSave.SetWindowText(LangText(30022));
  m_btnLoadDefault.SetWindowText(LangText(30029));
  m_btnSaveSeveral.SetWindowText(LangText(30023));
  m_btnSetDefault.SetWindowText(LangText(30028));
  m_btnSave.SetImages();
  m_btnLoadDefault.SetImages();
  m_btnSaveSeveral.SetImages();
  m_btnSetDefault.SetImages();
  for (CWnd* button : {static_cast<CWnd*>(&m_btnSaveSeveral), static_cast<CWnd*>(&m_btnSetDefault),
                       static_cast<CWnd*>(&m_btnLoadDefault)}) {
    WidenButtonToText(button, GetFont(), kLinkMargin);
  }
  SetDlgItemText(IDC_ENABLE, LangText(81012));
  GetDlgItem(IDC_ENABLE)->ShowWindow(SW_HIDE);
  SetDlgItemText(IDC_LABEL_TO, LangText(27031));
  SetDlgItemText(IDC_LABEL_ARMING, LangText(81014));
  m_ArmStart.SetFormat(L"HH':'mm':'ss");
  m_ArmEnd.SetFormat(L"HH':'mm':'ss");
  m_Table.SetExtendedStyle(m_Table.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  AddColumns();
  FillSoundList();
  // Entry i holds the number i + 1, so the fallback entry 2 in FillRow shows 3.
  for (int i = 1; i <= 10; ++i) m_arrCounts.Add(LinkNumber(i));
  // The buttons stay disabled until OnSetVehicle delivers a vehicle.
  EnableButtons(FALSE);
  return TRUE;
}

void CDlgLinkageAlarm::AddColumns() {
  // The position in this array is the column index, so it has to stay in step with the COL_
  // constants.
  const int headers[COLUMN_COUNT] = {30002, 10060, 10062, 84700, 84701, 84705, 84705, 84705, 84705, 30010, 30007,
                                     30013, 30013, 30031, 30032, 30011, 30011, 30011, 30011, 39032, 30005, 30053};
  for (int column = 0; column < COLUMN_COUNT; ++column) {
    CString header = LangText(headers[column]);
    // The four channel columns share one text and get their number here: the third one, at
    // COL_SNAPSHOT_CH1 + 2, gets 3.
    if (column >= COL_SNAPSHOT_CH1 && column < COL_SNAPSHOT_CH1 + 4) header += LinkNumber(column - COL_SNAPSHOT_CH1 + 1);
    if (column >= COL_PREVIEW_CH1 && column < COL_PREVIEW_CH1 + 4) header += LinkNumber(column - COL_PREVIEW_CH1 + 1);
    if (column == COL_PLAY_COUNT) header += LangText(30009);
    m_Table.InsertColumn(column, header, LVCFMT_CENTER, kLinkColumnWidth);
  }
}

void CDlgLinkageAlarm::FillSoundList() {
  m_arrSounds.RemoveAll();
  // The blank entry must stay first, because FillRow selects entry 0 when a stored sound is not in
  // the list.
  m_arrSounds.Add(L" ");
  WIN32_FIND_DATAW found;
  const CString pattern = CMgrConfig::GetInstance()->GetExeFolder() + L"AlarmWav\\*.wav";
  HANDLE find = ::FindFirstFileW(pattern, &found);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) m_arrSounds.Add(found.cFileName);
  } while (::FindNextFileW(find, &found));
  ::FindClose(find);
}

// The index into m_vecItems comes from the item data, since the row position differs from it. An
// index outside the vector gives -1.
int CDlgLinkageAlarm::GetRowType(int row) const {
  const auto index = static_cast<size_t>(m_Table.GetItemData(row));
  return index < m_vecItems.size() ? m_vecItems[index].nAlarmType : -1;
}

CPluginAlarmEntity* CDlgLinkageAlarm::RowPlugin(int row) const {
  const auto index = static_cast<size_t>(m_Table.GetItemData(row));
  if (index >= m_vecItems.size()) return nullptr;
  return CPluginAlarmMgr::GetInstance()->FindShowingPlugin(m_vecItems[index].AlarmInfo);
}

// Loads what the plug-in has now, so that ReadRow replaces just the fields shown in the table and
// the others survive a store. It must therefore run before ReadRow.
void CDlgLinkageAlarm::ReadStored(int row, DevActionInfo* action) const {
  action->nVehicleId = m_nVehicleId;
  action->nAlarmType = GetRowType(row);
  CPluginAlarmEntity* plugin = RowPlugin(row);
  if (plugin != nullptr && plugin->PA_GetDevAction != nullptr) plugin->PA_GetDevAction(action);
}

LRESULT CDlgLinkageAlarm::OnSetVehicle(WPARAM, LPARAM lParam) {
  m_pVehicle = reinterpret_cast<CVehicleBase*>(lParam);
  // With no vehicle the table keeps its rows, and OnSave, OnSetDefault and OnLoadDefault return at
  // once.
  if (m_pVehicle == nullptr) return 0;
  EnableButtons(TRUE);
  LoadVehicle();
  return 0;
}

// user is the dialog that LoadVehicle passed along. The item is copied, so its pointer need not
// outlive the call.
void WINAPI CDlgLinkageAlarm::OnLinkItem(void* user, const tagAlarmLinkItem* item) {
  if (item != nullptr) static_cast<CDlgLinkageAlarm*>(user)->m_vecItems.push_back(*item);
}

void CDlgLinkageAlarm::LoadVehicle() {
  m_nVehicleId = m_pVehicle->GetId();
  m_vecItems.clear();
  // FillRows reads m_vecItems straight afterwards, so the items have to be delivered before this
  // call returns.
  CPluginAlarmMgr::GetInstance()->GetAlarmLinkInfo(m_nVehicleId, this, &CDlgLinkageAlarm::OnLinkItem);
  FillRows();
  MarkEnabledRows();
}

void CDlgLinkageAlarm::FillRows() {
  m_Table.DeleteAllItems();
  m_Table.ShowWindow(SW_HIDE);
  DevActionInfo action = {};
  for (size_t i = 0; i < m_vecItems.size(); ++i) {
    const tagAlarmLinkItem& item = m_vecItems[i];
    // Each item goes in at the top, which reverses the order: items 0, 1, 2 end up in rows 2, 1,
    // 0. The item data set next keeps the way back to m_vecItems.
    m_Table.InsertItem(0);
    m_Table.SetItemData(0, static_cast<intptr_t>(i));
    m_Table.SetItemText(0, COL_NAME, AlarmLinkItemName(item));
    action.nAlarmType = item.nAlarmType;
    // In default mode the vehicle id stays 0, as the defaults are read without a vehicle.
    if (!m_bDefaultMode) action.nVehicleId = m_nVehicleId;
    CPluginAlarmEntity* plugin = CPluginAlarmMgr::GetInstance()->FindShowingPlugin(item.AlarmInfo);
    if (plugin != nullptr) {
      auto get = m_bDefaultMode ? plugin->PA_GetDefultAction : plugin->PA_GetDevAction;
      if (get != nullptr) get(&action);
    }
    FillRow(0, action);
  }
  // There is one pair of pickers for the whole table, so it shows the times left in action after
  // the last item. An empty list gives 0 for both.
  SYSTEMTIME start = AlarmLinkTimeOfDay(action.nBeginSecond);
  SYSTEMTIME end = AlarmLinkTimeOfDay(action.nEndSecond);
  m_ArmStart.SetTime(&start);
  m_ArmEnd.SetTime(&end);
  m_Table.ShowWindow(SW_SHOW);
}

// The limits are handed to the table; ReadRow takes the number from the cell without checking it
// again.
void CDlgLinkageAlarm::SetNumberCell(int row, int column, int value, int minimum, int maximum, const CString& hint) {
  m_Table.SetItemText(row, column, LinkNumber(value));
  m_Table.SetEdit(row, column);
  m_Table.SetEditRange(row, column, minimum, maximum);
  m_Table.SetItemToolTipText(row, column, hint);
}

void CDlgLinkageAlarm::FillRow(int row, const DevActionInfo& action) {
  const AlarmLinkSettings& s = action.Settings;
  const uint8_t flags = s.ucSwitches;
  m_Table.SetCheckbox(row, COL_PREVIEW, (flags & AlarmLinkSettings::LINK_PREVIEW) != 0);
  m_Table.SetCheckbox(row, COL_SNAPSHOT, (flags & AlarmLinkSettings::LINK_SNAPSHOT) != 0);
  m_Table.SetCheckbox(row, COL_MAP_LOCK, (flags & AlarmLinkSettings::LINK_MONITOR) != 0);
  m_Table.SetCheckbox(row, COL_SOUND_ON, (flags & AlarmLinkSettings::LINK_SOUND) != 0);
  m_Table.SetCheckbox(row, COL_RECORD, (flags & AlarmLinkSettings::LINK_RECORD) != 0);
  m_Table.SetCheckbox(row, COL_TALKBACK, (s.ucTalkback & 1) != 0);
  for (int ch = 0; ch < 4; ++ch) {
    // Bit 0 stands for channel 1, so a mask of 5 ticks channels 1 and 3.
    m_Table.SetCheckbox(row, COL_SNAPSHOT_CH1 + ch, (s.uSnapshotChannels >> ch) & 1);
    m_Table.SetCheckbox(row, COL_PREVIEW_CH1 + ch, (s.uPreviewChannels >> ch) & 1);
  }
  const int maxCount = CConfigSelvoINI::GetInstance()->GetMaxCaptureCount();
  CString countHint;
  countHint.Format(L"1~%d", maxCount);
  // A stored number out of range is replaced on display: a count of 0 shows 3, an interval of 45
  // shows 5 and a recording time of 20 shows 30. The next store then writes the number shown.
  const int count = s.sSnapshotCount >= 1 && s.sSnapshotCount <= 15 ? s.sSnapshotCount : 3;
  SetNumberCell(row, COL_SNAPSHOT_COUNT, count, 1, maxCount, countHint);
  const int interval = s.sSnapshotInterval >= 1 && s.sSnapshotInterval <= 30 ? s.sSnapshotInterval : 5;
  SetNumberCell(row, COL_SNAPSHOT_INTERVAL, interval, 1, 30, L"1~30s");
  const int recording = s.sRecordSeconds >= 30 && s.sRecordSeconds <= 1800 ? s.sRecordSeconds : 30;
  SetNumberCell(row, COL_RECORD_TIME, recording, 30, 1800, L"30~1800s");
  const int autoClose = (flags & kLinkAutoClose) != 0 ? s.usKeepViews : 0;
  SetNumberCell(row, COL_AUTO_CLOSE, autoClose, 0, 1800, L"0~1800s," + LangText(81016));
  // One byte longer than the field and zeroed, so a name that fills the whole field still ends in
  // a null.
  char sound[sizeof(s.szSoundFile) + 1] = {};
  std::memcpy(sound, s.szSoundFile, sizeof(s.szSoundFile));
  m_Table.SetComboBox(row, COL_SOUND, &m_arrSounds, std::max(FindLinkEntry(m_arrSounds, AnsiToCString(sound)), 0));
  const int countEntry = FindLinkEntry(m_arrCounts, LinkNumber(s.nSoundCount));
  m_Table.SetComboBox(row, COL_PLAY_COUNT, &m_arrCounts, countEntry >= 0 ? countEntry : 2);
}

// Writes the cells of one row over the settings already in action. Fields without a column keep
// what ReadStored put there, except cStopStream, which is set to 0.
void CDlgLinkageAlarm::ReadRow(int row, DevActionInfo* action) {
  AlarmLinkSettings& s = action->Settings;
  SetBit(&s.ucSwitches, AlarmLinkSettings::LINK_PREVIEW, m_Table.GetCheckbox(row, COL_PREVIEW) != 0);
  SetBit(&s.ucSwitches, AlarmLinkSettings::LINK_SNAPSHOT, m_Table.GetCheckbox(row, COL_SNAPSHOT) != 0);
  SetBit(&s.ucSwitches, AlarmLinkSettings::LINK_MONITOR, m_Table.GetCheckbox(row, COL_MAP_LOCK) != 0);
  SetBit(&s.ucSwitches, AlarmLinkSettings::LINK_SOUND, m_Table.GetCheckbox(row, COL_SOUND_ON) != 0);
  SetBit(&s.ucSwitches, AlarmLinkSettings::LINK_RECORD, m_Table.GetCheckbox(row, COL_RECORD) != 0);
  SetBit(&s.ucTalkback, 1, m_Table.GetCheckbox(row, COL_TALKBACK) != 0);
  s.sSnapshotCount = static_cast<int16_t>(_wtoi(m_Table.GetItemText(row, COL_SNAPSHOT_COUNT)));
  s.sSnapshotInterval = static_cast<int16_t>(_wtoi(m_Table.GetItemText(row, COL_SNAPSHOT_INTERVAL)));
  s.sRecordSeconds = static_cast<int16_t>(_wtoi(m_Table.GetItemText(row, COL_RECORD_TIME)));
  s.nSoundCount = _wtoi(m_Table.GetItemText(row, COL_PLAY_COUNT));
  // Cleared first because the loop only adds bits. Ticks on channels 1 and 3 give 1 | 4 = 5, and
  // bits above the fourth channel are dropped.
  s.uSnapshotChannels = 0;
  s.uPreviewChannels = 0;
  for (int ch = 0; ch < 4; ++ch) {
    if (m_Table.GetCheckbox(row, COL_SNAPSHOT_CH1 + ch) != 0) s.uSnapshotChannels |= 1u << ch;
    if (m_Table.GetCheckbox(row, COL_PREVIEW_CH1 + ch) != 0) s.uPreviewChannels |= 1u << ch;
  }
  const std::string sound = xWcharToAnsi(m_Table.GetItemText(row, COL_SOUND));
  // Zeroing the field first removes the rest of a longer old name. At most kLinkSoundChars bytes
  // are copied, and a longer name is cut.
  std::memset(s.szSoundFile, 0, sizeof(s.szSoundFile));
  std::memcpy(s.szSoundFile, sound.data(), std::min(sound.size(), kLinkSoundChars));
  const int autoClose = _wtoi(m_Table.GetItemText(row, COL_AUTO_CLOSE));
  // 0 means no automatic closing: the flag goes off and usKeepViews keeps its old number, which
  // FillRow then ignores.
  if (autoClose != 0) {
    s.usKeepViews = static_cast<uint16_t>(autoClose);
    s.ucSwitches |= kLinkAutoClose;
  } else {
    s.ucSwitches &= static_cast<uint8_t>(~kLinkAutoClose);
  }
  s.cStopStream = 0;
}

void CDlgLinkageAlarm::MarkEnabledRows() {
  CVMgrDeviceUserAlarmShield* shield = CVMgrDeviceUserAlarmShield::GetInstance();
  for (int row = 0; row < m_Table.GetItemCount(); ++row) {
    // The column is the reverse of the shield: a tick means the alarm is not shielded.
    // SendShieldList collects the unticked rows for the same reason.
    m_Table.SetCheckbox(row, COL_ENABLED, shield->IsShielded(GetRowType(row)) == 0);
  }
}

void CDlgLinkageAlarm::OnSave() {
  if (m_pVehicle == nullptr || !UpdateData(TRUE)) return;
  CWaitCursor wait;
  DevActionInfo action = {};
  bool stored = true;
  for (int row = 0; row < m_Table.GetItemCount(); ++row) {
    ReadStored(row, &action);
    ReadRow(row, &action);
    CPluginAlarmEntity* plugin = RowPlugin(row);
    // The call stands left of && so that it runs even after an earlier row has failed; the other
    // way round, the remaining rows would not be stored.
    if (plugin != nullptr && plugin->PA_SetDevAction != nullptr) stored = plugin->PA_SetDevAction(1, &action) == 0 && stored;
  }
  m_LastAction = action;
  // The shield list goes out whether or not the plug-ins stored their rows, and its outcome is
  // reported separately when the reply comes.
  SendShieldList();
  ShowSaveResult(stored);
}

// The plug-ins keep the linkage in the user's alarm action folder: a store
// that failed names it.
void CDlgLinkageAlarm::ShowSaveResult(bool stored) {
  if (stored) {
    ShowTip(LangText(10010));
    return;
  }
  CString text;
  text.Format(L"%s %s", LangText(68026).GetString(), CMgrConfig::GetInstance()->GetAlarmActionFolder().GetString());
  ShowTip(text);
}

// Applies the rows to the vehicles picked in the device list, in place of the one on show. The
// enabled column is not sent from here; OnSave does that.
void CDlgLinkageAlarm::OnSaveSeveral() {
  std::list<int> vehicles;
  if (!PickVehicles(&vehicles) || vehicles.empty()) return;
  if (!UpdateData(TRUE)) return;
  CWaitCursor wait;
  bool stored = true;
  for (int row = 0; row < m_Table.GetItemCount(); ++row) {
    ReadStored(row, &m_LastAction);
    ReadRow(row, &m_LastAction);
    // One copy per vehicle, differing in the id alone: for vehicles 4 and 9 the plug-in gets an
    // array of two, with ids 4 and 9, in a single call.
    std::vector<DevActionInfo> copies(vehicles.size(), m_LastAction);
    auto id = vehicles.begin();
    for (DevActionInfo& copy : copies) copy.nVehicleId = *id++;
    CPluginAlarmEntity* plugin = RowPlugin(row);
    if (plugin != nullptr && plugin->PA_SetDevAction != nullptr) {
      stored = plugin->PA_SetDevAction(static_cast<int>(copies.size()), copies.data()) == 0 && stored;
    }
  }
  ShowSaveResult(stored);
}

void CDlgLinkageAlarm::OnSetDefault() {
  if (m_pVehicle == nullptr || !UpdateData(TRUE)) return;
  EnableButtons(FALSE);
  bool stored = true;
  for (int row = 0; row < m_Table.GetItemCount(); ++row) {
    ReadStored(row, &m_LastAction);
    ReadRow(row, &m_LastAction);
    const int start = AlarmLinkPickerSeconds(m_ArmStart);
    const int end = AlarmLinkPickerSeconds(m_ArmEnd);
    // The pickers apply to the whole table, so a start after the end is caught at the first row,
    // before any default is stored. The buttons have to be enabled again on this way out.
    if (start > end) {
      ShowTip(LangText(30026));
      m_ArmEnd.SetFocus();
      EnableButtons(TRUE);
      return;
    }
    // The enable flag and the times go into a copy, so m_LastAction does not carry them into a
    // later OnSaveSeveral.
    DevActionInfo copy = m_LastAction;
    copy.nEnable = 1;
    copy.nBeginSecond = start;
    copy.nEndSecond = end;
    CPluginAlarmEntity* plugin = RowPlugin(row);
    if (plugin != nullptr && plugin->PA_SetDefultAction != nullptr) stored = plugin->PA_SetDefultAction(&copy) == 0 && stored;
  }
  EnableButtons(TRUE);
  ShowSaveResult(stored);
}

void CDlgLinkageAlarm::OnLoadDefault() {
  if (m_pVehicle == nullptr) return;
  EnableButtons(FALSE);
  // The mode is on only while the table is refilled. The defaults then stand in the cells and
  // reach a vehicle when the user saves them.
  m_bDefaultMode = true;
  LoadVehicle();
  m_bDefaultMode = false;
  EnableButtons(TRUE);
}

void CDlgLinkageAlarm::SendShieldList() {
  // A request that is still pending is withdrawn, and this call sends no new one.
  if (m_pShieldRequest != nullptr) {
    ReleaseShieldRequest();
    return;
  }
  for (int row = 0; row < m_Table.GetItemCount(); ++row) {
    // The list starts empty, because ReleaseShieldRequest clears it each time a request ends. It
    // stays in the member until the reply, when OnShieldReply needs it.
    if (m_Table.GetCheckbox(row, COL_ENABLED) == 0) m_vecShield.push_back(GetRowType(row));
  }
  const int count = static_cast<int>(m_vecShield.size());
  // With every row ticked there is nothing to shield, and the request goes out with a null pointer
  // and count 0.
  if (WIROX_MCSetUsrAlarmShield(count > 0 ? m_vecShield.data() : nullptr, count, this, &OnShieldReplyCB,
                                &m_pShieldRequest) != 0) {
    ReleaseShieldRequest();
    ShowTip(LangText(69002));
  }
}

void CDlgLinkageAlarm::OnShieldReplyCB(void* message, void* user) {
  auto* page = static_cast<CDlgLinkageAlarm*>(user);
  // A posted message is released by OnShieldReply. If the window is gone, posting fails and it has
  // to be released here.
  if (!::PostMessageW(page->GetSafeHwnd(), WM_ALARM_SHIELD_REPLY, reinterpret_cast<WPARAM>(message), 0)) {
    WIROX_MCReleaseMsg(message);
  }
}

LRESULT CDlgLinkageAlarm::OnShieldReply(WPARAM wParam, LPARAM) {
  void* message = reinterpret_cast<void*>(wParam);
  if (message == nullptr) return 0;
  // The reply to a request that a second Save withdrew changes nothing.
  if (m_pShieldRequest == nullptr) {
    WIROX_MCReleaseMsg(message);
    return 0;
  }
  const int result = WIROX_MCMsgGetResult(message);
  WIROX_MCReleaseMsg(message);
  // Copied before ReleaseShieldRequest, which empties m_vecShield; otherwise an empty shield would
  // be stored.
  const std::set<int> sent(m_vecShield.begin(), m_vecShield.end());
  ReleaseShieldRequest();
  if (result == 0) {
    CVMgrDeviceUserAlarmShield::GetInstance()->SetUserShield(sent);
  } else {
    ShowTip(LangText(69002));
  }
  return 0;
}

// Setting the pointer to null makes repeated calls do nothing, as happens with OnDestroy and then
// the destructor. It also marks a late reply as withdrawn.
void CDlgLinkageAlarm::ReleaseShieldRequest() {
  if (m_pShieldRequest != nullptr) WIROX_MCReleaseHandle(m_pShieldRequest);
  m_pShieldRequest = nullptr;
  m_vecShield.clear();
}

void CDlgLinkageAlarm::EnableButtons(BOOL enable) {
  m_btnSave.EnableWindow(enable);
  m_btnLoadDefault.EnableWindow(enable);
  m_btnSaveSeveral.EnableWindow(enable);
  m_btnSetDefault.EnableWindow(enable);
}

int CDlgLinkageAlarm::ShowTip(const CString& text) { return ShowMsgTip(text, L"", 0); }

// On cancel the caller's list is left untouched and the result is false.
bool CDlgLinkageAlarm::PickVehicles(std::list<int>* vehicleIds) {
  CDlgDevList picker(this);
  picker.SetCheckBox(1);
  picker.SetShowChannels(0);
  if (picker.DoModal() != IDOK) return false;
  *vehicleIds = picker.GetCheckedIds();
  return true;
}

void CDlgLinkageAlarm::OnSize(UINT nType, int cx, int cy) {
  CDialog::OnSize(nType, cx, cy);
  // The size message can come before the controls are attached.
  if (m_Table.GetSafeHwnd() == nullptr) return;
  // The lower limit of 0 keeps the height from going negative in a window lower than the band.
  m_Table.MoveWindow(0, kLinkBand, cx, std::max(cy - kLinkBand, 0));
  // Buttons and pickers end 35 pixels below the top; the labels start 5 pixels below the pickers' top.
  constexpr int kBottom = 35;
  int right = cx - kLinkMargin;
  int pickerTop = 0;
  // Works from right to left, with right as the edge for the next control. At a width of 800 the
  // first ends at 790; if it is 80 wide it starts at 710, and the next ends at 705. A control 25
  // high gets top 10.
  auto place = [&right, &pickerTop](CWnd* wnd, int gap, bool label) {
    CRect rect;
    wnd->GetWindowRect(&rect);
    right -= rect.Width();
    const int top = label ? pickerTop + kLinkGap : kBottom - rect.Height();
    if (!label) pickerTop = top;
    wnd->MoveWindow(right, top, rect.Width(), rect.Height());
    right -= gap;
  };
  place(&m_btnLoadDefault, kLinkGap, false);
  place(&m_btnSetDefault, kLinkGap, false);
  place(&m_btnSaveSeveral, kLinkGap, false);
  place(&m_btnSave, kLinkGap, false);
  // A picker must be placed before its label, because the label takes its top from the pickerTop
  // set last.
  place(&m_ArmEnd, 0, false);
  place(GetDlgItem(IDC_LABEL_TO), 0, true);
  place(&m_ArmStart, 0, false);
  place(GetDlgItem(IDC_LABEL_ARMING), 0, true);
}

BOOL CDlgLinkageAlarm::OnEraseBkgnd(CDC* pDC) {
  CRect client;
  GetClientRect(&client);
  pDC->FillSolidRect(&client, RGB(255, 255, 255));
  // TRUE tells Windows that the background is already painted.
  return TRUE;
}

HBRUSH CDlgLinkageAlarm::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  if (nCtlColor == CTLCOLOR_STATIC) {
    pDC->SetBkMode(TRANSPARENT);
    // Windows uses the brush after this handler returns, so it has to be a member and not a local.
    return static_cast<HBRUSH>(m_WhiteBrush.GetSafeHandle());
  }
  return CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
}

void CDlgLinkageAlarm::OnDestroy() {
  // Ends a pending request while the window still exists, so a reply already queued cannot be
  // taken for a current one.
  ReleaseShieldRequest();
  CDialog::OnDestroy();
}
