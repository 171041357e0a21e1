/*
 * Shows device fences in a list dialog and lets the user add, edit and delete them. Reload opens a
 * download whose callback collects records in m_vecRecords and posts messages back to the dialog;
 * the rows are built when the finished message arrives. A row's key is the index of its record, so
 * rows and m_vecRecords have to be replaced together. Adding and editing go through
 * CDlgDevFenceInfo, while deletion sends its own command and reloads after success.
 */
#include "DlgDevFence.h"

#include <cstring>

#include "DlgDevFenceInfo.h"
#include "Language.h"
#include "MsgTip.h"
#include "MyMapInfo.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"
#include "wirox.h"
#include "wirox_tasks.h"

namespace {

constexpr int kContextMenu = 128;
constexpr int kLastFitColumn = 9;

CString NumberText(int value) {
  CString text;
  text.Format(L"%d", value);
  return text;
}

}  // namespace

CString FenceAlarmTypeText(int type) {
  switch (type) {
    case FENCE_ALARM_NONE: return LangText(70167);
    case FENCE_ALARM_INSIDE: return LangText(70203);
    case FENCE_ALARM_OUTSIDE: return LangText(70204);
    default: return CString();
  }
}

// Hours do not wrap at 24. For example 5025 gives 5025 / 3600 = 1, 5025 / 60 % 60 = 83 % 60 = 23
// and 5025 % 60 = 45, so 01:23:45, while 86400 gives 24:00:00.
CString SecondsToHms(int seconds) {
  CString text;
  text.Format(L"%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
  return text;
}

BEGIN_MESSAGE_MAP(CDlgDevFence, CDlgPopupBase)
  ON_WM_DESTROY()
  ON_MESSAGE(WM_DEVFENCE_LOAD_FAILED, CDlgDevFence::OnLoadFailed)
  ON_MESSAGE(WM_DEVFENCE_LOAD_DONE, CDlgDevFence::OnLoadDone)
  ON_MESSAGE(WM_DEVFENCE_CMD_RESULT, CDlgDevFence::OnDeleteResult)
END_MESSAGE_MAP()

CDlgDevFence::CDlgDevFence(CWnd* pParent) : CDlgPopupBase(IDD, pParent) {}

CDlgDevFence::~CDlgDevFence() {
  CloseDownload();
  ReleaseDelete();
}

void CDlgDevFence::DoDataExchange(CDataExchange* pDX) {
  CDlgPopupBase::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_LIST, m_lstFence);
  DDX_Control(pDX, IDC_REFRESH, m_btnRefresh);
}

BOOL CDlgDevFence::OnInitDialog() {
  CDlgPopupBase::OnInitDialog();
  SetWindowText(LangText(70217));
  SetDlgItemText(IDC_HINT, LangText(70216));
  m_btnRefresh.SetWindowText(LangText(39818));
  InitList();
  Reload();
  return TRUE;
}

void CDlgDevFence::InitList() {
  m_lstFence.SetExtendedStyle(m_lstFence.GetExtendedStyle() | LVS_EX_ONECLICKACTIVATE | LVS_EX_FULLROWSELECT |
                              LVS_EX_SUBITEMIMAGES | LVS_EX_GRIDLINES);
  struct Column {
    int text;
    const wchar_t* unit;
    int width;
  };
  const Column columns[] = {{39649, L"", 100}, {20034, L"", 130}, {70200, L"", 130}, {70201, L"", 110},
                            {30035, L"", 90},  {31112, L"(km/h)", 90}, {31111, L"(km/h)", 90},
                            {70210, L"", 90},  {70211, L"(s)", 90},   {70213, L"", 130}};
  int column = 0;
  for (const Column& c : columns) {
    m_lstFence.InsertColumn(column++, LangText(c.text) + c.unit, LVCFMT_LEFT, c.width);
  }
  // After the loop column is 10, so these zero-width columns sit at 10 and 11 and are handed to
  // the list as its key and status columns.
  m_lstFence.InsertColumn(column, L"Relation", LVCFMT_LEFT, 0);
  m_lstFence.InsertColumn(column + 1, L"Status", LVCFMT_LEFT, 0);
  m_lstFence.SetKeyStatusColumns(column, column + 1);
  FitListLastColumn(&m_lstFence, kLastFitColumn);
}

// Stops the download while the handle is still valid, then closes it. Clearing the handle lets
// Reload, OnDestroy and the destructor call this repeatedly.
void CDlgDevFence::CloseDownload() {
  if (m_hDownload == nullptr) return;
  WIROX_USRStopDevFence(m_hDownload);
  WIROX_USRCloseDevFence(m_hDownload);
  m_hDownload = nullptr;
}

void CDlgDevFence::ReleaseDelete() {
  if (m_hDelete == nullptr) return;
  WIROX_MCReleaseHandle(m_hDelete);
  m_hDelete = nullptr;
}

void CDlgDevFence::Reload() {
  // The old download has to end before m_vecRecords is emptied, or OnFenceData could add its
  // records to the new list.
  CloseDownload();
  m_lstFence.DeleteAllItems();
  m_vecRecords.clear();
  SetDlgItemText(IDC_STATUS, LangText(39803));
  if (WIROX_USROpenDevFence(&m_hDownload) != WIROX_OK || m_hDownload == nullptr) {
    m_hDownload = nullptr;
    SetDlgItemText(IDC_STATUS, LangText(60002));
    return;
  }
  // The callback is registered before the start so that the first record already has a receiver.
  WIROX_USRSetDevFence(m_hDownload, this, &CDlgDevFence::OnFenceData);
  WIROX_USRStartDevFence(m_hDownload);
}

// Static callback with the dialog in user. Records are just collected here; failure and completion
// are posted, so the controls are touched on the window's own thread.
void CDlgDevFence::OnFenceData(int type, const void* data, void* user) {
  auto* dialog = static_cast<CDlgDevFence*>(user);
  if (type == WIROX_DOWN_DATA && data != nullptr) {
    DevFenceRecord record;
    std::memcpy(&record, data, sizeof(record));
    dialog->m_vecRecords.push_back(record);
  } else if (type == WIROX_DOWN_FAILED) {
    ::PostMessageW(dialog->GetSafeHwnd(), WM_DEVFENCE_LOAD_FAILED, 0, 0);
  } else if (type == WIROX_DOWN_FINISHED) {
    ::PostMessageW(dialog->GetSafeHwnd(), WM_DEVFENCE_LOAD_DONE, 0, 0);
  }
}

LRESULT CDlgDevFence::OnLoadFailed(WPARAM, LPARAM) {
  SetDlgItemText(IDC_STATUS, LangText(60002));
  return 0;
}

LRESULT CDlgDevFence::OnLoadDone(WPARAM, LPARAM) {
  SetDlgItemText(IDC_STATUS, LangText(60003));
  // AppendRow adds to what is there, so the list must be empty at this point; Reload and
  // EditSelected both clear it beforehand.
  for (size_t index = 0; index < m_vecRecords.size(); ++index) AppendRow(static_cast<int>(index), m_vecRecords[index]);
  return 0;
}

void CDlgDevFence::AppendRow(int index, const DevFenceRecord& record) {
  // The extra zeroed byte ends the string even when szIDNO fills its whole array without a
  // terminator.
  char idno[sizeof(record.szIDNO) + 1] = {};
  std::memcpy(idno, record.szIDNO, sizeof(record.szIDNO));
  CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindByIdno(idno);
  // A record whose vehicle is not found gets no row. The number shown is still index + 1, so with
  // the second of three records skipped the list shows 1 and 3.
  if (vehicle == nullptr) return;
  const int row = m_lstFence.InsertItem(m_lstFence.GetItemCount(), NumberText(index + 1));
  m_lstFence.SetItemKey(row, index);
  m_lstFence.SetItemText(row, 1, vehicle->GetName());
  m_lstFence.SetItemText(row, 2, CVMgrMyMapInfomation::GetInstance()->GetObjectName(record.nAreaId));
  m_lstFence.SetItemText(row, 3, FenceAlarmTypeText(record.nAreaAlarm));
  m_lstFence.SetItemText(row, 4, FenceAlarmTypeText(record.nSpeedAlarm));
  if (record.nSpeedAlarm != FENCE_ALARM_NONE) {
    m_lstFence.SetItemText(row, 5, NumberText(record.nHighSpeed));
    m_lstFence.SetItemText(row, 6, NumberText(record.nLowSpeed));
  }
  m_lstFence.SetItemText(row, 7, FenceAlarmTypeText(record.nParkAlarm));
  if (record.nAreaAlarm != FENCE_ALARM_NONE) m_lstFence.SetItemText(row, 8, NumberText(record.nParkDelay));
  m_lstFence.SetItemText(row, 9, SecondsToHms(record.nBeginSecond) + L" - " + SecondsToHms(record.nEndSecond));
}

// Turns the selected row into an index into m_vecRecords through the row key, since skipped
// records make row and index differ. Gives -1 without a selection or with a key outside the
// vector.
int CDlgDevFence::SelectedIndex() const {
  const int row = m_lstFence.GetNextItem(-1, LVNI_SELECTED);
  if (row < 0) return -1;
  const intptr_t key = m_lstFence.GetItemKey(row);
  return key >= 0 && static_cast<size_t>(key) < m_vecRecords.size() ? static_cast<int>(key) : -1;
}

// The record goes in before DoModal because the dialog fills its controls from it while opening.
// It is copied back on IDOK alone, so a cancel leaves the caller's record unchanged.
INT_PTR CDlgDevFence::RunFenceInfo(DevFenceRecord& record) {
  CDlgDevFenceInfo dialog(this);
  dialog.GetRecord() = record;
  const INT_PTR result = dialog.DoModal();
  if (result == IDOK) record = dialog.GetRecord();
  return result;
}

int CDlgDevFence::ShowTip(const CString& text) { return ShowMsgTip(text, L"", 0); }

void CDlgDevFence::AddFence() {
  // A zeroed record has an empty szIDNO, which makes the dialog ask for target vehicles. The
  // chosen targets are not part of the returned record, so the list is downloaded again.
  DevFenceRecord record{};
  if (RunFenceInfo(record) == IDOK) Reload();
}

void CDlgDevFence::EditSelected() {
  const int index = SelectedIndex();
  if (index < 0) return;
  DevFenceRecord record = m_vecRecords[static_cast<size_t>(index)];
  if (RunFenceInfo(record) != IDOK) return;
  // IDOK comes after the command succeeded, so the local copy is updated and the rows are rebuilt
  // from memory through OnLoadDone, with no new download.
  m_vecRecords[static_cast<size_t>(index)] = record;
  m_lstFence.DeleteAllItems();
  PostMessage(WM_DEVFENCE_LOAD_DONE);
}

void CDlgDevFence::DeleteSelected() {
  const int index = SelectedIndex();
  if (index < 0) return;
  ReleaseDelete();
  // The list stays disabled until the result arrives, which holds back its clicks and with them a
  // second delete. If the call is refused at once, the branch below enables it again.
  m_lstFence.EnableWindow(FALSE);
  if (WIROX_MCDelDevFence(&m_vecRecords[static_cast<size_t>(index)], 1, this, &CDlgDevFence::OnCommandResult,
                          &m_hDelete) != WIROX_OK) {
    m_hDelete = nullptr;
    m_lstFence.EnableWindow(TRUE);
    ShowTip(LangText(69515));
  }
}

void CDlgDevFence::OnCommandResult(int code, intptr_t, void* user) {
  if (code != WIROX_CMD_FAILED && code != WIROX_CMD_SUCCESS) return;
  ::PostMessageW(static_cast<CWnd*>(user)->GetSafeHwnd(), WM_DEVFENCE_CMD_RESULT, static_cast<WPARAM>(code), 0);
}

LRESULT CDlgDevFence::OnDeleteResult(WPARAM wParam, LPARAM) {
  if (wParam == WIROX_CMD_FAILED) {
    ShowTip(LangText(69515));
    m_lstFence.EnableWindow(TRUE);
  } else if (wParam == WIROX_CMD_SUCCESS) {
    ShowTip(LangText(39012));
    m_lstFence.EnableWindow(TRUE);
    Reload();
  }
  return 0;
}

std::vector<UINT> CDlgDevFence::ContextCommands() const {
  std::vector<UINT> commands = {ID_FENCE_REFRESH, ID_FENCE_ADD};
  if (m_lstFence.GetNextItem(-1, LVNI_SELECTED) >= 0) {
    commands.push_back(ID_FENCE_EDIT);
    commands.push_back(ID_FENCE_DELETE);
  }
  return commands;
}

// Uses the resource's first submenu as a shell: its items are removed and refilled in the order
// ContextCommands gives, with captions found by position in the two parallel arrays. The choice
// comes back through OnCommand. popup belongs to resource, which therefore has to live until
// TrackPopupMenu returns.
void CDlgDevFence::ShowContextMenu() {
  CMenu resource;
  if (!resource.LoadMenu(kContextMenu)) return;
  CMenu* popup = resource.GetSubMenu(0);
  if (popup == nullptr) return;
  while (popup->GetMenuItemCount() > 0) popup->DeleteMenu(0, MF_BYPOSITION);
  const int texts[] = {39818, 10034, 10035, 10036};
  const UINT ids[] = {ID_FENCE_REFRESH, ID_FENCE_ADD, ID_FENCE_EDIT, ID_FENCE_DELETE};
  for (UINT command : ContextCommands()) {
    for (size_t i = 0; i < std::size(ids); ++i) {
      if (ids[i] == command) popup->AppendMenu(MF_STRING, command, LangText(texts[i]));
    }
  }
  CPoint cursor;
  ::GetCursorPos(&cursor);
  popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, cursor.x, cursor.y, this);
}

BOOL CDlgDevFence::OnCommand(WPARAM wParam, LPARAM lParam) {
  switch (LOWORD(wParam)) {
    case ID_FENCE_REFRESH:
    case IDC_REFRESH: Reload(); return TRUE;
    case ID_FENCE_ADD: AddFence(); return TRUE;
    case ID_FENCE_EDIT: EditSelected(); return TRUE;
    case ID_FENCE_DELETE: DeleteSelected(); return TRUE;
    default: return CDlgPopupBase::OnCommand(wParam, lParam);
  }
}

BOOL CDlgDevFence::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header != nullptr && header->idFrom == IDC_LIST) {
    if (header->code == NM_RCLICK) {
      ShowContextMenu();
      return TRUE;
    }
    if (header->code == NM_DBLCLK) {
      // With no selected row EditSelected gets index -1 and returns.
      EditSelected();
      return TRUE;
    }
  }
  return CDlgPopupBase::OnNotify(wParam, lParam, pResult);
}

void CDlgDevFence::OnDestroy() {
  CloseDownload();
  ReleaseDelete();
  CDlgPopupBase::OnDestroy();
}
