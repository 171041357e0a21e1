/*
 * Loads the video settings page from the configuration, checks what the user entered and writes it
 * back on Save. Some combo boxes keep their value as item data, read through SelectedItemValue,
 * while the stream and snapshot lists use the item index itself. Save starts with ValidateNumbers,
 * which also moves the edit texts into the members, so a refused number stops the whole write. The
 * best-view choice waits in m_nBestViewNum until Save and is the setting whose change is reported
 * to AskRestart. The four closing times share one fill routine and one selection routine, and the
 * latter also serves WM_SYSVIDEO_RELOAD.
 */
#include "DlgSysVideo.h"

#include "ConfigSelvoINI.h"
#include "DialogUtils.h"
#include "DlgPanePreview.h"
#include "DlgSystemSetMax.h"
#include "Language.h"
#include "MsgTip.h"
#include "PVFrameWnd.h"
#include "PVRealPlay.h"
#include "TrakonDlg.h"
#include "pictor.h"

namespace {

// Save hands this to AskRestart together with a 1 or 0, also when nothing on the page needs a
// restart.
enum { kVideoRestartBit = 2 };

struct VideoControlText {
  int id;
  int textId;
};
// SetTexts walks this table, so a further caption needs just one more entry. A text may serve
// several controls: 1060 and 1067 both take 39021.
constexpr VideoControlText kVideoTexts[] = {
    {1054, 39018}, {1058, 39053}, {1059, 39020}, {1060, 39021}, {1272, 39520}, {1067, 39021},
    {1261, 39047}, {1263, 39048}, {1258, 39041}, {1260, 39043}, {1255, 39000}, {1257, 39042},
    {1259, 39041}, {1264, 39078}, {1256, 82302}, {1265, 82315}, {1271, 39044}, {1414, 27095},
    {CDlgSysVideo::IDC_RGB16, 39028},        {CDlgSysVideo::IDC_SDL, 39852},
    {CDlgSysVideo::IDC_SOUND, 39056},        {CDlgSysVideo::IDC_SAVE_PICTURE, 82100},
    {CDlgSysVideo::IDC_WATER, 10039},        {CDlgSysVideo::IDC_OPEN_VIDEO, 10043},
};

struct TextValue {
  int textId;
  int value;
};
// The value is what gets stored, not the position: choosing the third entry saves 8.
constexpr TextValue kBestViewItems[] = {{82303, 4}, {82300, 6}, {27095, 8}, {82301, 10}};
// FillCloseTimeCombo stores these as seconds, so 15 becomes 900.
constexpr int kCloseMinutes[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 15, 30, 45, 60};

void AddValueItem(CComboBox& list, const CString& text, int value) {
  // The value is attached at the index AddString returns, so text and value stay paired even in a
  // combo that sorts its strings.
  const int item = list.AddString(text);
  list.SetItemData(item, static_cast<DWORD_PTR>(value));
}

// Preview cells that play restart their open-time count, so a new preview
// limit is measured from now.
void RestartPreviewOpenTimes() {
  CDlgPanePreview* preview = CDlgPanePreview::GetInstance();
  if (preview == nullptr) return;
  // One tick is taken for all cells, so they count from the same moment.
  const DWORD now = GetTickCount();
  preview->ForEachCell([now](CPVFrameWnd* cell) {
    if (cell->GetMode() == CELL_MODE_EMPTY || cell->GetMode() == CELL_MODE_POLLING) return;
    if (CPVRealPlay* player = cell->GetLivePlayer()) player->SetOpenTick(now);
  });
}

}  // namespace

// Gives the item data of the selection, or -1 when the combo has no window yet or nothing is
// selected. The lists filled here hold 0 or more, so -1 cannot be mistaken for a listed value.
int SelectedItemValue(const CComboBox& list) {
  if (list.GetSafeHwnd() == nullptr) return -1;
  const int item = list.GetCurSel();
  return item < 0 ? -1 : static_cast<int>(list.GetItemData(item));
}

BEGIN_MESSAGE_MAP(CDlgSysVideo, CSettingsPage)
ON_BN_CLICKED(CDlgSysVideo::IDC_SAVE, Save)
ON_CBN_SELCHANGE(CDlgSysVideo::IDC_BEST_VIEW, OnBestViewChanged)
ON_MESSAGE(WM_SYSVIDEO_RELOAD, OnReload)
END_MESSAGE_MAP()

CDlgSysVideo::CDlgSysVideo(CWnd* pParent) : CSettingsPage(IDD, pParent) {}

void CDlgSysVideo::DoDataExchange(CDataExchange* pDX) {
  CSettingsPage::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_CNT_MODE, m_cmbCntMode);
  DDX_Control(pDX, IDC_STREAM, m_cmbStream);
  DDX_Control(pDX, IDC_VOICE_CLOSE, m_cmbVoiceClose);
  DDX_Control(pDX, IDC_VIDEO_CLOSE, m_cmbVideoClose);
  DDX_Control(pDX, IDC_IDLE_CLOSE, m_cmbIdleClose);
  DDX_Control(pDX, IDC_TCP_CLOSE, m_cmbTcpClose);
  DDX_Control(pDX, IDC_BEST_VIEW, m_cmbBestView);
  DDX_Control(pDX, IDC_SNAPSHOT_FORMAT, m_cmbSnapshot);
  DDX_Control(pDX, IDC_SAVE, m_btnSave);
  // On reading, DDX_Text shows its own message and fails the exchange when the text is no integer,
  // which makes UpdateData(TRUE) return FALSE.
  DDX_Text(pDX, IDC_DELAY_MIN, m_nDelayMin);
  DDX_Text(pDX, IDC_DELAY_MAX, m_nDelayMax);
  DDX_Text(pDX, IDC_POLLING, m_nPolling);
}

BOOL CDlgSysVideo::OnInitDialog() {
  CSettingsPage::OnInitDialog();
  CConfigSelvoINI* config = CConfigSelvoINI::GetInstance();
  m_btnSave.SetImages(nullptr, nullptr, nullptr, nullptr);
  SetTexts();
  // The box is hidden but still loaded below and written back by Save, so a stored on or off state
  // survives a visit to this page.
  GetDlgItem(IDC_WATER)->ShowWindow(SW_HIDE);
  AddValueItem(m_cmbCntMode, LangText(39517), 0);
  AddValueItem(m_cmbCntMode, LangText(39518), 1);
  // The list is locked on its first entry, so Save writes that entry's value whatever the
  // configuration held before.
  m_cmbCntMode.SetCurSel(0);
  m_cmbCntMode.EnableWindow(FALSE);
  CheckFrom(IDC_WATER, config->GetDataWater());
  CheckFrom(IDC_OPEN_VIDEO, config->GetOpenVideo());
  InitLists();
  const int delayMin = config->GetDelayMinSec(), delayMax = config->GetDelayMaxSec();
  // Each limit falls back by itself: a stored minimum out of range becomes kMinDelay, a maximum
  // out of range becomes kMaxDelay. Whether the two are in order is checked later, in
  // ValidateNumbers.
  m_nDelayMin = (delayMin < kMinDelay || delayMin > kMaxDelay) ? kMinDelay : delayMin;
  m_nDelayMax = (delayMax < kMinDelay || delayMax > kMaxDelay) ? kMaxDelay : delayMax;
  m_nPolling = config->GetPolling();
  InitChecks();
  // Copies the members set above into the edit boxes, so it has to follow them.
  UpdateData(FALSE);
  return TRUE;
}

void CDlgSysVideo::SetTexts() {
  for (const VideoControlText& text : kVideoTexts) SetDlgItemText(text.id, LangText(text.textId));
  // This hint is fixed text, not built from the constants that ValidateNumbers checks against.
  SetDlgItemText(1068, L"(2 - 20) ");
  m_btnSave.SetText(LangText(39011));
}

void CDlgSysVideo::InitLists() {
  CConfigSelvoINI* config = CConfigSelvoINI::GetInstance();
  // The index of a stream entry is its stored value, so the order of these two AddString calls
  // must not change. The same holds for the picture formats below.
  m_cmbStream.AddString(LangText(16055));
  m_cmbStream.AddString(LangText(16054));
  m_cmbStream.SetCurSel(config->GetDragMainStream());
  InitBestView();
  const struct {
    CComboBox* list;
    int value;
  } closeLists[] = {{&m_cmbVoiceClose, config->GetVoiceClose()},
                    {&m_cmbVideoClose, config->GetVideoClose()},
                    {&m_cmbIdleClose, config->GetVideoAutoClose()},
                    {&m_cmbTcpClose, config->GetVideoAutoCloseTcpDisconnect()}};
  for (const auto& close : closeLists) {
    // Filling comes first, because SelectCloseTime can choose only among items already in the
    // list.
    FillCloseTimeCombo(*close.list);
    SelectCloseTime(*close.list, close.value);
  }
  m_cmbSnapshot.AddString(L"bmp");
  m_cmbSnapshot.AddString(L"jpg");
  m_cmbSnapshot.SetCurSel(config->GetSnapshotPictureFormat());
}

void CDlgSysVideo::InitBestView() {
  m_nBestViewNum = CConfigSelvoINI::GetInstance()->GetShowBestViewNum();
  // A stored number other than 4, 6, 8 or 10 shows the first item, but m_nBestViewNum keeps the
  // stored number. Until the user picks an entry, Save therefore sees no change and leaves the
  // configuration as it was.
  int selected = 0;
  for (const TextValue& item : kBestViewItems) {
    const int index = m_cmbBestView.AddString(LangText(item.textId));
    m_cmbBestView.SetItemData(index, static_cast<DWORD_PTR>(item.value));
    if (item.value == m_nBestViewNum) selected = index;
  }
  m_cmbBestView.SetCurSel(selected);
}

void CDlgSysVideo::InitChecks() {
  CConfigSelvoINI* config = CConfigSelvoINI::GetInstance();
  CheckFrom(IDC_RGB16, config->GetDDrawRGB16());
  CheckFrom(IDC_SOUND, config->GetSoundOpen());
  CheckFrom(IDC_SAVE_PICTURE, config->IsSavePic());
  CheckFrom(IDC_SDL, config->IsUseSDL());
}

void CDlgSysVideo::FillCloseTimeCombo(CComboBox& list) {
  list.ResetContent();
  // A setting of 1 or more reduces the list to that one number of minutes: 5 leaves a single item
  // worth 300 seconds. Otherwise the list offers 0 and the times of kCloseMinutes.
  const int single = CConfigSelvoINI::GetInstance()->IsShowSysCloseVideoOne();
  CString text;
  if (single >= 1) {
    text.Format(LangText(39039), single);
    AddValueItem(list, text, single * 60);
    return;
  }
  AddValueItem(list, LangText(39040), 0);
  for (int minutes : kCloseMinutes) {
    text.Format(LangText(39039), minutes);
    AddValueItem(list, text, minutes * 60);
  }
}

void CDlgSysVideo::SelectCloseTime(CComboBox& list, int value) {
  const int single = CConfigSelvoINI::GetInstance()->IsShowSysCloseVideoOne();
  // The single time, when configured, overrides the stored one: with 5 configured and 600 stored,
  // the item worth 300 is looked for.
  const int target = single > 0 ? single * 60 : value;
  for (int item = 0; item < list.GetCount(); ++item) {
    if (static_cast<int>(list.GetItemData(item)) == target) {
      list.SetCurSel(item);
      return;
    }
  }
  // A time that no item holds, such as 90 seconds, ends on the first item, and a following Save
  // stores that item's value.
  list.SetCurSel(0);
}

void CDlgSysVideo::OnBestViewChanged() {
  const int value = SelectedItemValue(m_cmbBestView);
  // The choice is only remembered here; the configuration changes in Save, which needs the old
  // value for its comparison.
  if (value >= 0) m_nBestViewNum = value;
}

// The container posts this message when it brings the video page to the front. Choices in these
// three lists that were not saved give way to the stored times, while the voice list, the check
// boxes and the numbers keep what the user last set.
LRESULT CDlgSysVideo::OnReload(WPARAM, LPARAM) {
  CConfigSelvoINI* config = CConfigSelvoINI::GetInstance();
  SelectCloseTime(m_cmbVideoClose, config->GetVideoClose());
  SelectCloseTime(m_cmbIdleClose, config->GetVideoAutoClose());
  SelectCloseTime(m_cmbTcpClose, config->GetVideoAutoCloseTcpDisconnect());
  return 0;
}

BOOL CDlgSysVideo::ValidateNumbers() {
  // The delays are checked before UpdateData, so an entry out of range gets the message with the
  // limits in it.
  if (!ValidateEditIntRange(this, IDC_DELAY_MIN, kMinDelay, kMaxDelay) ||
      !ValidateEditIntRange(this, IDC_DELAY_MAX, kMinDelay, kMaxDelay)) {
    CString message;
    message.Format(LangText(39022), kMinDelay, kMaxDelay);
    ShowMsgTip(message, L"", 0);
    return FALSE;
  }
  if (!UpdateData(TRUE)) return FALSE;
  // Needs the members, so it follows UpdateData. Two equal delays are refused as well.
  if (m_nDelayMin >= m_nDelayMax) {
    ShowMsgTip(LangText(39023), L"", 0);
    return FALSE;
  }
  // UpdateData has already put the polling number into m_nPolling; returning FALSE is what keeps
  // Save from writing one that is out of range.
  if (!ValidateEditIntRange(this, IDC_POLLING, kMinPolling, kMaxPolling)) {
    CString message;
    message.Format(LangText(39038), kMinPolling, kMaxPolling);
    ShowMsgTip(message, L"", 0);
    return FALSE;
  }
  return TRUE;
}

void CDlgSysVideo::Save() {
  if (!ValidateNumbers()) return;
  CConfigSelvoINI* config = CConfigSelvoINI::GetInstance();
  // Must be worked out before SetShowBestViewNum, after which old and new would be equal.
  const bool restartNeeded = m_nBestViewNum != config->GetShowBestViewNum();
  CTrakonDlg* main = CTrakonDlg::GetMainDlg();
  // Without a main window the answer counts as no: the settings are still stored and the window
  // stays open.
  const int answer = main != nullptr ? main->AskRestart(restartNeeded ? 1 : 0, kVideoRestartBit) : IDNO;
  if (restartNeeded) config->SetShowBestViewNum(m_nBestViewNum);
  config->SetCntMode(SelectedItemValue(m_cmbCntMode));
  config->WriteMainStreamOptions(m_cmbStream.GetCurSel(), m_cmbStream.GetCurSel());
  // Kept before it is overwritten, for the notice near the end that appears only when the box
  // changed.
  const int waterBefore = config->GetDataWater();
  config->SetDataWater(IsChecked(IDC_WATER));
  config->SetOpenVideo(IsChecked(IDC_OPEN_VIDEO));
  config->SetSnapshotPictureFormat(m_cmbSnapshot.GetCurSel());
  config->SetDelayMinSec(m_nDelayMin);
  config->SetDelayMaxSec(m_nDelayMax);
  config->SetPolling(m_nPolling);
  SaveCloseTimes();
  config->SetDDrawRGB16(IsChecked(IDC_RGB16));
  config->SetUseSDL(IsChecked(IDC_SDL));
  // Follows SetUseSDL, so the library is initialised with the new choice.
  PICTOR_InitializeEx(config->IsUseSDL());
  config->SetSoundOpen(IsChecked(IDC_SOUND));
  config->SetSavePic(IsChecked(IDC_SAVE_PICTURE));
  // The cells are reset after the values are stored, so whatever they read from the configuration
  // is already new.
  if (main != nullptr) {
    main->ResetAllCellsPlayMode();
    main->ResetAllCellsDisplayRatio();
    main->ResetAllCellsDelay();
  }
  if (IsChecked(IDC_WATER) != waterBefore) ShowMsgTip(LangText(39070), L"", 0);
  if (answer == IDOK) {
    // The container passes WM_CLOSE on to the window that holds it, and CDlgSystemSet applies the
    // restart while it is destroyed. The message is posted, so this handler returns before the
    // windows go.
    GetParent()->PostMessage(WM_CLOSE);
    return;
  }
  ShowMsgTip(LangText(10010), L"", 0);
}

void CDlgSysVideo::SaveCloseTimes() {
  CConfigSelvoINI* config = CConfigSelvoINI::GetInstance();
  const int voice = SelectedItemValue(m_cmbVoiceClose);
  if (voice != config->GetVoiceClose()) config->SetVoiceClose(voice);
  const int preview = SelectedItemValue(m_cmbVideoClose);
  // The comparison has to come before SetVideoClose. Changing 600 to 300 restarts the counts of
  // the playing cells; saving an unchanged 300 lets them run on.
  if (preview != config->GetVideoClose()) RestartPreviewOpenTimes();
  config->SetVideoClose(preview);
  config->SetVideoAutoClose(SelectedItemValue(m_cmbIdleClose));
  config->SetVideoAutoCloseTcpDisconnect(SelectedItemValue(m_cmbTcpClose));
}

// Anything but 0 checks the box, while IsChecked gives back just 1 or 0, so a stored 2 would be
// saved as 1.
void CDlgSysVideo::CheckFrom(int id, int value) { CheckDlgButton(id, value != 0 ? BST_CHECKED : BST_UNCHECKED); }

int CDlgSysVideo::IsChecked(int id) const { return IsDlgButtonChecked(id) == BST_CHECKED ? 1 : 0; }
