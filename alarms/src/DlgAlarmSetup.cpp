/*
 * Edits how a vehicle reacts to each alarm type: preview, sound, snapshots, recording, map lock,
 * and the time span in which this applies. Selecting a vehicle in the tree collects its alarm
 * types into m_vecEntries, and the type box refers to them by index. m_Action holds the record
 * being edited: ShowAction copies it to the controls, and ReadAction checks the controls and
 * writes them back before a plugin receives the record. m_bModified decides whether the user is
 * asked to save before the vehicle or type changes or the window closes.
 */
#include "DlgAlarmSetup.h"

#include <shellapi.h>

#include <algorithm>
#include <cstring>

#include "AlarmLinkHelpers.h"
#include "ConfigSelvoINI.h"
#include "DevCtrlMgr.h"
#include "DlgDevList.h"
#include "Language.h"
#include "LayoutMgr.h"
#include "LogUtility.h"
#include "MgrConfig.h"
#include "MgrDevIcon.h"
#include "MsgTip.h"
#include "PathManager.h"
#include "PluginAlarmMgr.h"
#include "ProgramResources.h"
#include "ShellOpen.h"
#include "StringHelpers.h"
#include "SvrVersion.h"
#include "TextHelpers.h"
#include "UIManager.h"
#include "VehicleBase.h"

namespace {

constexpr int kSetupRootText = 11003;
constexpr int kSetupFillKind = 1;
// This bit lives in ucSwitches beside the LINK_ flags, so it is set and cleared without touching
// the others.
constexpr uint8_t kSetupAutoClose = 0x20;
// Counts bytes of the ANSI name, not characters; ReadAction cuts a longer name here.
constexpr size_t kSetupSoundChars = 31;
constexpr int kSetupNoEntry = -1;
constexpr int kSetupButtonGap = 10;

// Changes one bit and keeps the rest: 0x21 with bit 0x20 switched off becomes 0x01.
void SetSetupBit(uint8_t* byte, uint8_t bit, bool on) { *byte = on ? (*byte | bit) : (*byte & ~bit); }

CString SetupNumber(int value) {
  CString text;
  text.Format(L"%d", value);
  return text;
}

// The language text is itself the format string, so it may hold at most two integer placeholders.
// Texts with fewer simply ignore the spare arguments.
CString FormatSetupText(int textId, int a, int b) {
  CString text;
  text.Format(LangText(textId).GetString(), a, b);
  return text;
}

// Every control that follows the editing state, channel checks aside.
constexpr UINT kSetupEditing[] = {
    CDlgAlarmSetup::IDC_TYPE,          CDlgAlarmSetup::IDC_PREVIEW,          CDlgAlarmSetup::IDC_STREAM,
    CDlgAlarmSetup::IDC_AUTO_CLOSE,    CDlgAlarmSetup::IDC_AUTO_CLOSE_TIME,  CDlgAlarmSetup::IDC_SNAPSHOT,
    CDlgAlarmSetup::IDC_SNAPSHOT_COUNT, CDlgAlarmSetup::IDC_SNAPSHOT_INTERVAL, CDlgAlarmSetup::IDC_SOUND,
    CDlgAlarmSetup::IDC_SOUND_FILE,    CDlgAlarmSetup::IDC_LISTEN,           CDlgAlarmSetup::IDC_PLAY_COUNT,
    CDlgAlarmSetup::IDC_RECORD,        CDlgAlarmSetup::IDC_RECORD_TIME,      CDlgAlarmSetup::IDC_MAP_LOCK,
    CDlgAlarmSetup::IDC_POPUP,         CDlgAlarmSetup::IDC_TALKBACK,         CDlgAlarmSetup::IDC_ARMING,
    CDlgAlarmSetup::IDC_ARM_START,     CDlgAlarmSetup::IDC_ARM_END,          CDlgAlarmSetup::IDC_SAVE,
    CDlgAlarmSetup::IDC_SAVE_COPY,     CDlgAlarmSetup::IDC_SET_DEFAULT,      CDlgAlarmSetup::IDC_LOAD_DEFAULT,
};

}  // namespace

BEGIN_MESSAGE_MAP(CDlgAlarmSetup, CDlgPopupBase)
ON_NOTIFY(TVN_SELCHANGING, IDC_TREE, OnTreeSelChanging)
ON_NOTIFY(TVN_SELCHANGED, IDC_TREE, OnTreeSelChanged)
ON_CBN_SELCHANGE(IDC_TYPE, OnTypeChanged)
ON_BN_CLICKED(IDC_PREVIEW, OnGroupCheck)
ON_BN_CLICKED(IDC_SOUND, OnGroupCheck)
ON_BN_CLICKED(IDC_AUTO_CLOSE, OnGroupCheck)
ON_BN_CLICKED(IDC_SNAPSHOT, OnGroupCheck)
ON_BN_CLICKED(IDC_RECORD, OnGroupCheck)
ON_BN_CLICKED(IDC_ARMING, OnGroupCheck)
ON_BN_CLICKED(IDC_MAP_LOCK, OnModifyingCheck)
ON_BN_CLICKED(IDC_TALKBACK, OnModifyingCheck)
ON_EN_CHANGE(IDC_PLAY_COUNT, OnModifyingCheck)
ON_EN_CHANGE(IDC_RECORD_TIME, OnModifyingCheck)
ON_CBN_SELCHANGE(IDC_SOUND_FILE, OnModifyingCheck)
ON_NOTIFY(DTN_DATETIMECHANGE, IDC_ARM_START, OnTimeChanged)
ON_NOTIFY(DTN_DATETIMECHANGE, IDC_ARM_END, OnTimeChanged)
ON_BN_CLICKED(IDC_SAVE, OnSave)
ON_BN_CLICKED(IDC_SAVE_COPY, OnSaveCopy)
ON_BN_CLICKED(IDC_SET_DEFAULT, OnSetDefault)
ON_BN_CLICKED(IDC_LOAD_DEFAULT, OnLoadDefault)
ON_BN_CLICKED(IDC_LISTEN, OnListen)
ON_BN_CLICKED(IDC_SOUND_FOLDER, OnSoundFolder)
ON_WM_ACTIVATE()
ON_WM_CLOSE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CDlgAlarmSetup::CDlgAlarmSetup(CWnd* pParent) : CDlgPopupBase(IDD, pParent) { RegisterProgramResources(); }

CDlgAlarmSetup::~CDlgAlarmSetup() = default;

void CDlgAlarmSetup::DoDataExchange(CDataExchange* pDX) {
  CDlgPopupBase::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_TREE, m_Tree);
  DDX_Control(pDX, IDC_TYPE, m_cbType);
  DDX_Control(pDX, IDC_STREAM, m_cbStream);
  DDX_Control(pDX, IDC_SOUND_FILE, m_cbSound);
  DDX_Control(pDX, IDC_ARM_START, m_ArmStart);
  DDX_Control(pDX, IDC_ARM_END, m_ArmEnd);
  DDX_Control(pDX, IDC_LINK_FRAME, m_LinkFrame);
  DDX_Control(pDX, IDC_ARMING_FRAME, m_ArmingFrame);
  DDX_Control(pDX, IDC_SAVE, m_btnSave);
  DDX_Control(pDX, IDC_SAVE_COPY, m_btnSaveCopy);
  DDX_Control(pDX, IDC_SET_DEFAULT, m_btnSetDefault);
  DDX_Control(pDX, IDC_LOAD_DEFAULT, m_btnLoadDefault);
  DDX_Control(pDX, IDC_LISTEN, m_btnListen);
  DDX_Control(pDX, IDC_SOUND_FOLDER, m_btnFolder);
}

BOOL CDlgAlarmSetup::OnInitDialog() {
  CDlgPopupBase::OnInitDialog();
  // Relies on the resource IDs of each channel group being consecutive. The arrays are filled
  // first because SetCaptions and EnableControls below read them.
  for (UINT i = 0; i < kChannels; ++i) {
    m_PreviewChecks[i] = IDC_PREVIEW_CH1 + i;
    m_SnapshotChecks[i] = IDC_SNAPSHOT_CH1 + i;
    m_RecordChecks[i] = IDC_RECORD_CH1 + i;
  }
  const COLORREF body = CPathManager::GetInstance()->m_dwRGBDlgPopupBaseCtrlBK;
  for (CXGroupBox* frame : {&m_LinkFrame, &m_ArmingFrame}) {
    frame->SetBackgroundColor(body);
    frame->SetBorderColor(CUIManager::Instance().GetGroupBkColor());
  }
  SetCaptions();
  PlaceButtons();
  FillSoundFiles();
  CheckDlgButton(IDC_ARMING, BST_CHECKED);
  SetupTree();
  m_cbStream.AddString(LangText(16055));
  m_cbStream.SetCurSel(0);
  GetDlgItem(IDC_STREAM_LABEL)->ShowWindow(SW_HIDE);
  m_cbStream.ShowWindow(SW_HIDE);
  GetDlgItem(IDC_ARMING)->ShowWindow(SW_HIDE);
  if (CLayoutMgr::GetInstance()->IsMapEnabled() == 0) GetDlgItem(IDC_MAP_LOCK)->ShowWindow(SW_HIDE);
  if (!CSvrVersion::IsVersion2()) {
    CheckDlgButton(IDC_POPUP, BST_UNCHECKED);
    GetDlgItem(IDC_POPUP)->ShowWindow(SW_HIDE);
  }
  if (CConfigSelvoINI::GetInstance()->IsShowAutoVoice() == 0) GetDlgItem(IDC_TALKBACK)->ShowWindow(SW_HIDE);
  m_ArmStart.SetFormat(L"HH':'mm':'ss");
  m_ArmEnd.SetFormat(L"HH':'mm':'ss");
  // Four characters allow at most 9999, which fits the 16-bit fields that ReadAction casts these
  // numbers to.
  for (UINT id : {IDC_PLAY_COUNT, IDC_RECORD_TIME, IDC_AUTO_CLOSE_TIME, IDC_SNAPSHOT_COUNT, IDC_SNAPSHOT_INTERVAL}) {
    SendDlgItemMessage(id, EM_LIMITTEXT, 4, 0);
  }
  // Nothing can be edited until a vehicle is selected in the tree.
  EnableControls(false);
  CenterWindow(GetOwner());
  return TRUE;
}

void CDlgAlarmSetup::SetCaptions() {
  SetWindowText(LangText(30001));
  const struct {
    UINT id;
    int text;
  } captions[] = {{IDC_TYPE_LABEL, 30002},      {IDC_PREVIEW, 30012},
                  {IDC_STREAM_LABEL, 30027},    {IDC_AUTO_CLOSE, 39031},
                  {IDC_AUTO_CLOSE_LABEL, 39032}, {IDC_SNAPSHOT, 33031},
                  {IDC_SNAPSHOT_COUNT_LABEL, 84700}, {IDC_SNAPSHOT_INTERVAL_LABEL, 84701},
                  {IDC_SOUND, 30013},           {IDC_SOUND_FILE_LABEL, 30010},
                  {IDC_PLAY_COUNT_LABEL, 30009}, {IDC_PLAY_COUNT_RANGE, 30025},
                  {IDC_RECORD, 30031},          {IDC_RECORD_TIME_LABEL, 30032},
                  {IDC_MAP_LOCK, 30007},        {IDC_POPUP, 84706},
                  {IDC_TALKBACK, 30053},        {IDC_ARM_TO, 30006},
                  {IDC_ARMING, 30005},          {IDC_NOTE, 30030}};
  for (const auto& caption : captions) SetDlgItemText(caption.id, LangText(caption.text));
  m_LinkFrame.SetCaption(LangText(30003));
  m_ArmingFrame.SetCaption(LangText(30004));
  const struct {
    CCxButton* button;
    int text;
  } buttons[] = {{&m_btnSave, 30022},     {&m_btnSaveCopy, 30023}, {&m_btnSetDefault, 30028},
                 {&m_btnLoadDefault, 30029}, {&m_btnListen, 30024}, {&m_btnFolder, 39764}};
  for (const auto& button : buttons) {
    button.button->SetWindowText(LangText(button.text));
    button.button->SetImages();
  }
  // Numbered from 1 for the user, while the channel masks count from bit 0. ShowVehicle later
  // replaces the preview and snapshot captions with the vehicle's channel names; the record checks
  // keep these.
  const CString channel = LangText(84707);
  for (int i = 0; i < kChannels; ++i) {
    CString text;
    text.Format(L"%s%d", channel.GetString(), i + 1);
    for (const UINT* group : {m_PreviewChecks, m_SnapshotChecks, m_RecordChecks}) SetDlgItemText(group[i], text);
  }
}

// The long captions widen their buttons; the row keeps its gaps.
void CDlgAlarmSetup::PlaceButtons() {
  CRect first;
  m_btnSave.GetWindowRect(&first);
  // GetWindowRect answers in screen coordinates, but MoveWindow expects the parent's client
  // coordinates.
  ScreenToClient(&first);
  int left = first.right + kSetupButtonGap;
  for (CWnd* button : {static_cast<CWnd*>(&m_btnSaveCopy), static_cast<CWnd*>(&m_btnSetDefault),
                       static_cast<CWnd*>(&m_btnLoadDefault)}) {
    // Widening comes before measuring, because the new width decides where the next button starts.
    // If Save ends at 100 and the next two are 80 and 90 wide, the three buttons start at 110, 200
    // and 300.
    WidenButtonToText(button, GetFont(), kSetupButtonGap);
    CRect rect;
    button->GetWindowRect(&rect);
    button->MoveWindow(left, first.top, rect.Width(), rect.Height());
    left += rect.Width() + kSetupButtonGap;
  }
}

void CDlgAlarmSetup::SetupTree() {
  // The tree control does not own its image list, so the dialog keeps it in a member for as long
  // as the tree uses it.
  m_pImages = std::make_unique<CImageList>();
  m_pImages->Create(18, 16, ILC_COLOR24 | ILC_MASK, 32, 32);
  CMgrDevIcon::LoadTreeImages(m_pImages.get(), CPathManager::GetInstance()->GetCommonFolder());
  m_Tree.SetImageList(m_pImages.get(), TVSIL_NORMAL);
  CDevCtrlMgr* manager = CDevCtrlMgr::GetInstance();
  // Hands the tree to the manager; OnDestroy takes it back with RemoveCtrl, so both calls must
  // stay paired.
  manager->InsertUpdateVector(&m_Tree, this, LangText(kSetupRootText), kSetupFillKind);
  manager->FillDeviceInfoEx(&m_Tree, LangText(kSetupRootText), kSetupFillKind);
}

// Runs at start and on each activation. Resetting the box loses the selection, so it is restored
// from m_strSoundFile; if that file is gone, nothing is selected.
void CDlgAlarmSetup::FillSoundFiles() {
  m_cbSound.ResetContent();
  CString pattern;
  // No separator is added, so the folder must already end with one.
  pattern.Format(L"%s*.wav", CMgrConfig::GetInstance()->GetAlarmWavFolder().GetString());
  WIN32_FIND_DATAW found;
  HANDLE find = ::FindFirstFileW(pattern, &found);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      // A folder whose name ends in .wav also matches the pattern and is left out.
      if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) m_cbSound.AddString(found.cFileName);
    } while (::FindNextFileW(find, &found));
    ::FindClose(find);
  }
  // Exact comparison: the list's own search ignores case.
  for (int i = 0; i < m_cbSound.GetCount(); ++i) {
    CString name;
    m_cbSound.GetLBText(i, name);
    if (!m_strSoundFile.IsEmpty() && name == m_strSoundFile) {
      m_cbSound.SetCurSel(i);
      return;
    }
  }
}

void CDlgAlarmSetup::EnableControls(bool on) {
  // A repeated call changes nothing, so moving from one vehicle to another does not undo the finer
  // states set by EnableByChecks.
  if (m_nEnabledState == static_cast<int>(on)) return;
  m_nEnabledState = on ? 1 : 0;
  for (UINT id : kSetupEditing) GetDlgItem(id)->EnableWindow(on);
  // All channel checks are enabled here, even beyond the vehicle's channels; EnableByChecks
  // narrows them down afterwards.
  for (const UINT* group : {m_PreviewChecks, m_SnapshotChecks, m_RecordChecks}) {
    for (int i = 0; i < kChannels; ++i) GetDlgItem(group[i])->EnableWindow(on);
  }
}

void CDlgAlarmSetup::EnableChannels(UINT firstId, bool on) {
  // Without a vehicle the count is 0 and the whole group is disabled. With four channels, only the
  // first four checks can be enabled, and only while the group is on.
  const int count = m_pVehicle != nullptr ? std::min(m_pVehicle->GetChannelCount(), static_cast<int>(kChannels)) : 0;
  for (int i = 0; i < kChannels; ++i) GetDlgItem(firstId + i)->EnableWindow(on && i < count);
}

// The controls that only mean something while their group's check is set.
void CDlgAlarmSetup::EnableByChecks() {
  // Reads the check boxes and not m_Action, so the boxes must be set before this is called.
  const bool preview = IsChecked(IDC_PREVIEW);
  const bool sound = IsChecked(IDC_SOUND);
  const bool snapshot = IsChecked(IDC_SNAPSHOT);
  const bool record = IsChecked(IDC_RECORD);
  const bool arming = IsChecked(IDC_ARMING);
  m_cbSound.EnableWindow(sound);
  GetDlgItem(IDC_PLAY_COUNT)->EnableWindow(sound);
  m_btnListen.EnableWindow(sound);
  m_cbStream.EnableWindow(preview);
  GetDlgItem(IDC_AUTO_CLOSE)->EnableWindow(preview);
  // The time needs both checks: auto close means nothing without a preview.
  GetDlgItem(IDC_AUTO_CLOSE_TIME)->EnableWindow(preview && IsChecked(IDC_AUTO_CLOSE));
  m_ArmStart.EnableWindow(arming);
  m_ArmEnd.EnableWindow(arming);
  GetDlgItem(IDC_RECORD_TIME)->EnableWindow(record);
  GetDlgItem(IDC_SNAPSHOT_COUNT)->EnableWindow(snapshot);
  GetDlgItem(IDC_SNAPSHOT_INTERVAL)->EnableWindow(snapshot);
  EnableChannels(IDC_PREVIEW_CH1, preview);
  EnableChannels(IDC_SNAPSHOT_CH1, snapshot);
  EnableChannels(IDC_RECORD_CH1, record);
}

bool CDlgAlarmSetup::IsChecked(UINT id) const { return IsDlgButtonChecked(id) == BST_CHECKED; }

int CDlgAlarmSetup::EditNumber(UINT id) const {
  CString text;
  GetDlgItemText(id, text);
  // Empty or non-numeric text gives 0, which lies below the lower limits that ReadAction tests.
  return _wtoi(text);
}

// The type whose settings the controls show. During a type change the box already points to the
// next one, so this follows m_nShownEntry and not the box.
int CDlgAlarmSetup::GetShownType() const {
  return m_nShownEntry >= 0 && m_nShownEntry < static_cast<int>(m_vecEntries.size())
             ? m_vecEntries[m_nShownEntry].nAlarmType
             : -1;
}

const tagAlarmLinkItem* CDlgAlarmSetup::SelectedEntry() const {
  const int selected = m_cbType.GetCurSel();
  if (selected == CB_ERR) return nullptr;
  // The item data is an index into m_vecEntries; the bounds check covers an index the list does
  // not hold.
  const auto index = static_cast<size_t>(m_cbType.GetItemData(selected));
  return index < m_vecEntries.size() ? &m_vecEntries[index] : nullptr;
}

CPluginAlarmEntity* CDlgAlarmSetup::EntryPlugin(const tagAlarmLinkItem* entry) const {
  // May be null, and a found plugin may lack a function, so callers test both before calling.
  return entry != nullptr ? CPluginAlarmMgr::GetInstance()->FindShowingPlugin(entry->AlarmInfo) : nullptr;
}

CVehicleBase* CDlgAlarmSetup::SelectedTreeVehicle() const {
  const HTREEITEM item = m_Tree.GetSelectedItem();
  if (item == nullptr) return nullptr;
  // GetTreeItemImage wants a non-const tree; the cast only serves this lookup.
  auto* tree = const_cast<CWndTree*>(&m_Tree);
  // The image tells what kind of node this is, so it is checked before the item data is treated as
  // a vehicle.
  if (!CDevCtrlMgr::IsVehicleImage(CDevCtrlMgr::GetInstance()->GetTreeItemImage(tree, item))) return nullptr;
  return reinterpret_cast<CVehicleBase*>(m_Tree.GetItemData(item));
}

void WINAPI CDlgAlarmSetup::OnLinkItem(void* user, const tagAlarmLinkItem* item) {
  // Stores a copy, so the list does not depend on the caller's item.
  if (item != nullptr) static_cast<CDlgAlarmSetup*>(user)->m_vecEntries.push_back(*item);
}

void CDlgAlarmSetup::OnTreeSelChanging(NMHDR*, LRESULT* pResult) {
  *pResult = 0;
  // This runs before the selection moves, while m_nVehicleId and m_Action still describe the old
  // vehicle, so saving here reaches the right one.
  if (m_nVehicleId == -1 || !m_bModified) return;
  if (ShowTip(LangText(30020), 1) == IDOK) SaveShown();
}

void CDlgAlarmSetup::OnTreeSelChanged(NMHDR* pNMHDR, LRESULT* pResult) {
  *pResult = 0;
  const HTREEITEM item = reinterpret_cast<NMTREEVIEWW*>(pNMHDR)->itemNew.hItem;
  if (item != nullptr) SelectVehicle(item);
}

void CDlgAlarmSetup::SelectVehicle(HTREEITEM item) {
  const int image = CDevCtrlMgr::GetInstance()->GetTreeItemImage(&m_Tree, item);
  auto* vehicle = reinterpret_cast<CVehicleBase*>(m_Tree.GetItemData(item));
  // On a node that is no vehicle the id becomes -1, which the save and type handlers take as
  // nothing to edit.
  if (!CDevCtrlMgr::IsVehicleImage(image) || vehicle == nullptr) {
    EnableControls(false);
    m_nVehicleId = -1;
    m_pVehicle = nullptr;
    return;
  }
  EnableControls(true);
  m_pVehicle = vehicle;
  m_nVehicleId = vehicle->GetId();
  // The old index would point into the new list, so m_nShownEntry is reset together with the
  // entries.
  m_vecEntries.clear();
  m_nShownEntry = kSetupNoEntry;
  m_cbType.ResetContent();
  // OnLinkItem must have received its items by the time this returns, because the loop below reads
  // the list at once.
  CPluginAlarmMgr::GetInstance()->GetAlarmLinkInfo(m_nVehicleId, this, &CDlgAlarmSetup::OnLinkItem);
  for (size_t i = 0; i < m_vecEntries.size(); ++i) {
    const int index = m_cbType.AddString(AlarmLinkItemName(m_vecEntries[i]));
    // The index is stored with the item because the box may order its items differently from the
    // list.
    m_cbType.SetItemData(index, static_cast<DWORD_PTR>(i));
  }
  // On an empty box this selects nothing, and SelectedEntry then returns null.
  m_cbType.SetCurSel(0);
  // A type whose plugin cannot supply a record starts from zeros and not from the previous
  // vehicle's settings.
  std::memset(&m_Action, 0, sizeof(m_Action));
  m_Action.nVehicleId = m_nVehicleId;
  const tagAlarmLinkItem* entry = SelectedEntry();
  if (entry != nullptr) {
    m_Action.nAlarmType = entry->nAlarmType;
    CPluginAlarmEntity* plugin = EntryPlugin(entry);
    if (plugin != nullptr && plugin->PA_GetDevAction != nullptr) plugin->PA_GetDevAction(&m_Action);
  }
  ShowVehicle();
  // Has to come last: ShowAction raises the flag, and setting the edit texts also sends EN_CHANGE.
  m_bModified = false;
}

void CDlgAlarmSetup::ShowVehicle() {
  const int count = std::min(m_pVehicle->GetChannelCount(), static_cast<int>(kChannels));
  // All checks are hidden first, so a vehicle with fewer channels does not keep the extra ones of
  // the vehicle before.
  for (int i = 0; i < kChannels; ++i) {
    GetDlgItem(m_PreviewChecks[i])->ShowWindow(SW_HIDE);
    GetDlgItem(m_SnapshotChecks[i])->ShowWindow(SW_HIDE);
  }
  for (int i = 0; i < count; ++i) {
    const CString name = m_pVehicle->GetChannelName(i);
    for (UINT id : {m_PreviewChecks[i], m_SnapshotChecks[i]}) {
      SetDlgItemText(id, name);
      GetDlgItem(id)->ShowWindow(SW_SHOW);
    }
  }
  CheckDlgButton(IDC_ARMING, m_Action.nEnable != 0 ? BST_CHECKED : BST_UNCHECKED);
  SYSTEMTIME start = AlarmLinkTimeOfDay(m_Action.nBeginSecond);
  SYSTEMTIME end = AlarmLinkTimeOfDay(m_Action.nEndSecond);
  m_ArmStart.SetTime(&start);
  m_ArmEnd.SetTime(&end);
  // Set after the type box is filled; from here on SaveShown and OnTypeChanged know which entry
  // the controls belong to.
  m_nShownEntry = m_cbType.GetCurSel() == CB_ERR ? kSetupNoEntry
                                                 : static_cast<int>(m_cbType.GetItemData(m_cbType.GetCurSel()));
  ShowAction();
}

void CDlgAlarmSetup::ShowAction() {
  const AlarmLinkSettings& s = m_Action.Settings;
  const int count = m_pVehicle != nullptr ? std::min(m_pVehicle->GetChannelCount(), static_cast<int>(kChannels)) : 0;
  const struct {
    UINT id;
    bool on;
  } checks[] = {{IDC_PREVIEW, (s.ucSwitches & AlarmLinkSettings::LINK_PREVIEW) != 0},
                {IDC_SOUND, (s.ucSwitches & AlarmLinkSettings::LINK_SOUND) != 0},
                {IDC_POPUP, (s.ucSwitches & AlarmLinkSettings::LINK_ALARM_DEAL) != 0},
                {IDC_MAP_LOCK, (s.ucSwitches & AlarmLinkSettings::LINK_MONITOR) != 0},
                {IDC_RECORD, (s.ucSwitches & AlarmLinkSettings::LINK_RECORD) != 0},
                {IDC_AUTO_CLOSE, (s.ucSwitches & kSetupAutoClose) != 0},
                {IDC_SNAPSHOT, (s.ucSwitches & AlarmLinkSettings::LINK_SNAPSHOT) != 0},
                {IDC_TALKBACK, (s.ucTalkback & 1) != 0}};
  for (const auto& check : checks) CheckDlgButton(check.id, check.on ? BST_CHECKED : BST_UNCHECKED);
  for (int i = 0; i < kChannels; ++i) {
    // Bits above the vehicle's channels are not shown. With four channels, mask 0x16 has bits 1, 2
    // and 4 set, and only the second and third checks are ticked. The next ReadAction rebuilds the
    // mask from the checks.
    const bool shown = i < count;
    CheckDlgButton(m_PreviewChecks[i], shown && ((s.uPreviewChannels >> i) & 1) != 0);
    CheckDlgButton(m_SnapshotChecks[i], shown && ((s.uSnapshotChannels >> i) & 1) != 0);
    CheckDlgButton(m_RecordChecks[i], shown && ((s.uRecordChannels >> i) & 1) != 0);
  }
  // The extra zero byte ends a file name that fills the whole field.
  char sound[sizeof(s.szSoundFile) + 1] = {};
  std::memcpy(sound, s.szSoundFile, sizeof(s.szSoundFile));
  const CString stored = AnsiToCString(sound);
  m_cbSound.SetCurSel(-1);
  for (int i = 0; i < m_cbSound.GetCount(); ++i) {
    CString name;
    m_cbSound.GetLBText(i, name);
    if (name == stored) {
      m_cbSound.SetCurSel(i);
      m_strSoundFile = name;
      break;
    }
  }
  SetDlgItemText(IDC_PLAY_COUNT, SetupNumber(s.nSoundCount));
  SetDlgItemText(IDC_RECORD_TIME, SetupNumber(s.sRecordSeconds));
  SetDlgItemText(IDC_AUTO_CLOSE_TIME, SetupNumber(s.usKeepViews));
  // Values outside the accepted range are replaced by a usable default for display: a count of 0
  // appears as 3, an interval of 45 as 5.
  const int maxCount = CConfigSelvoINI::GetInstance()->GetMaxCaptureCount();
  SetDlgItemText(IDC_SNAPSHOT_COUNT,
                 SetupNumber(s.sSnapshotCount >= 1 && s.sSnapshotCount <= maxCount ? s.sSnapshotCount : 3));
  SetDlgItemText(IDC_SNAPSHOT_INTERVAL,
                 SetupNumber(s.sSnapshotInterval >= 1 && s.sSnapshotInterval <= 30 ? s.sSnapshotInterval : 5));
  m_cbStream.SetCurSel(s.cStopStream != 0 ? 0 : 1);
  EnableByChecks();
  // The callers settle the final state: SelectVehicle clears the flag and OnTypeChanged restores
  // it. OnLoadDefault leaves it set, because the defaults are not yet stored for the vehicle.
  m_bModified = true;
}

// Returns false so that ReadAction can report, move the focus and give up in one statement. The
// limits fill the placeholders of the text.
bool CDlgAlarmSetup::Refuse(int textId, UINT focusId, int low, int high) {
  ShowTip(FormatSetupText(textId, low, high), 0);
  if (CWnd* focus = GetDlgItem(focusId)) focus->SetFocus();
  return false;
}

// Fills the settings, the enable flag and the time span, but not the vehicle or alarm type, which
// are the caller's part. A refusal can come after some fields were written, so OnSaveCopy and
// OnSetDefault pass a local copy.
bool CDlgAlarmSetup::ReadAction(DevActionInfo* action) {
  // The arming check is hidden, so the user cannot set it. It is switched on here and nEnable is
  // stored as 1, even when the loaded record had 0.
  CheckDlgButton(IDC_ARMING, BST_CHECKED);
  CString playCount;
  GetDlgItemText(IDC_PLAY_COUNT, playCount);
  // An empty play count is refused even with the sound off; its range of 1 to 10 is only tested
  // with the sound on.
  if (playCount.IsEmpty()) return Refuse(30021, IDC_PLAY_COUNT);
  if (!UpdateData(TRUE)) return false;
  const int selectedSound = m_cbSound.GetCurSel();
  m_strSoundFile.Empty();
  if (selectedSound != CB_ERR) m_cbSound.GetLBText(selectedSound, m_strSoundFile);
  AlarmLinkSettings& s = action->Settings;
  const bool sound = IsChecked(IDC_SOUND);
  const int plays = _wtoi(playCount);
  if (sound && m_strSoundFile.IsEmpty()) return Refuse(30052, IDC_SOUND_FILE);
  if (sound && (plays < 1 || plays > 10)) return Refuse(30021, IDC_PLAY_COUNT);
  SetSetupBit(&s.ucSwitches, AlarmLinkSettings::LINK_PREVIEW, IsChecked(IDC_PREVIEW));
  // The masks are rebuilt by adding bits, so old ones must go first. Ticking the first and third
  // preview channels gives 1 + 4 = 5.
  s.uPreviewChannels = 0;
  s.uSnapshotChannels = 0;
  s.uRecordChannels = 0;
  for (int i = 0; i < kChannels; ++i) {
    if (IsChecked(m_PreviewChecks[i])) s.uPreviewChannels |= 1u << i;
  }
  s.cStopStream = 0;
  SetSetupBit(&s.ucSwitches, AlarmLinkSettings::LINK_SOUND, sound);
  // Clearing the field first removes the tail of a longer name stored before.
  std::memset(s.szSoundFile, 0, sizeof(s.szSoundFile));
  if (!m_strSoundFile.IsEmpty()) {
    const std::string ansi = xWcharToAnsi(m_strSoundFile);
    std::memcpy(s.szSoundFile, ansi.data(), std::min(ansi.size(), kSetupSoundChars));
  }
  s.nSoundCount = plays;
  SetSetupBit(&s.ucSwitches, AlarmLinkSettings::LINK_ALARM_DEAL, IsChecked(IDC_POPUP));
  SetSetupBit(&s.ucSwitches, AlarmLinkSettings::LINK_MONITOR, IsChecked(IDC_MAP_LOCK));
  SetSetupBit(&s.ucSwitches, AlarmLinkSettings::LINK_RECORD, IsChecked(IDC_RECORD));
  SetSetupBit(&s.ucTalkback, 1, IsChecked(IDC_TALKBACK));
  const int recording = EditNumber(IDC_RECORD_TIME);
  // The limits apply only while recording is ticked; otherwise the number is kept as typed.
  if (IsChecked(IDC_RECORD) && (recording < 30 || recording > 1800)) return Refuse(30033, IDC_RECORD_TIME, 30, 1800);
  s.sRecordSeconds = static_cast<int16_t>(recording);
  if (IsChecked(IDC_AUTO_CLOSE)) {
    s.ucSwitches |= kSetupAutoClose;
    const int autoClose = EditNumber(IDC_AUTO_CLOSE_TIME);
    // Tested only while auto close is ticked; otherwise usKeepViews keeps its earlier value.
    if (autoClose < 5 || autoClose > 1800) return Refuse(39030, IDC_AUTO_CLOSE_TIME, 5, 1800);
    s.usKeepViews = static_cast<uint16_t>(autoClose);
  } else {
    s.ucSwitches &= static_cast<uint8_t>(~kSetupAutoClose);
  }
  const int count = EditNumber(IDC_SNAPSHOT_COUNT);
  const int interval = EditNumber(IDC_SNAPSHOT_INTERVAL);
  const bool snapshot = IsChecked(IDC_SNAPSHOT);
  SetSetupBit(&s.ucSwitches, AlarmLinkSettings::LINK_SNAPSHOT, snapshot);
  if (snapshot) {
    const int maxCount = CConfigSelvoINI::GetInstance()->GetMaxCaptureCount();
    // The text takes the configured maximum as its first value, so maxCount goes in the place of
    // the lower limit.
    if (count < 1 || count > maxCount) return Refuse(84702, IDC_SNAPSHOT_COUNT, maxCount);
    if (interval < 1 || interval > 30) return Refuse(84703, IDC_SNAPSHOT_INTERVAL);
  }
  s.sSnapshotInterval = static_cast<int16_t>(interval);
  s.sSnapshotCount = static_cast<int16_t>(count);
  for (int i = 0; i < kChannels; ++i) {
    if (IsChecked(m_SnapshotChecks[i])) s.uSnapshotChannels |= 1u << i;
    if (IsChecked(m_RecordChecks[i])) s.uRecordChannels |= 1u << i;
  }
  const int start = AlarmLinkPickerSeconds(m_ArmStart);
  const int end = AlarmLinkPickerSeconds(m_ArmEnd);
  // A span cannot run past midnight: 22:00 to 06:00 is 79200 to 21600 seconds and is refused.
  // Equal times are accepted.
  if (start > end) return Refuse(30026, IDC_ARM_END);
  action->nEnable = 1;
  action->nBeginSecond = start;
  action->nEndSecond = end;
  return true;
}

// Stores the shown type's linkage for the selected vehicle; false when a value was refused.
bool CDlgAlarmSetup::SaveShown() {
  if (m_nVehicleId == -1 || m_nShownEntry == kSetupNoEntry) return false;
  if (!ReadAction(&m_Action)) return false;
  CWaitCursor wait;
  // Uses the shown entry and not the box's selection: when OnTypeChanged calls this, the box
  // already shows the new type.
  const tagAlarmLinkItem& entry = m_vecEntries[m_nShownEntry];
  m_Action.nVehicleId = m_nVehicleId;
  m_Action.nAlarmType = entry.nAlarmType;
  CPluginAlarmEntity* plugin = EntryPlugin(&entry);
  if (plugin != nullptr && plugin->PA_SetDevAction != nullptr) plugin->PA_SetDevAction(1, &m_Action);
  m_bModified = false;
  return true;
}

void CDlgAlarmSetup::OnSave() {
  if (SaveShown()) ShowTip(LangText(10010), 0);
}

void CDlgAlarmSetup::OnSaveCopy() {
  const tagAlarmLinkItem* entry = SelectedEntry();
  if (entry == nullptr) return;
  // A working copy, so a refused value or a cancelled picker leaves m_Action as it was.
  alignas(4) DevActionInfo action = m_Action;
  if (!ReadAction(&action)) return;
  std::list<int> vehicles;
  // Cancelling or picking no vehicle ends here with nothing stored and m_bModified unchanged.
  if (!PickVehicles(&vehicles) || vehicles.empty()) return;
  // One record per vehicle, alike except for the id, handed over in a single call: three picked
  // vehicles give an array of three.
  std::vector<DevActionInfo> copies(vehicles.size(), action);
  auto id = vehicles.begin();
  for (DevActionInfo& copy : copies) copy.nVehicleId = *id++;
  m_bModified = false;
  CPluginAlarmEntity* plugin = EntryPlugin(entry);
  if (plugin != nullptr && plugin->PA_SetDevAction != nullptr) {
    plugin->PA_SetDevAction(static_cast<int>(copies.size()), copies.data());
  }
  ShowTip(LangText(10010), 0);
}

void CDlgAlarmSetup::OnSetDefault() {
  const tagAlarmLinkItem* entry = SelectedEntry();
  if (m_nVehicleId == -1 || entry == nullptr) return;
  alignas(4) DevActionInfo action = m_Action;
  if (!ReadAction(&action)) return;
  // Only the default for this alarm type is handed over. m_bModified is left alone, because the
  // vehicle's own settings are still not stored.
  action.nAlarmType = entry->nAlarmType;
  CPluginAlarmEntity* plugin = EntryPlugin(entry);
  if (plugin != nullptr && plugin->PA_SetDefultAction != nullptr) plugin->PA_SetDefultAction(&action);
}

void CDlgAlarmSetup::OnLoadDefault() {
  CVehicleBase* vehicle = SelectedTreeVehicle();
  const tagAlarmLinkItem* entry = SelectedEntry();
  if (vehicle == nullptr || entry == nullptr) return;
  EnableControls(true);
  m_pVehicle = vehicle;
  m_Action.nAlarmType = entry->nAlarmType;
  CPluginAlarmEntity* plugin = EntryPlugin(entry);
  // Replaces the edited record with the type's default. ShowVehicle then displays it, and the
  // vehicle keeps its stored settings until the user saves.
  if (plugin != nullptr && plugin->PA_GetDefultAction != nullptr) plugin->PA_GetDefultAction(&m_Action);
  ShowVehicle();
}

void CDlgAlarmSetup::OnTypeChanged() {
  if (m_nVehicleId == -1) return;
  // The box has already moved to the new type, but m_nShownEntry and the controls still belong to
  // the old one, which is what gets saved here.
  if (m_bModified) {
    if (ShowTip(LangText(30020), 1) == IDOK) {
      SaveShown();
    } else {
      m_bModified = false;
    }
  }
  const int selected = m_cbType.GetCurSel();
  if (selected == CB_ERR || m_nShownEntry == kSetupNoEntry) return;
  const int entry = static_cast<int>(m_cbType.GetItemData(selected));
  // Picking the same type again needs no reload.
  if (entry == m_nShownEntry) return;
  // A refused value keeps the shown type, so the edit is not lost.
  if (!ReadAction(&m_Action)) {
    for (int i = 0; i < m_cbType.GetCount(); ++i) {
      // Selecting from code sends no CBN_SELCHANGE, so this does not call the handler again.
      if (static_cast<int>(m_cbType.GetItemData(i)) == m_nShownEntry) m_cbType.SetCurSel(i);
    }
    return;
  }
  // The order matters because m_Action serves both types. Going from entry 0 to entry 2, the
  // plugin first gets entry 0's record, and only then is m_Action loaded for entry 2.
  m_Action.nAlarmType = m_vecEntries[m_nShownEntry].nAlarmType;
  CPluginAlarmEntity* plugin = EntryPlugin(&m_vecEntries[m_nShownEntry]);
  if (plugin != nullptr && plugin->PA_UpdateAction != nullptr) plugin->PA_UpdateAction(&m_Action);
  // ShowAction below sets the flag, so its value is kept and put back afterwards.
  const bool modified = m_bModified;
  m_Action.nVehicleId = m_nVehicleId;
  m_Action.nAlarmType = m_vecEntries[entry].nAlarmType;
  plugin = EntryPlugin(&m_vecEntries[entry]);
  if (plugin != nullptr && plugin->PA_GetDevAction != nullptr) plugin->PA_GetDevAction(&m_Action);
  ShowAction();
  m_bModified = modified;
  // Changed only now, since the steps above still need the old index.
  m_nShownEntry = entry;
}

// For checks that enable or disable other controls; those without dependants go to
// OnModifyingCheck, which only sets the flag.
void CDlgAlarmSetup::OnGroupCheck() {
  EnableByChecks();
  m_bModified = true;
}

void CDlgAlarmSetup::OnModifyingCheck() { m_bModified = true; }

void CDlgAlarmSetup::OnTimeChanged(NMHDR*, LRESULT* pResult) {
  *pResult = 0;
  m_bModified = true;
}

void CDlgAlarmSetup::OnListen() {
  const int selected = m_cbSound.GetCurSel();
  // Playing is left to the m_fnListen callback; without one, or without a selected file, the
  // button does nothing.
  if (selected == CB_ERR || !m_fnListen) return;
  CString name;
  m_cbSound.GetLBText(selected, name);
  m_fnListen(CMgrConfig::GetInstance()->GetAlarmWavFolder() + name);
}

void CDlgAlarmSetup::OnSoundFolder() {
  const CString folder = CString(GetModuleFolder()) + L"AlarmWav";
  const DWORD attributes = ::GetFileAttributesW(folder);
  // Opens the folder only if it exists and is a directory, not a file of the same name.
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return;
  ShellOpenOrTell(nullptr, L"open", L"Explorer.exe", folder, SW_SHOWNORMAL);
}

void CDlgAlarmSetup::OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized) {
  CDlgPopupBase::OnActivate(nState, pWndOther, bMinimized);
  // Sound files added while another window was in front appear in the list when the user comes
  // back.
  if (nState != WA_INACTIVE) FillSoundFiles();
}

void CDlgAlarmSetup::OnClose() {
  if (m_nVehicleId != -1 && m_bModified) {
    const int answer = ShowTip(LangText(30020), 3);
    // Cancel keeps the window open with the edits intact; an answer other than Cancel or Yes
    // closes it without saving.
    if (answer == IDCANCEL) return;
    if (answer == IDYES) SaveShown();
  }
  CDlgPopupBase::OnClose();
}

void CDlgAlarmSetup::OnDestroy() {
  // The tree is withdrawn while its window still exists, so the manager is not left holding a dead
  // control.
  CDevCtrlMgr::GetInstance()->RemoveCtrl(&m_Tree);
  // Runs at each close, whether or not anything was saved.
  CPluginAlarmMgr::GetInstance()->ReloadAlarmActions();
  CDlgPopupBase::OnDestroy();
}

int CDlgAlarmSetup::ShowTip(const CString& text, int type) { return ShowMsgTip(text, L"", type); }

bool CDlgAlarmSetup::PickVehicles(std::list<int>* vehicleIds) {
  CDlgDevList picker(this);
  picker.SetCheckBox(1);
  picker.SetShowChannels(0);
  // On cancel the caller's list is left untouched, and the return value tells this from an empty
  // choice.
  if (picker.DoModal() != IDOK) return false;
  *vehicleIds = picker.GetCheckedIds();
  return true;
}
