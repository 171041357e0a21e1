/*
 * Sends one SMS text to the main device of each listed vehicle, by the device's SIM number.
 * Dropped nodes reach AddDevices, which may ask for a device login and then has AddVehicle append
 * a row with the device id as item data. OnOK reads that id back to find the device, so a row
 * without it could not be served. The send returns its result directly, and the status is written
 * in the same pass.
 */
#include "DlgSendSMS.h"

#include <string>

#include "CmdWindowHelpers.h"
#include "DevBase.h"
#include "DlgDevUserInfo.h"
#include "DlgPaneDev.h"
#include "Language.h"
#include "ProgramResources.h"
#include "ServerText.h"
#include "VMgrDevice.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"
#include "WipeText.h"
#include "wirox.h"

namespace {

constexpr size_t kSmsTextBytes = 1023;

}  // namespace

BEGIN_MESSAGE_MAP(CDlgSendSMS, CDlgDevDropBase)
ON_NOTIFY(NM_RCLICK, CDlgSendSMS::IDC_VEHICLES, OnRClickList)
ON_COMMAND(CmdWindow::ID_DELETE_SELECTED, OnDeleteSelected)
ON_COMMAND(CmdWindow::ID_DELETE_ALL, OnDeleteAll)
END_MESSAGE_MAP()

CDlgSendSMS::CDlgSendSMS(CWnd* pParent) : CDlgDevDropBase(IDD, pParent) { RegisterProgramResources(); }

void CDlgSendSMS::DoDataExchange(CDataExchange* pDX) {
  CDlgDevDropBase::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_TEXT, m_edtText);
  DDX_Control(pDX, IDC_RECORD, m_edtRecord);
  DDX_Control(pDX, IDC_VEHICLES, m_lstVehicle);
  DDX_Control(pDX, IDOK, m_btnOK);
  DDX_Control(pDX, IDCANCEL, m_btnCancel);
}

BOOL CDlgSendSMS::OnInitDialog() {
  CDlgDevDropBase::OnInitDialog();
  SetWindowText(LangText(61002));
  m_btnOK.SetWindowText(LangText(10001));
  m_btnCancel.SetWindowText(LangText(10003));
  m_btnOK.SetImages(nullptr, nullptr, nullptr, nullptr);
  m_btnCancel.SetImages(nullptr, nullptr, nullptr, nullptr);
  m_lstVehicle.SetExtendedStyle(m_lstVehicle.GetExtendedStyle() | LVS_EX_GRIDLINES | LVS_EX_SUBITEMIMAGES |
                                LVS_EX_FULLROWSELECT | LVS_EX_ONECLICKACTIVATE);
  m_lstVehicle.InsertColumn(COL_NAME, LangText(20034), LVCFMT_LEFT, 100);
  m_lstVehicle.InsertColumn(COL_SIM, LangText(61007), LVCFMT_LEFT, 100);
  m_lstVehicle.InsertColumn(COL_STATUS, LangText(69516), LVCFMT_LEFT, 100);
  // Two columns of zero width hold the key and the status code out of sight; SetKeyStatusColumns
  // names them to the list.
  m_lstVehicle.InsertColumn(COL_KEY, L"", LVCFMT_LEFT, 0);
  m_lstVehicle.InsertColumn(COL_STATUS_CODE, L"", LVCFMT_LEFT, 0);
  m_lstVehicle.SetKeyStatusColumns(COL_KEY, COL_STATUS_CODE);
  RegisterDropTarget();
  m_edtText.SetFocus();
  // FALSE leaves the focus on the text box.
  return FALSE;
}

void CDlgSendSMS::OnOK() {
  CString text;
  m_edtText.GetWindowText(text);
  if (m_lstVehicle.GetItemCount() == 0 || text.IsEmpty()) return;
  const bool ansiMode = ServerText::GetMode() == ServerText::MODE_ANSI;
  // Outside ANSI mode the limit grows with the text, four bytes for each character: 10 characters
  // allow 40 bytes.
  const std::string message = ServerText::Encode(text, CP_ACP, ansiMode ? kSmsTextBytes : text.GetLength() * 4);
  for (int row = 0; row < m_lstVehicle.GetItemCount(); ++row) {
    CDevBase* device = CVMgrDevice::GetInstance()->FindById(static_cast<int>(m_lstVehicle.GetItemData(row)));
    // A device that is gone or has no SIM number is passed over and the rest are still served.
    if (device == nullptr || device->GetSimText().IsEmpty()) continue;
    const std::string sim = ServerText::Encode(device->GetSimText(), CP_ACP, 64);
    const int result = ansiMode ? WIROX_MCSendSMS(device->GetIdno(), 0, sim.c_str(), message.c_str())
                                : WIROX_MCSendSMSEx(device->GetIdno(), 0, sim.c_str(), message.c_str());
    m_lstVehicle.SetItemText(row, COL_STATUS, LangText(result == 0 ? 69514 : 69515));
  }
  CmdWindow::AddRecord(m_edtRecord, text);
}

void CDlgSendSMS::AddVehicle(int devId) {
  CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindByDevId(devId);
  // Dropping a vehicle twice adds one row.
  if (vehicle == nullptr || IsListed(devId)) return;
  const int row = m_lstVehicle.InsertItem(m_lstVehicle.GetItemCount(), vehicle->GetName());
  m_lstVehicle.SetItemText(row, COL_SIM, vehicle->GetMainDevSimText());
  // The send looks the row up as a device.
  m_lstVehicle.SetItemData(row, static_cast<DWORD_PTR>(devId));
}

bool CDlgSendSMS::IsListed(int devId) {
  for (int row = 0; row < m_lstVehicle.GetItemCount(); ++row) {
    if (static_cast<int>(m_lstVehicle.GetItemData(row)) == devId) return true;
  }
  return false;
}

// Each new vehicle's device login is asked unless the tree pane's login
// serves every vehicle; "use for the other vehicles" sets that.
void CDlgSendSMS::AddDevices(int kind, int id) {
  CWaitCursor wait;
  CVMgrVehicle::VehicleMap vehicles;
  // For a single node the id is a vehicle's, while rows are keyed by device, so the whole fleet is
  // gathered and the loop picks the vehicle with that id.
  CmdWindow::CollectVehicles(kind == CmdWindow::KIND_DEVICE ? CmdWindow::KIND_ALL : kind, id, vehicles);
  for (const auto& entry : vehicles) {
    if (kind == CmdWindow::KIND_DEVICE && entry.second->GetId() != id) continue;
    const int devId = entry.second->GetMainDevId();
    CDlgPaneDev* pane = CDlgPaneDev::GetInstance();
    // A vehicle already listed is not asked about again, and without a pane the login is asked for
    // each new one.
    if (!IsListed(devId) && (pane == nullptr || !pane->IsDevLoginForAll())) {
      CString user, password;
      BOOL forAll = FALSE;
      AskDevUser(this, entry.second->GetId(), true, user, password, forAll);
      // The entry is not used here, so the password is wiped at once.
      WipeText(password);
      // Passed to the pane so that the test above stops asking from the next vehicle on.
      if (forAll && pane != nullptr) pane->SetDevLoginForAll(forAll);
    }
    AddVehicle(devId);
    // The id names one vehicle, so the search ends here.
    if (kind == CmdWindow::KIND_DEVICE) return;
  }
}

void CDlgSendSMS::OnRClickList(NMHDR*, LRESULT* pResult) {
  *pResult = 0;
  CmdWindow::ShowListMenu(m_lstVehicle, this);
}

void CDlgSendSMS::OnDeleteSelected() { CmdWindow::DeleteSelectedRows(m_lstVehicle); }

void CDlgSendSMS::OnDeleteAll() { m_lstVehicle.DeleteAllItems(); }
