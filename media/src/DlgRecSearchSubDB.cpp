/*
 * Lets the user choose resource, stream and storage type, alarm bits, and playback mode and speed,
 * and hands the choice to the owner window. SetOptions supplies the structures to fill; until
 * OnConfirm the choices live in the controls alone, and the handlers merely raise m_bChanged.
 * OnConfirm then writes the structures, notifies the owner and hides the window, so the controls
 * keep their state for the next showing.
 */
#include "DlgRecSearchSubDB.h"

#include <algorithm>
#include <iterator>

#include "CodeText.h"
#include "DlgRecSearchCondition.h"
#include "FtpTaskRecord1078.h"
#include "Playback1078Texts.h"
#include "RecSearchMsg.h"

namespace {

// The position in each array is the value stored in the search options, so reordering the ids
// changes what is sought.
constexpr UINT kResourceRadios[] = {1647, 1659, 1238, 1649};
constexpr UINT kStreamRadios[] = {1652, 1654, 1656};
constexpr UINT kStorageRadios[] = {1247, 1249, 1204};

bool IsRadioOf(const UINT* ids, size_t count, UINT id) { return std::find(ids, ids + count, id) != ids + count; }

}  // namespace

BEGIN_MESSAGE_MAP(CDlgRecSearchSubDB, CDlgPopupBase)
ON_NOTIFY(LVN_ITEMCHANGED, CDlgRecSearchSubDB::IDC_ALARMS, OnAlarmItemChanged)
END_MESSAGE_MAP()

CDlgRecSearchSubDB::CDlgRecSearchSubDB(CWnd* pParent)
    : CDlgPopupBase(IDD, pParent),
      m_nResourceType(0),
      m_nStreamType(0),
      m_nStorageType(0),
      m_bChanged(FALSE),
      m_pSearchOptions(nullptr),
      m_pPlayOptions(nullptr),
      m_pOwner(nullptr) {}

// Only the pointers are kept, so the structures must outlive their use here. OnConfirm checks each
// for null before using it.
void CDlgRecSearchSubDB::SetOptions(RecSearchOptions1078* search, PlaybackOptions1078* playback, CWnd* owner) {
  m_pSearchOptions = search;
  m_pPlayOptions = playback;
  m_pOwner = owner;
}

BOOL CDlgRecSearchSubDB::OnInitDialog() {
  CDlgPopupBase::OnInitDialog();
  m_lstAlarms.SubclassDlgItem(IDC_ALARMS, this);
  m_cbMode.SubclassDlgItem(IDC_MODE, this);
  m_cbSpeed.SubclassDlgItem(IDC_SPEED, this);
  m_btnOK.SubclassDlgItem(IDC_CONFIRM, this);
  m_btnOK.SetImages();
  // The members serve as array indexes, so they must be within their arrays before the dialog is
  // created; the constructor starts them at 0.
  CheckDlgButton(kResourceRadios[m_nResourceType], BST_CHECKED);
  CheckDlgButton(kStreamRadios[m_nStreamType], BST_CHECKED);
  CheckDlgButton(kStorageRadios[m_nStorageType], BST_CHECKED);
  // Set from the start, so a first confirm writes the defaults even if the user touched nothing.
  m_bChanged = TRUE;
  m_lstAlarms.SetExtendedStyle(m_lstAlarms.GetExtendedStyle() | LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT |
                               LVS_EX_GRIDLINES);
  m_lstAlarms.InsertColumn(0, L"序号", LVCFMT_LEFT, 80);
  m_lstAlarms.InsertColumn(1, L"报警类型", LVCFMT_LEFT, 240);
  for (const wchar_t* mode : kPlayModes1078) m_cbMode.AddString(mode);
  for (const wchar_t* speed : kPlaySpeeds1078) m_cbSpeed.AddString(speed);
  m_cbMode.SetCurSel(0);
  m_cbSpeed.SetCurSel(0);
  FillAlarmTypes();
  return TRUE;
}

void CDlgRecSearchSubDB::FillAlarmTypes() { FillAlarmBitRows(m_lstAlarms, &GetAlarmTypeName); }

// With no button ticked the result is 0, the same as for the first button.
int CDlgRecSearchSubDB::RadioIndex(const UINT* ids, int count) const {
  for (int i = 0; i < count; ++i) {
    if (IsDlgButtonChecked(ids[i]) == BST_CHECKED) return i;
  }
  return 0;
}

BOOL CDlgRecSearchSubDB::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  if (code == BN_CLICKED && id == IDC_CONFIRM) {
    OnConfirm();
    return TRUE;
  }
  if (code == BN_CLICKED && id == IDC_SELECT_ALL) {
    OnSelectAll();
    return TRUE;
  }
  const struct {
    const UINT* ids;
    size_t count;
  } groups[] = {{kResourceRadios, std::size(kResourceRadios)},
                {kStreamRadios, std::size(kStreamRadios)},
                {kStorageRadios, std::size(kStorageRadios)}};
  for (const auto& group : groups) {
    if (code != BN_CLICKED || !IsRadioOf(group.ids, group.count, id)) continue;
    // Ticks the clicked button and clears the rest of its group by hand, which keeps one choice
    // per group for RadioIndex to find.
    for (size_t i = 0; i < group.count; ++i) CheckDlgButton(group.ids[i], group.ids[i] == id ? BST_CHECKED : 0);
    m_bChanged = TRUE;
    return TRUE;
  }
  // Combo changes only raise the flag and still go on to the base class, unlike the clicks handled
  // above.
  if (code == CBN_SELCHANGE && (id == IDC_MODE || id == IDC_SPEED)) m_bChanged = TRUE;
  return CDlgPopupBase::OnCommand(wParam, lParam);
}

// List controls also send this for selection and focus changes, so the flag can be up without any
// tick having changed; that costs just a repeated write.
void CDlgRecSearchSubDB::OnAlarmItemChanged(NMHDR*, LRESULT* pResult) {
  *pResult = 0;
  m_bChanged = TRUE;
}

void CDlgRecSearchSubDB::OnSelectAll() {
  // The box's own state decides for all rows, whatever was ticked singly before.
  const BOOL all = IsDlgButtonChecked(IDC_SELECT_ALL) == BST_CHECKED;
  for (int row = 0; row < m_lstAlarms.GetItemCount(); ++row) m_lstAlarms.SetCheck(row, all);
  SetDlgItemText(IDC_SELECT_ALL, all ? L"反选" : L"全选");
  m_bChanged = TRUE;
}

void CDlgRecSearchSubDB::OnConfirm() {
  m_nResourceType = RadioIndex(kResourceRadios, static_cast<int>(std::size(kResourceRadios)));
  m_nStreamType = RadioIndex(kStreamRadios, static_cast<int>(std::size(kStreamRadios)));
  m_nStorageType = RadioIndex(kStorageRadios, static_cast<int>(std::size(kStorageRadios)));
  if (m_bChanged && m_pSearchOptions != nullptr) {
    m_pSearchOptions->ucResourceType = static_cast<uint8_t>(m_nResourceType);
    m_pSearchOptions->ucStreamType = static_cast<uint8_t>(m_nStreamType);
    m_pSearchOptions->ucStorageType = static_cast<uint8_t>(m_nStorageType);
    // The 64 alarm bits are split into two halves: bit 35 ends up as bit 3 of uAlarmMaskHigh.
    const uint64_t mask = TickedAlarmBits(m_lstAlarms);
    m_pSearchOptions->uAlarmMaskLow = static_cast<uint32_t>(mask);
    m_pSearchOptions->uAlarmMaskHigh = static_cast<uint32_t>(mask >> 32);
    if (m_pPlayOptions != nullptr) {
      // GetCurSel gives -1 when nothing is selected; without the max the cast would turn that into
      // 255.
      m_pPlayOptions->ucMode = static_cast<uint8_t>(std::max(m_cbMode.GetCurSel(), 0));
      m_pPlayOptions->ucSpeed = static_cast<uint8_t>(std::max(m_cbSpeed.GetCurSel(), 0));
    }
    // Sent after both structures are written, because SendMessage runs the owner's handler at once
    // and it should find the new values.
    if (m_pOwner != nullptr && m_pOwner->GetSafeHwnd()) m_pOwner->SendMessage(WM_REC_PLAY_OPTIONS_1078, 0, 0);
  }
  // Until something changes again, another confirm just hides the window without writing or
  // notifying.
  m_bChanged = FALSE;
  ShowWindow(SW_HIDE);
}
