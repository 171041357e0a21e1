/*
 * Sends one text as a dispatch command to the ticked vehicles of a list and shows in each row how
 * it went. OnOK fills one command, gives it an id for each vehicle and notes in m_mapCmd which
 * device key the id belongs to. The library answers through OnMCMsgCB, which only posts the
 * message to the window, so that OnSendResult does the list work on the window's own thread.
 * Request handles collect in m_vecRequests until the next send or the end of the window.
 */
#include "DlgSendCMD.h"

#include <algorithm>
#include <cstring>

#include "CmdWindowHelpers.h"
#include "DevCtrlMgr.h"
#include "DevListCtrl.h"
#include "Language.h"
#include "MgrDevIcon.h"
#include "MsgTip.h"
#include "PathManager.h"
#include "ProgramResources.h"
#include "ServerText.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"
#include "wirox.h"

namespace {

std::string NewCommandId() {
  GUID guid = {};
  ::CoCreateGuid(&guid);
  char text[40] = {};
  // The digits come to 8 + 4 + 4 + 8 * 2 = 32, so with the terminator they need 33 of the 40
  // bytes.
  snprintf(text, sizeof(text), "%08X%04X%04X%02X%02X%02X%02X%02X%02X%02X%02X", static_cast<unsigned>(guid.Data1),
           guid.Data2, guid.Data3, guid.Data4[0], guid.Data4[1], guid.Data4[2], guid.Data4[3], guid.Data4[4],
           guid.Data4[5], guid.Data4[6], guid.Data4[7]);
  return text;
}

}  // namespace

BEGIN_MESSAGE_MAP(CDlgSendCMD, CDlgDevDropBase)
ON_WM_DESTROY()
ON_MESSAGE(WM_SEND_RESULT, OnSendResult)
ON_NOTIFY(NM_CLICK, CDlgSendCMD::IDC_VEHICLES, OnClickList)
ON_NOTIFY(NM_RCLICK, CDlgSendCMD::IDC_VEHICLES, OnRClickList)
ON_COMMAND(CmdWindow::ID_DELETE_SELECTED, OnDeleteSelected)
ON_COMMAND(CmdWindow::ID_DELETE_ALL, OnDeleteAll)
END_MESSAGE_MAP()

CDlgSendCMD::CDlgSendCMD(CWnd* pParent) : CDlgDevDropBase(IDD, pParent) { RegisterProgramResources(); }

CDlgSendCMD::~CDlgSendCMD() { ReleaseRequests(); }

void CDlgSendCMD::DoDataExchange(CDataExchange* pDX) {
  CDlgDevDropBase::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_TEXT, m_edtText);
  DDX_Control(pDX, IDC_RECORD, m_edtRecord);
  DDX_Control(pDX, IDC_VEHICLES, m_lstVehicle);
  DDX_Control(pDX, IDOK, m_btnOK);
  DDX_Control(pDX, IDCANCEL, m_btnCancel);
}

BOOL CDlgSendCMD::OnInitDialog() {
  CDlgDevDropBase::OnInitDialog();
  m_lstVehicle.SetExtendedStyle(m_lstVehicle.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES |
                                LVS_EX_GRIDLINES);
  m_imgList.Create(18, 16, ILC_COLOR24 | ILC_MASK, 32, 32);
  CMgrDevIcon::LoadTreeImages(&m_imgList, CPathManager::GetInstance()->GetCommonFolder());
  m_lstVehicle.SetImageList(&m_imgList, LVSIL_SMALL);
  m_lstVehicle.InsertColumn(COL_NAME, LangText(69101), LVCFMT_LEFT, 100);
  m_lstVehicle.InsertColumn(COL_STATUS, LangText(69516), LVCFMT_LEFT, 100);
  m_lstVehicle.InsertColumn(COL_KEY, L"", LVCFMT_LEFT, 0);
  m_lstVehicle.InsertColumn(COL_STATUS_CODE, L"", LVCFMT_LEFT, 0);
  FitListLastColumn(&m_lstVehicle, COL_STATUS);
  m_lstVehicle.SetKeyStatusColumns(COL_KEY, COL_STATUS_CODE);
  SetWindowText(LangText(69507));
  SetDlgItemText(IDC_RECORD_LABEL, LangText(39719));
  SetDlgItemText(IDC_TEXT_LABEL, LangText(39720));
  m_btnOK.SetWindowText(LangText(39712));
  m_btnCancel.SetWindowText(LangText(39713));
  m_btnOK.SetImages(nullptr, nullptr, nullptr, nullptr);
  m_btnCancel.SetImages(nullptr, nullptr, nullptr, nullptr);
  RegisterDropTarget();
  // This limits typing and pasting only, not text set by code, so OnOK checks the length again.
  m_edtText.SetLimitText(kTextLimit);
  return TRUE;
}

void CDlgSendCMD::OnDestroy() {
  ReleaseRequests();
  CDlgDevDropBase::OnDestroy();
}

// Runs before a new round, on WM_DESTROY and from the destructor; clearing the vector makes a
// second call do nothing, so no handle is released twice.
void CDlgSendCMD::ReleaseRequests() {
  for (void* request : m_vecRequests) WIROX_MCReleaseHandle(request);
  m_vecRequests.clear();
}

void CDlgSendCMD::SetPosition(const int* longitude, const int* latitude) {
  if (longitude != nullptr) m_nLongitude = *longitude;
  if (latitude != nullptr) m_nLatitude = *latitude;
}

// The buffer is zeroed first and one byte held back, so a longer id is cut and still terminated;
// null leaves the id empty.
void CDlgSendCMD::SetCommandId(const char* id) {
  memset(m_szCmdId, 0, sizeof(m_szCmdId));
  if (id != nullptr) strncpy(m_szCmdId, id, sizeof(m_szCmdId) - 1);
}

// Replaces the list and ticks each row. The name is read for at most 32 characters, so one without
// a terminator is read no further.
void CDlgSendCMD::SetDevList(const std::list<VehiNameItem>& vehicles) {
  m_lstVehicle.DeleteAllItems();
  for (const VehiNameItem& item : vehicles) {
    const int row = m_lstVehicle.InsertItem(m_lstVehicle.GetItemCount(),
                                            CString(item.szName, static_cast<int>(wcsnlen(item.szName, 32))));
    m_lstVehicle.SetItemKey(row, item.nVehiId);
    m_lstVehicle.SetCheck(row, TRUE);
  }
}

void CDlgSendCMD::EnableSending(BOOL enable) {
  m_btnCancel.EnableWindow(enable);
  m_btnOK.EnableWindow(enable);
  m_lstVehicle.EnableWindow(enable);
}

void CDlgSendCMD::OnOK() {
  CString text;
  m_edtText.GetWindowText(text);
  if (text.IsEmpty()) {
    ShowMsgTip(LangText(39714), L"", 0);
    return;
  }
  if (text.GetLength() > kTextLimit) {
    CString tip;
    tip.Format(LangText(39716), static_cast<int>(kTextLimit));
    ShowMsgTip(tip, L"", 0);
    return;
  }
  if (m_lstVehicle.GetItemCount() == 0) {
    ShowMsgTip(LangText(39715), L"", 0);
    return;
  }
  // Dropped before the new ids are made, so a late answer that carries an earlier generated id
  // matches nothing and changes no row.
  m_mapCmd.clear();
  ReleaseRequests();
  DispatchCommand command = {};
  command.nFlag = 1;
  command.nLongitude = m_nLongitude;
  command.nLatitude = m_nLatitude;
  const std::string ansi = ServerText::Encode(text, CP_ACP, sizeof(command.szText));
  memcpy(command.szText, ansi.data(), ansi.size());
  for (int row = 0; row < m_lstVehicle.GetItemCount(); ++row) {
    m_lstVehicle.SetItemText(row, COL_STATUS, L"");
    const int key = static_cast<int>(m_lstVehicle.GetItemKey(row));
    // An unticked row and a key that no longer finds a vehicle both give null here, and both are
    // passed over with an empty status.
    CVehicleBase* vehicle = m_lstVehicle.GetCheck(row) ? CVMgrVehicle::GetInstance()->FindByDevId(key) : nullptr;
    if (vehicle == nullptr) continue;
    // Disabled only once there is a vehicle to send to: OnSendResult is what enables the controls
    // again, so a round without a vehicle must leave them usable.
    EnableSending(FALSE);
    const std::string id = m_nUseCmdId ? std::string(m_szCmdId) : NewCommandId();
    m_mapCmd.emplace(id, key);
    // One struct serves all the vehicles, so the previous id is wiped first; the copy stops one
    // byte short to keep the terminator.
    memset(command.szCmdId, 0, sizeof(command.szCmdId));
    memcpy(command.szCmdId, id.data(), std::min(id.size(), sizeof(command.szCmdId) - 1));
    void* request = nullptr;
    WIROX_MCSendDispatchCommand(vehicle->GetMainDevIdno(), &command, this, &CDlgSendCMD::OnMCMsgCB, &request);
    if (request != nullptr) m_vecRequests.push_back(request);
    m_lstVehicle.SetItemText(row, COL_STATUS, LangText(69513));
  }
  m_lastCommand = command;
  m_edtText.SetWindowText(L"");
  CmdWindow::AddRecord(m_edtRecord, text);
}

// The library is given this window as user. A posted message passes to OnSendResult, which
// releases it; with no window, or when the post fails, it is released here, so exactly one side
// does so.
void CDlgSendCMD::OnMCMsgCB(void* message, void* user) {
  auto* window = static_cast<CDlgSendCMD*>(user);
  const HWND hwnd = window != nullptr ? window->GetSafeHwnd() : nullptr;
  if (hwnd == nullptr || !::PostMessageW(hwnd, WM_SEND_RESULT, reinterpret_cast<WPARAM>(message), 0)) {
    WIROX_MCReleaseMsg(message);
  }
}

LRESULT CDlgSendCMD::OnSendResult(WPARAM wParam, LPARAM) {
  void* message = reinterpret_cast<void*>(wParam);
  if (message != nullptr) {
    const char* id = WIROX_MCMsgGetText(message, 0);
    const auto found = id != nullptr ? m_mapCmd.find(id) : m_mapCmd.end();
    if (found != m_mapCmd.end()) {
      const CString status = LangText(WIROX_MCMsgGetResult(message) == 0 ? 69514 : 69515);
      for (int row = 0; row < m_lstVehicle.GetItemCount(); ++row) {
        if (m_lstVehicle.GetItemKey(row) == found->second) m_lstVehicle.SetItemText(row, COL_STATUS, status);
      }
    }
    WIROX_MCReleaseMsg(message);
  }
  // Done even for an answer with an unknown id, because the controls would otherwise stay disabled
  // after a send.
  EnableSending(TRUE);
  return 0;
}

// Hides the window instead of ending it, so the object lives on and late answers still reach
// OnSendResult, where they find no row to change.
void CDlgSendCMD::OnCancel() {
  m_edtText.SetWindowText(L"");
  m_lstVehicle.DeleteAllItems();
  ShowWindow(SW_HIDE);
}

void CDlgSendCMD::OnClickList(NMHDR* pNMHDR, LRESULT* pResult) {
  *pResult = 0;
  const auto* activate = reinterpret_cast<NMITEMACTIVATE*>(pNMHDR);
  // A click beside the rows gives iItem -1; only a click in the first column flips the tick.
  if (m_lstVehicle.GetSelectedCount() == 0 || activate->iItem < 0 || activate->iSubItem != 0) return;
  m_lstVehicle.SetCheck(activate->iItem, !m_lstVehicle.GetCheck(activate->iItem));
}

void CDlgSendCMD::OnRClickList(NMHDR*, LRESULT* pResult) {
  *pResult = 0;
  CmdWindow::ShowListMenu(m_lstVehicle, this);
}

void CDlgSendCMD::OnDeleteSelected() { CmdWindow::DeleteSelectedRows(m_lstVehicle); }

void CDlgSendCMD::OnDeleteAll() { m_lstVehicle.DeleteAllItems(); }

// A dropped vehicle node carries the vehicle's main device id; a group or the
// fleet gives vehicles, which are keyed by their main devices too: a vehicle's
// own id names no device on a server of version 2.
void CDlgSendCMD::AddDevices(int kind, int id) {
  CWaitCursor wait;
  if (kind == CmdWindow::KIND_DEVICE) return AddVehicle(id);
  CVMgrVehicle::VehicleMap vehicles;
  CmdWindow::CollectVehicles(kind, id, vehicles);
  for (const auto& entry : vehicles) AddVehicle(entry.second->GetMainDevId());
}

// A dropped vehicle takes part in the next dispatch like a handed-in one:
// ticked, keyed by its device's id.
void CDlgSendCMD::AddVehicle(int devId) {
  CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindByDevId(devId);
  if (vehicle == nullptr || !vehicle->HasModule3()) return;
  for (int row = 0; row < m_lstVehicle.GetItemCount(); ++row) {
    // Rows from SetDevList get a key but no item data there, while rows added below get both, so
    // both are compared.
    if (static_cast<int>(m_lstVehicle.GetItemData(row)) == devId || m_lstVehicle.GetItemKey(row) == devId) return;
  }
  const int row = m_lstVehicle.InsertItem(m_lstVehicle.GetItemCount(), vehicle->GetName(),
                                          CMgrDevIcon::GetVehicleImage(vehicle));
  m_lstVehicle.SetItemData(row, static_cast<DWORD_PTR>(devId));
  m_lstVehicle.SetItemKey(row, devId);
  m_lstVehicle.SetCheck(row, TRUE);
}
