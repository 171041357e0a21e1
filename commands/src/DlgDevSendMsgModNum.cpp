/*
 * Sends one SMS command to a single vehicle: either a new device number or a query for its video
 * or 3G state. SetDevUser has to run before the dialog opens, because OnInitDialog already uses
 * the vehicle id for the title and the suggested number. ShowCommandFields switches the controls
 * to the chosen command, and OnOK checks the input, has BuildCommand compose the text, sends it
 * and ends the dialog.
 */
#include "DlgDevSendMsgModNum.h"

#include <cstring>
#include <string>

#include "CmdWindowHelpers.h"
#include "CodeText.h"
#include "Language.h"
#include "MsgTip.h"
#include "ProgramResources.h"
#include "ServerText.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"
#include "wirox.h"

namespace {

enum { kBadParameter = 4, kPhoneChars = 11 };
// The combo is filled in this order and BuildCommand picks by the same index, so the position of
// an entry matters.
const wchar_t* const kStateKinds[] = {L"VIDEO", L"3G"};

// A zero-terminated text field of a record, however it was filled.
std::string RecordText(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

}  // namespace

BEGIN_MESSAGE_MAP(CDlgDevSendMsgModNum, CDlgPopupBase)
ON_CBN_SELCHANGE(CDlgDevSendMsgModNum::IDC_COMMAND, OnCommandChange)
ON_BN_CLICKED(CDlgDevSendMsgModNum::IDC_HELP_DOC, OnHelpDoc)
END_MESSAGE_MAP()

CDlgDevSendMsgModNum::CDlgDevSendMsgModNum(CWnd* pParent) : CDlgPopupBase(IDD, pParent) { RegisterProgramResources(); }

void CDlgDevSendMsgModNum::SetDevUser(int vehicleId, const CString& user, const CString& password) {
  m_nVehicleId = vehicleId;
  m_strDevUser = user;
  m_strDevPassword = password;
}

void CDlgDevSendMsgModNum::DoDataExchange(CDataExchange* pDX) {
  CDlgPopupBase::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_COMMAND, m_cmbCommand);
  DDX_Control(pDX, IDC_STATE_KIND, m_cmbStateKind);
  DDX_Control(pDX, IDOK, m_btnOK);
  DDX_Control(pDX, IDCANCEL, m_btnCancel);
  DDX_Control(pDX, IDC_HELP_DOC, m_btnHelp);
  DDX_Text(pDX, IDC_DEVICE_NUMBER, m_strDeviceNumber);
  DDX_Text(pDX, IDC_PHONE, m_strPhone);
  DDX_Check(pDX, IDC_RECEIPT, m_bReceipt);
  DDX_CBIndex(pDX, IDC_STATE_KIND, m_nStateKind);
  DDX_CBIndex(pDX, IDC_COMMAND, m_nCommand);
}

BOOL CDlgDevSendMsgModNum::OnInitDialog() {
  CDlgPopupBase::OnInitDialog();
  CString title = LangText(61002) + L"-";
  CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindById(m_nVehicleId);
  if (vehicle != nullptr) title += vehicle->GetName();
  SetWindowText(title);
  const struct {
    int id;
    int text;
  } labels[] = {{1228, 61029}, {1266, 61030}, {1214, 61003}, {1211, 61004}, {1229, 61005},
                {1212, 61006}, {1213, 61007}, {1221, 27032}, {1265, 61027}};
  for (const auto& label : labels) SetDlgItemText(label.id, LangText(label.text));
  m_btnOK.SetWindowText(LangText(10001));
  m_btnCancel.SetWindowText(LangText(10003));
  m_btnHelp.SetWindowText(LangText(61028));
  for (CCxTextButton* button : {&m_btnOK, &m_btnCancel, &m_btnHelp}) button->SetImages(nullptr, nullptr, nullptr, nullptr);
  m_cmbCommand.AddString(LangText(61011));
  m_cmbCommand.AddString(LangText(61012));
  for (const wchar_t* kind : kStateKinds) m_cmbStateKind.AddString(kind);
  SendDlgItemMessage(IDC_PHONE, EM_SETLIMITTEXT, kPhoneChars);
  // Needs the filled combos, since DDX_CBIndex selects by position.
  UpdateData(FALSE);
  ShowCommandFields();
  return TRUE;
}

void CDlgDevSendMsgModNum::OnCommandChange() {
  // Reads the typed text into the members first; ShowCommandFields ends by writing the members
  // back, which would otherwise discard a phone number just entered.
  UpdateData(TRUE);
  ShowCommandFields();
}

void CDlgDevSendMsgModNum::ShowCommandFields() {
  if (m_nCommand != CMD_SET_NUMBER && m_nCommand != CMD_GET_STATE) return;
  const bool query = m_nCommand == CMD_GET_STATE;
  // 1221 goes with the state combo and 1211 with the number field, so each pair is shown or hidden
  // together.
  for (int id : {1221, static_cast<int>(IDC_STATE_KIND)}) GetDlgItem(id)->ShowWindow(query ? SW_SHOW : SW_HIDE);
  for (int id : {1211, static_cast<int>(IDC_DEVICE_NUMBER)}) GetDlgItem(id)->ShowWindow(query ? SW_HIDE : SW_SHOW);
  GetDlgItem(IDC_RECEIPT)->EnableWindow(query ? FALSE : TRUE);
  // A query always asks for a receipt, so the box is ticked and locked. For a new number it starts
  // unticked and the user may tick it.
  m_bReceipt = query ? TRUE : FALSE;
  if (!query) {
    CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindById(m_nVehicleId);
    // Suggests the main device's current number each time this command is chosen, replacing what
    // was typed before; an unknown vehicle leaves the field empty.
    m_strDeviceNumber = vehicle != nullptr ? vehicle->GetMainDevIdnoText() : CString();
  }
  UpdateData(FALSE);
}

CString CDlgDevSendMsgModNum::BuildCommand() {
  if (m_nCommand == CMD_GET_STATE) {
    // Any index other than 1, including -1 for no selection, falls back to the first kind: index 1
    // gives "GETSTATE:3G", the rest "GETSTATE:VIDEO".
    const CString kind = m_nStateKind == 1 ? kStateKinds[1] : kStateKinds[0];
    return CmdWindow::BuildSmsCommand(m_strDevUser, m_strDevPassword, true, m_strPhone, L"GETSTATE:" + kind);
  }
  // Here the receipt follows the check box; a number 12345 gives the body "SETNUM:12345".
  return CmdWindow::BuildSmsCommand(m_strDevUser, m_strDevPassword, m_bReceipt != FALSE, m_strPhone,
                                    L"SETNUM:" + m_strDeviceNumber);
}

void CDlgDevSendMsgModNum::Tip(int textId) { ShowMsgTip(LangText(textId), L"", 0); }

void CDlgDevSendMsgModNum::OnOK() {
  UpdateData(TRUE);
  // A query needs a phone in every case, a new number only when a receipt is wanted. The missing
  // number is reported before the missing phone, and each tip leaves the dialog open for
  // correction.
  if (m_nCommand == CMD_GET_STATE && m_strPhone.IsEmpty()) return Tip(61008);
  if (m_nCommand == CMD_SET_NUMBER && m_strDeviceNumber.IsEmpty()) return Tip(61009);
  if (m_nCommand == CMD_SET_NUMBER && m_bReceipt && m_strPhone.IsEmpty()) return Tip(61008);
  // An id the registry does not know has no SIM number either.
  CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindById(m_nVehicleId);
  if (vehicle == nullptr || vehicle->GetMainDevSimText().IsEmpty()) return Tip(61010);
  if (m_nCommand == CMD_SET_NUMBER || m_nCommand == CMD_GET_STATE) {
    const CString text = BuildCommand();
    if (text.IsEmpty()) {
      ShowMsgTip(GetErrorCodeText(kBadParameter), L"", 0);
      return;
    }
    const _GPSVehicleInfo* info = vehicle->GetVehicleInfo();
    // sizeof gives the bound for the scan because the field is an array inside the record; with a
    // pointer member it would give the pointer's size.
    const std::string idno = RecordText(info->szIDNO, sizeof(info->szIDNO));
    const std::string sim = RecordText(info->szSimCard, sizeof(info->szSimCard));
    // The same limit of two bytes per command character bounds the encoded text.
    const std::string message = ServerText::Encode(text, CP_ACP, CmdWindow::kSmsCommandChars * 2);
    WIROX_MCSendSMSEx(idno.c_str(), SMS_KIND, sim.c_str(), message.c_str());
  }
  EndDialog(IDOK);
}

void CDlgDevSendMsgModNum::OnHelpDoc() { CmdWindow::OpenSmsCommandDoc(this); }
