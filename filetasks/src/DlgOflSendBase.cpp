/*
 * Sends one file and assigns it to the ticked vehicles, as a common base for dialogs that supply
 * the template and the file type. SendFile starts m_Uploader; when that is done, OnUploadDone
 * passes the new file id and the vehicles' device ids to m_Assigner, and OnAssignFinished shows
 * the result and closes both. m_nStage names the label that blinks for the current step, and
 * LeaveSending brings the controls back to idle after success, failure or a stop. m_mapVehicles
 * mirrors the list rows by main device id and keeps a vehicle from being added twice.
 */
#include "DlgOflSendBase.h"

#include <algorithm>
#include <cstring>

#include "DevBase.h"
#include "DevCtrlMgr.h"
#include "DlgPrarmerConfDevSel.h"
#include "FileTaskWindowHelpers.h"
#include "Language.h"
#include "MgrDevIcon.h"
#include "MsgTip.h"
#include "OflFileRecords.h"
#include "OflSendDevList.h"
#include "PathManager.h"
#include "ProgramResources.h"
#include "ShellOpen.h"
#include "UserPrivilegeManger.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"
#include "WebUrlSession.h"

namespace {

// Size of one id in the buffer that OnUploadDone builds. It includes the closing zero, so at most
// 31 characters of an id are kept.
constexpr int kOflSendIdnoSlot = 32;

enum {
  kTextDevicesLabel = 40215,
  kTextAdded = 40045,
  kTextAssigning = 40218,
  kTextAssigned = 40217,
  kTextAssignFailed = 39930,
  kTextNoDevice = 40202,
  kTextAskStop = 40213,
  kTextSent = 40220,
  kTextCancel = 40222,
  kTextStop = 40209,
};

}  // namespace

BEGIN_MESSAGE_MAP(CDlgOflSendBase, CDlgPopupBase)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CDlgOflSendBase::CDlgOflSendBase(UINT nIDTemplate, int fileType, CWnd* pParent)
    : CDlgPopupBase(nIDTemplate, pParent), m_nFileType(fileType) {
  RegisterProgramResources();
}

// A window that never had its WM_DESTROY here (its owner ended without
// destroying it) must not leave the device list with the manager.
CDlgOflSendBase::~CDlgOflSendBase() { CDevCtrlMgr::GetInstance()->RemoveCtrl(&m_lstDevices); }

BOOL CDlgOflSendBase::OnInitDialog() {
  CDlgPopupBase::OnInitDialog();
  m_lstDevices.SubclassDlgItem(IDC_DEVICES, this);
  m_Progress.SubclassDlgItem(IDC_PROGRESS, this);
  m_btnOK.SubclassDlgItem(IDOK, this);
  m_btnCancel.SubclassDlgItem(IDCANCEL, this);
  m_btnOK.SetWindowText(LangText(40208));
  m_btnCancel.SetWindowText(LangText(kTextCancel));
  m_btnOK.SetImages();
  m_btnCancel.SetImages();
  AddLangTextButtons(this,
                     {{IDC_ADD_DEVICES, 40224, true}, {IDC_REMOVE_DEVICES, 40225, true}, {IDC_INVERT_DEVICES, 40203},
                      {IDC_HISTORY, 40223}},
                     m_Buttons);
  SetDlgItemText(IDC_DEVICES_LABEL, LangText(kTextDevicesLabel));
  const int stageTexts[] = {40204, 40205, 40206, 40207};
  // The four stage labels must have consecutive control ids, starting at IDC_STAGE_START.
  for (int i = 0; i < 4; ++i) SetDlgItemText(IDC_STAGE_START + i, LangText(stageTexts[i]));
  m_Images.Create(18, 16, ILC_COLOR24 | ILC_MASK, 32, 32);
  CMgrDevIcon::LoadTreeImages(&m_Images, CPathManager::GetInstance()->GetCommonFolder());
  m_lstDevices.SetImageList(&m_Images, LVSIL_SMALL);
  m_lstDevices.SetExtendedStyle(m_lstDevices.GetExtendedStyle() | LVS_EX_ONECLICKACTIVATE | LVS_EX_FULLROWSELECT |
                                LVS_EX_CHECKBOXES | LVS_EX_SUBITEMIMAGES | LVS_EX_GRIDLINES);
  CRect client;
  m_lstDevices.GetClientRect(&client);
  // This column and the next take 120 + 70 = 190 pixels, the amount subtracted for the state
  // column. A list 500 wide leaves it 310, and below 230 it stays at its minimum of 40.
  m_lstDevices.InsertColumn(COL_NAME, LangText(39907), LVCFMT_LEFT, 120);
  m_lstDevices.InsertColumn(COL_PROGRESS, LangText(40046), LVCFMT_LEFT, 70);
  // The rest of the width, so that no horizontal bar shows.
  m_lstDevices.InsertColumn(COL_STATE, LangText(39909), LVCFMT_LEFT, std::max(40, client.Width() - 190));
  m_lstDevices.InsertColumn(COL_HIDDEN, L"", LVCFMT_LEFT, 0);
  // The new object is handed to the manager and not kept here. RemoveCtrl, called with the same
  // list, undoes this in OnDestroy or the destructor.
  CDevCtrlMgr::GetInstance()->AppendCtrl(new COflSendDevList(&m_lstDevices, this));
  m_Progress.SetRange32(0, 100);
  m_Progress.SetPos(0);
  m_Uploader.SetDoneCallback([this](void*) { OnUploadDone(); });
  // The controls return to idle before the tip appears, so the dialog behind it no longer looks
  // busy.
  m_Uploader.SetFailureCallback([this](void*, const CString& text) {
    LeaveSending();
    ShowTip(text);
  });
  // SendFile sets the bar to 0 to 200, so an upload percentage fills its first half.
  m_Uploader.SetProgressCallback([this](void*, int percent) { m_Progress.SetPos(percent); });
  m_Uploader.SetStopCallback([this](void*) { LeaveSending(); });
  m_Assigner.SetFinishedCallback([this](void*) { OnAssignFinished(); });
  // Each tick flips the visibility of the current stage label. Blinking may therefore stop while
  // the label is hidden, which is why SetStage and LeaveSending show it again.
  m_Blink.SetTimerCallback([this](xTimerNotifier*) {
    CWnd* label = m_nStage != 0 ? GetDlgItem(m_nStage) : nullptr;
    if (label != nullptr) label->ShowWindow(label->IsWindowVisible() ? SW_HIDE : SW_SHOW);
  });
  m_Blink.m_nInterval = kBlinkMs;
  if (!CUserPrivilegeManger::GetInstance()->HasPrivilege(PRIV_OFFLINE_FILE)) {
    if (CWnd* history = GetDlgItem(IDC_HISTORY)) history->ShowWindow(SW_HIDE);
  }
  return TRUE;
}

BOOL CDlgOflSendBase::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) != BN_CLICKED) return CDlgPopupBase::OnCommand(wParam, lParam);
  switch (LOWORD(wParam)) {
    case IDC_ADD_DEVICES: OnAddDevices(); return TRUE;
    case IDC_REMOVE_DEVICES: OnRemoveDevices(); return TRUE;
    case IDC_INVERT_DEVICES: OnInvertDevices(); return TRUE;
    case IDC_HISTORY: OnHistory(); return TRUE;
    default: return CDlgPopupBase::OnCommand(wParam, lParam);
  }
}

void CDlgOflSendBase::OnDestroy() {
  // The timer stops first, so that it cannot touch a label during destruction. The list then
  // leaves the manager before its rows are deleted.
  m_Blink.Enable(false);
  CDevCtrlMgr::GetInstance()->RemoveCtrl(&m_lstDevices);
  m_lstDevices.DeleteAllItems();
  m_mapVehicles.clear();
  CDlgPopupBase::OnDestroy();
}

void CDlgOflSendBase::ShowTip(const CString& text) { ShowMsgTip(text, L"", 0); }

void CDlgOflSendBase::InvertTicks(CListCtrl& list) {
  for (int row = 0; row < list.GetItemCount(); ++row) list.SetCheck(row, !list.GetCheck(row));
}

void CDlgOflSendBase::OnAddDevices() {
  std::vector<CVehicleBase*> vehicles;
  SelectConfigDevices(vehicles);
  AddVehicles(vehicles);
}

void CDlgOflSendBase::AddVehicles(const std::vector<CVehicleBase*>& vehicles) {
  // Reserves room for the largest possible result. Nulls and duplicates are skipped below, so
  // fewer rows may be added.
  m_lstDevices.SetItemCount(m_lstDevices.GetItemCount() + static_cast<int>(vehicles.size()));
  m_lstDevices.SetRedraw(FALSE);
  for (CVehicleBase* vehicle : vehicles) {
    // The emplace fails when the main device id is already listed, so a vehicle gets one row
    // however often it is chosen. The null test has to come first.
    if (vehicle == nullptr || !m_mapVehicles.emplace(vehicle->GetMainDevId(), vehicle).second) continue;
    const int row = m_lstDevices.InsertItem(m_lstDevices.GetItemCount(), vehicle->GetName(),
                                            CMgrDevIcon::GetVehicleImage(vehicle));
    m_lstDevices.SetItemText(row, COL_STATE, LangText(kTextAdded));
    // The row refers to the vehicle without owning it, and UpdateVehicleRow finds the row by this
    // pointer.
    m_lstDevices.SetItemData(row, reinterpret_cast<DWORD_PTR>(vehicle));
    m_lstDevices.SetCheck(row, TRUE);
  }
  m_lstDevices.SetRedraw(TRUE);
}

void CDlgOflSendBase::OnRemoveDevices() {
  bool removed = false;
  // Runs from the bottom because a deletion moves the later rows up: going forward, deleting row 1
  // would turn row 2 into row 1 and skip it.
  for (int row = m_lstDevices.GetItemCount() - 1; row >= 0; --row) {
    if (!m_lstDevices.GetCheck(row)) continue;
    auto* vehicle = reinterpret_cast<CVehicleBase*>(m_lstDevices.GetItemData(row));
    // Without this the id would stay taken and the vehicle could not be added again.
    if (vehicle != nullptr) m_mapVehicles.erase(vehicle->GetMainDevId());
    m_lstDevices.DeleteItem(row);
    removed = true;
  }
  if (!removed) ShowTip(LangText(kTextNoDevice));
}

void CDlgOflSendBase::OnInvertDevices() { InvertTicks(m_lstDevices); }

// Refreshes the name and icon in the row that holds this vehicle. The result is false when the
// vehicle is not in the list.
bool CDlgOflSendBase::UpdateVehicleRow(CVehicleBase* vehicle) {
  LVFINDINFO find = {};
  find.flags = LVFI_PARAM;
  find.lParam = reinterpret_cast<LPARAM>(vehicle);
  const int row = m_lstDevices.FindItem(&find);
  if (row < 0) return false;
  m_lstDevices.SetItem(row, COL_NAME, LVIF_TEXT | LVIF_IMAGE, vehicle->GetName(), CMgrDevIcon::GetVehicleImage(vehicle),
                       0, 0, 0);
  return true;
}

void CDlgOflSendBase::DropLostVehicles() {
  for (int row = m_lstDevices.GetItemCount() - 1; row >= 0; --row) {
    auto* vehicle = reinterpret_cast<CVehicleBase*>(m_lstDevices.GetItemData(row));
    const int devId = vehicle != nullptr ? vehicle->GetMainDevId() : 0;
    // A row stays if the manager finds the very same object under its main device id. A different
    // object with that id does not count.
    if (vehicle != nullptr && CVMgrVehicle::GetInstance()->FindByDevId(devId) == vehicle) continue;
    m_lstDevices.DeleteItem(row);
  }
  // The main devices may have other ids now.
  m_mapVehicles.clear();
  // Rows without a vehicle were deleted by the loop above, so the pointers need no null test here.
  for (int row = 0; row < m_lstDevices.GetItemCount(); ++row) {
    auto* vehicle = reinterpret_cast<CVehicleBase*>(m_lstDevices.GetItemData(row));
    m_mapVehicles.emplace(vehicle->GetMainDevId(), vehicle);
  }
}

std::vector<CVehicleBase*> CDlgOflSendBase::TickedVehicles() {
  std::vector<CVehicleBase*> vehicles;
  for (int row = 0; row < m_lstDevices.GetItemCount(); ++row) {
    if (m_lstDevices.GetCheck(row)) vehicles.push_back(reinterpret_cast<CVehicleBase*>(m_lstDevices.GetItemData(row)));
  }
  return vehicles;
}

// 5 March 2024 at 09:07:02 gives "v2024.03.05.09.07.02". The zero padding makes names sort by time
// as plain text. With m_bFixedTime set, m_SendTime is used in place of the clock, so repeated
// calls agree.
CString CDlgOflSendBase::VersionName() const {
  SYSTEMTIME now = m_SendTime;
  if (!m_bFixedTime) ::GetLocalTime(&now);
  CString version;
  version.Format(L"v%04d.%02d.%02d.%02d.%02d.%02d", now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute,
                 now.wSecond);
  return version;
}

// The info must not be null, and its file type is overwritten here. Without a first vehicle the
// device fields keep what the caller put there.
void CDlgOflSendBase::SendFile(const CString& path, OflFileInfo* info, CVehicleBase* first) {
  // The range covers two steps: 0 to 100 for the upload and 100 to 200 for the assignment.
  m_Progress.SetRange32(0, 200);
  m_Progress.SetPos(0);
  info->nFileType = m_nFileType;
  if (first != nullptr) {
    info->ucProtocol = static_cast<uint8_t>(first->GetMainDevProtocol());
    info->ucFactoryType = static_cast<uint8_t>(first->GetMainDevFactoryType());
    info->ucDevType = static_cast<uint8_t>(first->GetDevType());
    info->ucDevSubType = static_cast<uint8_t>(first->GetDevSubType());
  }
  // When the start fails, the buttons and the stage have not been touched yet, so showing the
  // reason is enough.
  if (!m_Uploader.Start(CStringW(path), info)) {
    ShowTip(m_Uploader.GetResult());
    return;
  }
  SetStage(IDC_STAGE_UPLOAD, true);
  m_bSending = true;
  m_btnOK.EnableWindow(FALSE);
  m_btnCancel.SetWindowText(LangText(kTextStop));
  // The ticks are read after the upload to decide who gets the file, so the button that flips them
  // all stays locked until LeaveSending.
  if (CWnd* invert = GetDlgItem(IDC_INVERT_DEVICES)) invert->EnableWindow(FALSE);
}

void CDlgOflSendBase::SetStage(int labelId, bool blink) {
  CWnd* previous = m_nStage != 0 ? GetDlgItem(m_nStage) : nullptr;
  // The blinking may have left the previous label hidden.
  if (previous != nullptr) previous->ShowWindow(SW_SHOW);
  m_nStage = labelId;
  m_Blink.Enable(blink);
}

// Restores the controls but does not close the uploader or the assigner. The callers deal with
// those.
void CDlgOflSendBase::LeaveSending() {
  m_Blink.Enable(false);
  if (CWnd* label = m_nStage != 0 ? GetDlgItem(m_nStage) : nullptr) label->ShowWindow(SW_SHOW);
  m_bSending = false;
  m_btnOK.EnableWindow(TRUE);
  m_btnCancel.SetWindowText(LangText(kTextCancel));
  if (CWnd* invert = GetDlgItem(IDC_INVERT_DEVICES)) invert->EnableWindow(TRUE);
}

// A null progress text leaves the progress column as it is and changes just the state.
void CDlgOflSendBase::SetTickedRows(const wchar_t* progress, int stateText) {
  for (int row = 0; row < m_lstDevices.GetItemCount(); ++row) {
    if (!m_lstDevices.GetCheck(row)) continue;
    if (progress != nullptr) m_lstDevices.SetItemText(row, COL_PROGRESS, progress);
    m_lstDevices.SetItemText(row, COL_STATE, LangText(stateText));
  }
}

void CDlgOflSendBase::OnUploadDone() {
  SetStage(IDC_STAGE_ASSIGN, true);
  m_Progress.SetPos(100);
  const std::vector<CVehicleBase*> vehicles = TickedVehicles();
  if (!vehicles.empty()) {
    // All ids share one zeroed buffer with a slot for each vehicle, so the third one starts at
    // byte 64. Copying at most 31 characters keeps the closing zero, and a vehicle without an id
    // leaves its slot empty.
    std::vector<char> idnos(kOflSendIdnoSlot * vehicles.size(), 0);
    for (size_t i = 0; i < vehicles.size(); ++i) {
      const char* idno = vehicles[i] != nullptr ? vehicles[i]->GetMainDevIdno() : nullptr;
      if (idno != nullptr) std::strncpy(&idnos[kOflSendIdnoSlot * i], idno, kOflSendIdnoSlot - 1);
    }
    // The id that the upload produced links the two steps, so the uploader stays open until the
    // assignment has finished.
    m_Assigner.Start(idnos.data(), static_cast<int>(vehicles.size()), m_Uploader.m_nDestFileId, m_nFileType);
  }
  SetTickedRows(L"0%", kTextAssigning);
}

void CDlgOflSendBase::OnAssignFinished() {
  const bool succeeded = m_Assigner.m_bSucceeded != 0;
  if (succeeded) {
    m_Progress.SetPos(200);
    SetTickedRows(L"100%", kTextAssigned);
  } else {
    // The progress column keeps the "0%" from the start of the assignment.
    SetTickedRows(nullptr, kTextAssignFailed);
  }
  SetStage(IDC_STAGE_DONE, false);
  LeaveSending();
  // The text is fetched before the assigner is closed, and the tip comes last, when everything is
  // already idle again.
  const CString text = succeeded ? LangText(kTextSent) : m_Assigner.GetResult();
  m_Uploader.Close();
  m_Assigner.Close();
  ShowTip(text);
}

// True means that nothing is running and the dialog may close. During a transfer the user is asked
// first, and the result is false even after a confirmed stop, so the dialog stays open and a
// further cancel closes it.
bool CDlgOflSendBase::CheckStop() {
  if (!m_Uploader.IsOpen() && !m_Assigner.IsOpen()) return true;
  if (ShowMsgTip(LangText(kTextAskStop), L"", 1) != IDOK) return false;
  m_Uploader.Stop(true);
  m_Assigner.Stop(true);
  SetStage(IDC_STAGE_START, false);
  LeaveSending();
  return false;
}

void CDlgOflSendBase::OnCancel() {
  if (CheckStop()) EndDialog(IDCANCEL);
}

void CDlgOflSendBase::OnHistory() {
  CString url;
  GetWebUrlSession(url, FALSE);
  ShellOpenOrTell(nullptr, nullptr, url, nullptr, SW_SHOWNORMAL);
}
