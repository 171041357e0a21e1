/*
 * Writes one parameter file to a list of devices. The file is uploaded once, and the same
 * destination is then given to the devices one after another: WriteNextRow starts a write, and its
 * end arrives in OnSetMsg, which starts the next until no row is left and EndRun resets the state.
 * The list control holds the ids and marks finished rows, so a repeated run can skip them.
 * m_bPaused, m_bUploaded and m_nRow remember where a stopped run goes on.
 */
#include "DlgParamerMutConf.h"

#include <algorithm>

#include "CodeText.h"
#include "DevBase.h"
#include "DlgPrarmerConfDevSel.h"
#include "FileTaskWindowHelpers.h"
#include "Language.h"
#include "MgrDevIcon.h"
#include "MsgTip.h"
#include "TransparentStatic.h"
#include "PathManager.h"
#include "PluginDeviceConfigEntity.h"
#include "ProgramResources.h"
#include "VehicleBase.h"
#include "VMgrDevice.h"
#include "VMgrVehicle.h"
#include "wirox.h"

namespace {

// An internal mark kept in the zero-width result column. WriteNextRow compares it literally, so it
// is not a translated text.
const wchar_t kMutConfRowDone[] = L"SUCCESS";

void MutConfTip(const CString& text) { ShowMsgTip(text, L"", 0); }

}  // namespace

BEGIN_MESSAGE_MAP(CDlgParamerMutConf, CDlgPopupBase)
ON_WM_DESTROY()
ON_MESSAGE(CDlgParamerMutConf::WM_MUTCONF_UPLOAD_MSG, OnUploadMsg)
ON_MESSAGE(CDlgParamerMutConf::WM_MUTCONF_SET_MSG, OnSetMsg)
ON_MESSAGE(CDlgParamerMutConf::WM_DEVCFG_REPLY, OnPickerReply)
END_MESSAGE_MAP()

CDlgParamerMutConf::CDlgParamerMutConf(const std::list<int>& devIds, CPluginDeviceConfigEntity* plugin,
                                       const CString& workingFile, const CString& changedFile, CWnd* pParent)
    : CDlgPopupBase(IDD, pParent),
      m_pPlugin(plugin),
      m_strWorkingFile(workingFile),
      m_strChangedFile(changedFile),
      m_lstDevIds(devIds) {
  RegisterProgramResources();
}

CDlgParamerMutConf::~CDlgParamerMutConf() {
  CloseUpload();
  CloseSetCfg();
}

BOOL CDlgParamerMutConf::OnInitDialog() {
  CDlgPopupBase::OnInitDialog();
  SetWindowText(LangText(60014));
  SetDlgItemText(IDC_MODE_GROUP, LangText(60028));
  SetDlgItemText(IDC_CHANGED, LangText(60029));
  SetDlgItemText(IDC_ALL, LangText(60030));
  // OnConfigure and EndRun reach the Configure button as m_Buttons[0], so it has to stay first in
  // this list.
  AddLangTextButtons(this,
                     {{IDC_CONFIGURE, 60007}, {IDC_DELETE, 26007}, {IDC_CLEAR, 39912}, {IDC_SELECT, 60020, true},
                      {IDCANCEL, 10003}},
                     m_Buttons);
  m_lstDevices.SubclassDlgItem(IDC_DEVICES, this);
  m_Images.Create(18, 16, ILC_COLOR24 | ILC_MASK, 32, 32);
  CMgrDevIcon::LoadTreeImages(&m_Images, CPathManager::GetInstance()->GetCommonFolder());
  m_lstDevices.SetImageList(&m_Images, LVSIL_SMALL);
  m_lstDevices.SetExtendedStyle(m_lstDevices.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  const struct {
    int text;
    int width;
  } columns[] = {{39907, 90}, {39904, 110}, {60007, 100}, {39909, 570}};
  int column = 0;
  for (const auto& c : columns) m_lstDevices.InsertColumn(column++, LangText(c.text), LVCFMT_LEFT, c.width);
  m_lstDevices.InsertColumn(COL_RESULT, L"", LVCFMT_LEFT, 0);
  // Without a changed-parameter file only the whole configuration can go.
  const CStringA changed(m_strChangedFile);
  if (m_pPlugin == nullptr || m_pPlugin->MDVR_SaveLocalCfgFile == nullptr ||
      m_pPlugin->MDVR_SaveLocalCfgFile(changed, 1) == 0) {
    GetDlgItem(IDC_CHANGED)->EnableWindow(FALSE);
    CheckDlgButton(IDC_ALL, BST_CHECKED);
  }
  // The ids are moved out first because AddDevices skips those already in m_lstDevIds; with the
  // list left full, no rows would appear.
  const std::list<int> ids = m_lstDevIds;
  m_lstDevIds.clear();
  AddDevices(ids);
  return TRUE;
}

BOOL CDlgParamerMutConf::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) != BN_CLICKED) return CDlgPopupBase::OnCommand(wParam, lParam);
  switch (LOWORD(wParam)) {
    case IDC_CONFIGURE: OnConfigure(); return TRUE;
    case IDC_DELETE: OnDeleteRows(); return TRUE;
    case IDC_CLEAR: OnClear(); return TRUE;
    case IDC_SELECT: OnSelectDevices(); return TRUE;
    default: return CDlgPopupBase::OnCommand(wParam, lParam);
  }
}

void CDlgParamerMutConf::OnCancel() {
  CloseUpload();
  CloseSetCfg();
  EndDialog(IDCANCEL);
}

void CDlgParamerMutConf::OnDestroy() {
  CloseUpload();
  CloseSetCfg();
  m_lstDevices.DeleteAllItems();
  CDlgPopupBase::OnDestroy();
}

// Keeps m_lstDevIds and the rows in step: an id enters both or neither. Duplicates and ids without
// a device or vehicle are skipped, so 5, 5, 7 gives two rows when both are known.
void CDlgParamerMutConf::AddDevices(const std::list<int>& devIds) {
  for (int devId : devIds) {
    if (std::find(m_lstDevIds.begin(), m_lstDevIds.end(), devId) != m_lstDevIds.end()) continue;
    CDevBase* device = CVMgrDevice::GetInstance()->FindById(devId);
    CVehicleBase* vehicle = device != nullptr ? CVMgrVehicle::GetInstance()->FindByDevIdno(device->GetIdno()) : nullptr;
    if (vehicle == nullptr) continue;
    m_lstDevIds.push_back(devId);
    const int row = m_lstDevices.InsertItem(m_lstDevices.GetItemCount(), vehicle->GetName(),
                                            CMgrDevIcon::GetVehicleImage(vehicle));
    m_lstDevices.SetItemText(row, COL_KIND, vehicle->GetMainDevice() != nullptr ? L"MDVR" : L"");
    m_lstDevices.SetItemText(row, COL_STATE, LangText(60016));
    // The id travels with the row, so deleting other rows does not break the link to the device.
    m_lstDevices.SetItemData(row, static_cast<DWORD_PTR>(devId));
  }
}

// wParam is the address of a list that stays the sender's: it is read during this call and not
// freed, so it has to be valid until the handler returns.
LRESULT CDlgParamerMutConf::OnPickerReply(WPARAM wParam, LPARAM) {
  if (wParam != 0) AddDevices(*reinterpret_cast<std::list<int>*>(wParam));
  return 0;
}

void CDlgParamerMutConf::OnSelectDevices() {
  // The picker gets a copy that lives until it closes, so AddDevices can extend m_lstDevIds
  // meanwhile without changing the list it works on.
  std::list<int> ids = m_lstDevIds;
  CDlgPrarmerConfDevSel picker(this);
  picker.SetOutsideIdList(&ids);
  picker.DoModal();
}

void CDlgParamerMutConf::OnDeleteRows() {
  // m_nRow is a row index, and removing rows during a run would shift it to another device.
  if (IsRunning()) return;
  // Goes from the bottom up, so a deletion does not move rows still to be visited: with rows 1 and
  // 3 selected, 3 goes first and 1 keeps its index.
  for (int row = m_lstDevices.GetItemCount() - 1; row >= 0; --row) {
    if (m_lstDevices.GetItemState(row, LVIS_SELECTED) == 0) continue;
    m_lstDevIds.remove(static_cast<int>(m_lstDevices.GetItemData(row)));
    m_lstDevices.DeleteItem(row);
  }
}

void CDlgParamerMutConf::OnClear() {
  if (IsRunning()) return;
  m_lstDevices.DeleteAllItems();
  m_lstDevIds.clear();
}

CString CDlgParamerMutConf::GetStatusText() {
  CString text;
  GetDlgItemText(IDC_STATUS, text);
  return text;
}

// The status line is drawn without a background.
void CDlgParamerMutConf::SetStatus(const CString& text) {
  SetDlgItemText(IDC_STATUS, text);
  CTransparentStatic::RedrawParentArea(GetDlgItem(IDC_STATUS));
}

// Pauses a running stage, resumes a stopped one or starts a new run, all from the same button.
void CDlgParamerMutConf::OnConfigure() {
  if (m_hUpload != nullptr) {
    CloseUpload();
    m_bPaused = true;
    m_Buttons[0]->SetWindowText(LangText(60007));
    return;
  }
  if (m_hSetCfg != nullptr) {
    // m_bUploaded, m_nRow and the destination are kept, so resuming writes the interrupted row
    // again without a new upload.
    CloseSetCfg();
    m_bPaused = true;
    m_Buttons[0]->SetWindowText(LangText(60007));
    return;
  }
  const int mode = IsDlgButtonChecked(IDC_CHANGED) == BST_CHECKED ? IDC_CHANGED
                   : IsDlgButtonChecked(IDC_ALL) == BST_CHECKED   ? IDC_ALL
                                                                  : -1;
  if (mode < 0) return MutConfTip(LangText(60028));
  if (m_lstDevices.GetItemCount() == 0) return MutConfTip(LangText(60015));
  m_Buttons[0]->SetWindowText(LangText(60012));
  // Resuming needs the same choice of file; with the other choice the earlier upload is of no use
  // and the run starts over.
  if (m_bPaused && mode == m_nMode) {
    // Resumes the stage that was stopped.
    m_bPaused = false;
    if (!m_bUploaded) return StartUpload();
    if (!WriteNextRow(m_nRow)) EndRun(true);
    return;
  }
  // Finished rows received the other file, so their marks no longer count. With an unchanged
  // choice the marks stay, and the new run goes only to rows that failed, were not reached or were
  // added.
  if (mode != m_nMode) {
    for (int row = 0; row < m_lstDevices.GetItemCount(); ++row) m_lstDevices.SetItemText(row, COL_RESULT, L"");
  }
  m_nMode = mode;
  m_bPaused = false;
  const CStringA file(mode == IDC_CHANGED ? m_strChangedFile : m_strWorkingFile);
  if (m_pPlugin != nullptr && m_pPlugin->MDVR_SaveLocalCfgFile != nullptr) m_pPlugin->MDVR_SaveLocalCfgFile(file, 1);
  StartUpload();
}

void CDlgParamerMutConf::StartUpload() {
  // Stays false until the upload has finished, so pausing before that leads back here.
  m_bUploaded = false;
  CloseUpload();
  const CStringA file(m_nMode == IDC_CHANGED ? m_strChangedFile : m_strWorkingFile);
  WIROX_ULOpenDevParamFile(&m_hUpload, file);
  // Without a session no message would ever arrive, so the run is ended here and the button gets
  // its caption back.
  if (m_hUpload == nullptr) return EndRun(false);
  WIROX_ULSetUploadMsgCB(m_hUpload, this, &CDlgParamerMutConf::UploadMsgCB);
  WIROX_ULStartUpload(m_hUpload);
}

void CDlgParamerMutConf::CloseUpload() {
  if (m_hUpload == nullptr) return;
  WIROX_ULStopUpload(m_hUpload);
  WIROX_ULCloseUpload(m_hUpload);
  m_hUpload = nullptr;
}

void CDlgParamerMutConf::CloseSetCfg() {
  if (m_hSetCfg == nullptr) return;
  WIROX_ULStopSetDevCfg(m_hSetCfg);
  WIROX_ULCloseSetDevCfg(m_hSetCfg);
  m_hSetCfg = nullptr;
}

// On threads of the library.
void CALLBACK CDlgParamerMutConf::UploadMsgCB(int code, int value, void* user) {
  ::PostMessageW(static_cast<CDlgParamerMutConf*>(user)->GetSafeHwnd(), WM_MUTCONF_UPLOAD_MSG, code, value);
}

void CALLBACK CDlgParamerMutConf::SetMsgCB(int code, int value, void* user) {
  ::PostMessageW(static_cast<CDlgParamerMutConf*>(user)->GetSafeHwnd(), WM_MUTCONF_SET_MSG, code, value);
}

LRESULT CDlgParamerMutConf::OnUploadMsg(WPARAM wParam, LPARAM lParam) {
  // Drops messages still queued from an upload that has been closed.
  if (m_hUpload == nullptr) return 0;
  switch (wParam) {
    case 3: {
      CString text;
      text.Format(L"%s%d%%", LangText(60026).GetString(), static_cast<int>(lParam));
      SetStatus(text);
      break;
    }
    case 2:
      SetStatus(LangText(60005) + L" " + LangText(60009));
      // Read before CloseUpload, which gives up the handle. Every write of this run uses these two
      // values.
      WIROX_ULGetDestFileName(m_hUpload, &m_nDestValue, m_szDestName);
      CloseUpload();
      m_bUploaded = true;
      // False here means that no row could be started, for instance because all are marked as
      // done.
      if (!WriteNextRow(0)) EndRun(true);
      break;
    case 1:
      CloseUpload();
      EndRun(false);
      MutConfTip(GetErrorMessage(static_cast<int>(lParam)));
      break;
    default:
      break;
  }
  return 0;
}

// Starts the write for the first suitable row at or after the given one and returns without
// waiting; false means none was left. With row 0 done and row 1 without a device, a call with 0
// starts row 2.
bool CDlgParamerMutConf::WriteNextRow(int from) {
  for (int row = std::max(0, from); row < m_lstDevices.GetItemCount(); ++row) {
    if (m_lstDevices.GetItemText(row, COL_RESULT) == kMutConfRowDone) continue;
    CDevBase* device = CVMgrDevice::GetInstance()->FindById(static_cast<int>(m_lstDevices.GetItemData(row)));
    CVehicleBase* vehicle = device != nullptr ? CVMgrVehicle::GetInstance()->FindByDevIdno(device->GetIdno()) : nullptr;
    // The write goes to the vehicle's main device, which need not be the listed one.
    const char* idno = vehicle != nullptr ? vehicle->GetMainDevIdno() : nullptr;
    if (idno == nullptr) continue;
    // Set before the session starts, because OnSetMsg puts progress and outcome into this row.
    m_nRow = row;
    m_lstDevices.SetItemText(row, COL_PROGRESS, L"0%");
    CloseSetCfg();
    WIROX_ULOpenSetDevCfg(&m_hSetCfg, idno, m_nDestValue, m_szDestName);
    // A session that cannot be opened costs only its own row; the search goes on with the next.
    if (m_hSetCfg == nullptr) continue;
    WIROX_ULSetSetDCfgMsgCB(m_hSetCfg, this, &CDlgParamerMutConf::SetMsgCB);
    WIROX_ULStartSetDevCfg(m_hSetCfg);
    return true;
  }
  return false;
}

LRESULT CDlgParamerMutConf::OnSetMsg(WPARAM wParam, LPARAM lParam) {
  if (m_hSetCfg == nullptr || m_nRow < 0) return 0;
  CString text;
  switch (wParam) {
    case 3:
      text.Format(L"%d%%", static_cast<int>(lParam));
      m_lstDevices.SetItemText(m_nRow, COL_PROGRESS, text);
      return 0;
    case 2:
      CloseSetCfg();
      m_lstDevices.SetItemText(m_nRow, COL_PROGRESS, L"100%");
      m_lstDevices.SetItemText(m_nRow, COL_STATE, LangText(60019));
      m_lstDevices.SetItemText(m_nRow, COL_RESULT, kMutConfRowDone);
      break;
    case 1:
      CloseSetCfg();
      text = GetErrorCodeText(static_cast<int>(lParam));
      // This one code stops the whole run, leaving the later rows untouched. Other errors are
      // noted in the row, which gets no done mark and is tried again in the next run.
      if (lParam == kRunEndingCode) {
        EndRun(false);
        MutConfTip(text);
        return 0;
      }
      m_lstDevices.SetItemText(m_nRow, COL_STATE, text);
      break;
    default:
      return 0;
  }
  // After row 2 the search goes on at row 3; past the last row it finds nothing and the run ends.
  if (!WriteNextRow(m_nRow + 1)) EndRun(true);
  return 0;
}

// Clears the resume state but keeps m_nMode, which the next run compares to decide whether the
// done marks still hold. A finished run has gone through the list; single rows may still have
// failed.
void CDlgParamerMutConf::EndRun(bool finished) {
  m_nRow = -1;
  m_bPaused = false;
  m_bUploaded = false;
  m_Buttons[0]->SetWindowText(LangText(60007));
  if (!finished) return;
  SetStatus(LangText(60008));
  MutConfTip(LangText(60008));
}
