/*
 * Builds a text command from the dialog's fields and sends it by SMS to the SIM number of the
 * listed vehicles. Vehicles arrive through AddDevices, which uses the stored login, or through a
 * drop, which may first ask for one. Each row carries its own copy of the login in two zero-width
 * columns and the main device id as item data, and OnOK reads both back when it sends. OK and
 * Cancel hide the window instead of ending it, so ResetFields prepares the same window for its
 * next use.
 */
#include "DlgDevSendMessage.h"

#include <afxcmn.h>

#include <string>

#include "CmdWindowHelpers.h"
#include "CodeText.h"
#include "DevBase.h"
#include "DevCtrlMgr.h"
#include "DevListCtrl.h"
#include "DialogUtils.h"
#include "DlgDevUserInfo.h"
#include "DlgPaneDev.h"
#include "Language.h"
#include "LoginInfo.h"
#include "MgrDevIcon.h"
#include "MsgTip.h"
#include "PathManager.h"
#include "ProgramResources.h"
#include "ServerText.h"
#include "VMgrDevice.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"
#include "WipeText.h"
#include "wirox.h"

namespace {

enum { kBadParameter = 4, kPhoneChars = 11, kSimBytes = 64 };

// The parameter fields of each command, in the order of the command combo.
const int kCommandFields[3][4] = {{1217, 1000, 1218, 1001}, {1219, 1002, 1220, 1003}, {1221, 1222, 0, 0}};

}  // namespace

BEGIN_MESSAGE_MAP(CDlgDevSendMessage, CDlgDevDropBase)
ON_WM_DESTROY()
ON_CBN_SELCHANGE(CDlgDevSendMessage::IDC_COMMAND, OnCommandChange)
ON_BN_CLICKED(CDlgDevSendMessage::IDC_HELP_DOC, OnHelpDoc)
ON_NOTIFY(NM_RCLICK, CDlgDevSendMessage::IDC_VEHICLES, OnRClickList)
ON_COMMAND(CmdWindow::ID_DELETE_SELECTED, OnDeleteSelected)
ON_COMMAND(CmdWindow::ID_DELETE_ALL, OnDeleteAll)
END_MESSAGE_MAP()

CDlgDevSendMessage::CDlgDevSendMessage(CWnd* pParent) : CDlgDevDropBase(IDD, pParent) {
  RegisterProgramResources();
  m_strCentreAddress = CLoginInfo::GetInstance()->GetServerAddr();
}

// CString frees its buffer without clearing it, so the password is wiped explicitly before the
// member is destroyed.
CDlgDevSendMessage::~CDlgDevSendMessage() { WipeText(m_strDevPassword); }

void CDlgDevSendMessage::DoDataExchange(CDataExchange* pDX) {
  CDlgDevDropBase::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_VEHICLES, m_lstVehicle);
  DDX_Control(pDX, IDC_COMMAND, m_cmbCommand);
  DDX_Control(pDX, IDC_SWITCH, m_cmbSwitch);
  DDX_Control(pDX, IDOK, m_btnOK);
  DDX_Control(pDX, IDCANCEL, m_btnCancel);
  DDX_Control(pDX, IDC_HELP_DOC, m_btnHelp);
  DDX_Text(pDX, IDC_CLOSE_DELAY, m_strCloseDelay);
  DDX_Text(pDX, IDC_RESTART_DELAY, m_strRestartDelay);
  DDX_Text(pDX, IDC_CENTRE_ADDRESS, m_strCentreAddress);
  DDX_Text(pDX, IDC_CENTRE_PORT, m_strCentrePort);
  DDX_Text(pDX, IDC_PHONE, m_strPhone);
  DDX_Check(pDX, IDC_RECEIPT, m_bReceipt);
  DDX_CBIndex(pDX, IDC_SWITCH, m_nSwitch);
  DDX_CBIndex(pDX, IDC_COMMAND, m_nCommand);
}

BOOL CDlgDevSendMessage::OnInitDialog() {
  CDlgDevDropBase::OnInitDialog();
  SetWindowText(LangText(61002));
  const struct {
    int id;
    int text;
  } labels[] = {{1228, 61029}, {1266, 61030}, {1214, 61003}, {1217, 61024}, {1218, 61025}, {1219, 61013},
                {1220, 61026}, {1221, 27032}, {1229, 61005}, {1212, 61006}, {1213, 61007}, {1265, 61027}};
  for (const auto& label : labels) SetDlgItemText(label.id, LangText(label.text));
  // The position of a string is the index stored in m_nCommand, so the order here must follow the
  // CMD_ values and the rows of kCommandFields.
  for (int text : {16074, 61013, 61014}) m_cmbCommand.AddString(LangText(text));
  // BuildCommand relies on this order: index 0 sends ON and index 1 sends OFF.
  for (int text : {61022, 61023}) m_cmbSwitch.AddString(LangText(text));
  m_btnOK.SetWindowText(LangText(10001));
  m_btnCancel.SetWindowText(LangText(10003));
  m_btnHelp.SetWindowText(LangText(61028));
  for (CCxTextButton* button : {&m_btnOK, &m_btnCancel, &m_btnHelp}) button->SetImages(nullptr, nullptr, nullptr, nullptr);
  SendDlgItemMessage(IDC_PHONE, EM_SETLIMITTEXT, kPhoneChars);
  m_lstVehicle.SetExtendedStyle(m_lstVehicle.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES |
                                LVS_EX_ONECLICKACTIVATE | LVS_EX_SUBITEMIMAGES);
  m_imgList.Create(18, 16, ILC_COLOR24 | ILC_MASK, 32, 32);
  CMgrDevIcon::LoadTreeImages(&m_imgList, CPathManager::GetInstance()->GetCommonFolder());
  m_lstVehicle.SetImageList(&m_imgList, LVSIL_SMALL);
  CRect client;
  m_lstVehicle.GetClientRect(&client);
  // The name column takes the full width; the login columns after it have width 0 and serve only
  // as storage for each row.
  m_lstVehicle.InsertColumn(COL_NAME, LangText(39782), LVCFMT_LEFT, client.Width());
  m_lstVehicle.InsertColumn(COL_USER, LangText(10101), LVCFMT_LEFT, 0);
  m_lstVehicle.InsertColumn(COL_PASSWORD, LangText(10102), LVCFMT_LEFT, 0);
  // The registration is undone in OnDestroy through the address of the same list control.
  CDevCtrlMgr::GetInstance()->AppendCtrl(new CDevListCtrl(&m_lstVehicle, this));
  RegisterDropTarget();
  // Must follow the AddString calls, because DDX_CBIndex can select only entries that already
  // exist.
  UpdateData(FALSE);
  ShowCommandFields();
  return TRUE;
}

void CDlgDevSendMessage::OnDestroy() {
  // Removed before the base class handles the destruction, while the list control is still
  // attached to its window.
  CDevCtrlMgr::GetInstance()->RemoveCtrl(&m_lstVehicle);
  CDlgDevDropBase::OnDestroy();
}

// SetCurSel sends no CBN_SELCHANGE, so the member and the visible fields are updated here by hand.
void CDlgDevSendMessage::SelectCommand(int index) {
  m_nCommand = index;
  m_cmbCommand.SetCurSel(index);
  ShowCommandFields();
}

void CDlgDevSendMessage::OnCommandChange() {
  m_nCommand = m_cmbCommand.GetCurSel();
  ShowCommandFields();
}

void CDlgDevSendMessage::ShowCommandFields() {
  // GetCurSel returns -1 when nothing is selected; such a value leaves the fields as they are and
  // never reaches the table as an index.
  if (m_nCommand < CMD_REBOOT || m_nCommand > CMD_SET_3G) return;
  for (int command = CMD_REBOOT; command <= CMD_SET_3G; ++command) {
    // The whole table is walked so that the fields of the other commands get hidden. For
    // CMD_SET_3G, 1221 and 1222 are shown and the eight ids of the other two rows hidden; the
    // zeros only pad the shorter row.
    for (int id : kCommandFields[command]) {
      if (id != 0 && GetDlgItem(id) != nullptr) GetDlgItem(id)->ShowWindow(command == m_nCommand ? SW_SHOW : SW_HIDE);
    }
  }
}

void CDlgDevSendMessage::SetDevUser(const CString& user, const CString& password) {
  m_strDevUser = user;
  // The old password is wiped first, since the assignment would let go of its buffer with the text
  // still in it.
  WipeText(m_strDevPassword);
  m_strDevPassword = password;
}

CDlgPaneDev* CDlgDevSendMessage::TreePane() const {
  // A pane set on this window takes precedence over the shared instance. The result can be null,
  // so AskDroppedLogin checks it.
  return m_pTreePane != nullptr ? m_pTreePane : CDlgPaneDev::GetInstance();
}

// The vehicle is added with the current login also when the prompt is cancelled.
void CDlgDevSendMessage::AskDroppedLogin(int vehicleId) {
  CDlgPaneDev* pane = TreePane();
  // A login already chosen for all vehicles stays in force, and the prompt is left out.
  if (pane != nullptr && pane->IsDevLoginForAll()) return;
  CString user, password;
  BOOL forAll = FALSE;
  if (AskDevUser(this, vehicleId, true, user, password, forAll) == IDOK) SetDevUser(user, password);
  WipeText(password);
  if (forAll && pane != nullptr) pane->SetDevLoginForAll(forAll);
}

// Here id is the vehicle's own id, unlike in AddDroppedDevices, where a device id may come in. It
// is translated to the main device id that AddVehicle expects, the kind is ignored, and an unknown
// id adds nothing.
void CDlgDevSendMessage::AddDevices(int, int id) {
  CWaitCursor wait;
  CVMgrVehicle::VehicleMap vehicles;
  CmdWindow::CollectVehicles(CmdWindow::KIND_ALL, 0, vehicles);
  for (const auto& entry : vehicles) {
    if (entry.second->GetId() != id) continue;
    AddVehicle(entry.second->GetMainDevId());
    return;
  }
}

bool CDlgDevSendMessage::IsInList(int id) {
  for (int row = 0; row < m_lstVehicle.GetItemCount(); ++row) {
    if (static_cast<int>(m_lstVehicle.GetItemData(row)) == id) return true;
  }
  return false;
}

void CDlgDevSendMessage::AddVehicle(int id) {
  // Callers pass the main device id: FindByDevId looks up by device id, while IsInList compares
  // with the main ids stored in the rows, so another device's id would get past the duplicate
  // check.
  CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindByDevId(id);
  if (vehicle == nullptr || IsInList(id)) return;
  const int row =
      m_lstVehicle.InsertItem(m_lstVehicle.GetItemCount(), vehicle->GetName(), CMgrDevIcon::GetVehicleImage(vehicle));
  // The login is copied at this moment, so a later SetDevUser affects new rows and leaves this one
  // alone.
  m_lstVehicle.SetItemText(row, COL_USER, m_strDevUser);
  m_lstVehicle.SetItemText(row, COL_PASSWORD, m_strDevPassword);
  m_lstVehicle.SetItemData(row, static_cast<DWORD_PTR>(vehicle->GetMainDevId()));
}

// A dropped vehicle node names the vehicle by one of its devices' ids.
void CDlgDevSendMessage::AddDroppedDevices(int kind, int id) {
  CWaitCursor wait;
  CVMgrVehicle::VehicleMap vehicles;
  // For a single device, the vehicles are collected without a filter and matched below with the
  // one that owns the device; for other kinds, the node's kind and id select them.
  CmdWindow::CollectVehicles(kind == CmdWindow::KIND_DEVICE ? CmdWindow::KIND_ALL : kind, id, vehicles);
  const CVehicleBase* dropped = kind == CmdWindow::KIND_DEVICE ? CVMgrVehicle::GetInstance()->FindByDevId(id) : nullptr;
  for (const auto& entry : vehicles) {
    const int vehicleId = entry.second->GetId();
    // If no vehicle owns the device, dropped is null, no entry matches and the list stays
    // unchanged.
    if (kind == CmdWindow::KIND_DEVICE && entry.second != dropped) continue;
    const int devId = entry.second->GetMainDevId();
    if (!IsInList(devId)) {
      // Asked before the row is added because AddVehicle copies the login current at that point.
      // Vehicles already listed cause no prompt.
      AskDroppedLogin(vehicleId);
      AddVehicle(devId);
    }
    if (kind == CmdWindow::KIND_DEVICE) return;
  }
}

// Replaces the base handler so that a drop goes through AddDroppedDevices, with its login prompt,
// instead of AddDevices.
BOOL CDlgDevSendMessage::OnDrop(COleDataObject* pDataObject, DROPEFFECT, CPoint) {
  int kind = 0;
  int id = 0;
  if (!CmdWindow::ReadDevNode(pDataObject, &kind, &id)) return FALSE;
  AddDroppedDevices(kind, id);
  return TRUE;
}

CString CDlgDevSendMessage::BuildCommand(const CString& user, const CString& password) {
  CString command;
  switch (m_nCommand) {
    case CMD_REBOOT:
      command = L"REBOOT:" + m_strCloseDelay + L"," + m_strRestartDelay;
      break;
    case CMD_SET_IP:
      command = L"SETIP:" + m_strCentreAddress + L":" + m_strCentrePort;
      break;
    case CMD_SET_3G:
      command = L"SET3G:";
      if (m_nSwitch == 0) command += L"ON";
      if (m_nSwitch == 1) command += L"OFF";
      break;
    default:
      return CString();
  }
  return CmdWindow::BuildSmsCommand(user, password, m_bReceipt != FALSE, m_strPhone, command);
}

void CDlgDevSendMessage::Tip(int textId) { ShowMsgTip(LangText(textId), L"", 0); }

void CDlgDevSendMessage::OnOK() {
  UpdateData(TRUE);
  if (m_lstVehicle.GetItemCount() == 0) return Tip(61016);
  // A receipt needs a phone number to go to.
  if (m_bReceipt && m_strPhone.IsEmpty()) return Tip(61008);
  for (int row = 0; row < m_lstVehicle.GetItemCount(); ++row) {
    CDevBase* device = CVMgrDevice::GetInstance()->FindById(static_cast<int>(m_lstVehicle.GetItemData(row)));
    if (device == nullptr) return;
    // A device without a SIM number cannot get an SMS, so it is passed over without a message and
    // the loop goes on.
    if (device->GetSimText().IsEmpty()) continue;
    if (m_nCommand == CMD_SET_IP) {
      CWaitCursor wait;
      if (!ValidateEditAddress(this, IDC_CENTRE_ADDRESS)) return Tip(61001);
      if (!ValidateEditPort(this, IDC_CENTRE_PORT)) return Tip(61000);
    }
    const CString text =
        BuildCommand(m_lstVehicle.GetItemText(row, COL_USER), m_lstVehicle.GetItemText(row, COL_PASSWORD));
    if (text.IsEmpty()) {
      ShowMsgTip(GetErrorCodeText(kBadParameter), L"", 0);
      return;
    }
    const std::string sim = ServerText::Encode(device->GetSimText(), CP_ACP, kSimBytes);
    // Limits the encoded message to two bytes for each permitted command character.
    const std::string message = ServerText::Encode(text, CP_ACP, CmdWindow::kSmsCommandChars * 2);
    WIROX_MCSendSMSEx(device->GetIdno(), m_nCommand == CMD_REBOOT ? SMS_KIND_REBOOT : SMS_KIND_SETTING, sim.c_str(),
                      message.c_str());
  }
  ResetFields();
  if (m_pTreePane != nullptr) m_pTreePane->ClearDevLogin();
  ShowWindow(SW_HIDE);
}

// The base OnCancel is not called, as it would end the dialog; hiding keeps the window and its
// registrations alive.
void CDlgDevSendMessage::OnCancel() {
  ResetFields();
  ShowWindow(SW_HIDE);
}

// What the window shows when it opens the next time.
void CDlgDevSendMessage::ResetFields() {
  m_lstVehicle.DeleteAllItems();
  m_strCloseDelay = L"0";
  m_strRestartDelay = L"0";
  m_strCentreAddress = L"127.0.0.1";
  m_strCentrePort = L"0";
  m_bReceipt = FALSE;
  m_strPhone.Empty();
  // Also writes m_nCommand and m_nSwitch back to their combos. Neither is reset above, so the last
  // command stays selected and its fields stay visible.
  UpdateData(FALSE);
}

void CDlgDevSendMessage::OnHelpDoc() { CmdWindow::OpenSmsCommandDoc(this); }

void CDlgDevSendMessage::OnRClickList(NMHDR*, LRESULT* pResult) {
  *pResult = 0;
  // The menu's choices come back as the two ID_DELETE_ commands in the message map.
  CmdWindow::ShowListMenu(m_lstVehicle, this);
}

void CDlgDevSendMessage::OnDeleteSelected() { CmdWindow::DeleteSelectedRows(m_lstVehicle); }

void CDlgDevSendMessage::OnDeleteAll() { m_lstVehicle.DeleteAllItems(); }
