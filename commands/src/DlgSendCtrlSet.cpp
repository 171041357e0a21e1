/*
 * Asks for a password before a control command goes out, and then sends that command. OnOK moves
 * the entry into m_strPassword and closes the box only if it is not empty; SendControl reads it
 * from there, so it has to be called afterwards. The title is built from m_nKind, m_nParameter and
 * m_nTargetId, which must be set before the box opens.
 */
#include "DlgSendCtrlSet.h"

#include <cstring>
#include <string>

#include "ConfigSelvoINI.h"
#include "Language.h"
#include "MsgTip.h"
#include "ProgramResources.h"
#include "ServerText.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"
#include "WipeText.h"
#include "wirox.h"

namespace {

// The title text of the command kinds whose title is one language text.
int PlainTitleText(int kind) {
  switch (kind) {
    case 3: return 16072;
    case 4: return 16073;
    case 5: return 16074;
    case 6: return 16075;
    case 7: return 64100;
    case 8: return 64101;
    case 9: return 16068;
    case 10: return 16069;
    case 15: return 64109;
    case 18: return 20036;
    // Zero tells BuildTitle that the kind has no single text.
    default: return 0;
  }
}

}  // namespace

CDlgSendCtrlSet::CDlgSendCtrlSet(CWnd* pParent) : CDlgPopupBase(IDD, pParent) { RegisterProgramResources(); }

CDlgSendCtrlSet::~CDlgSendCtrlSet() { WipeText(m_strPassword); }

void CDlgSendCtrlSet::DoDataExchange(CDataExchange* pDX) {
  CDlgPopupBase::DoDataExchange(pDX);
  DDX_Control(pDX, IDOK, m_btnOK);
  DDX_Control(pDX, IDCANCEL, m_btnCancel);
  DDX_Text(pDX, IDC_PASSWORD, m_strPassword);
  DDV_MaxChars(pDX, m_strPassword, kMaxPassword);
}

CString CDlgSendCtrlSet::BuildTitle() const {
  const bool door = CConfigSelvoINI::GetInstance()->IsShowOpenDoor() != 0;
  CString title;
  if (m_nKind == 1) {
    title = LangText(door ? 17001 : 16070);
  } else if (m_nKind == 2) {
    title = LangText(door ? 17000 : 16071);
  } else if (m_nKind == 13) {
    title = LangText(m_nParameter != 0 ? 64104 : 64105);
  } else if (m_nKind == 14) {
    // The parameter counts from 0 and is shown from 1: 0 gives the text followed by 1.
    title.Format(L"%s %d", LangText(64108).GetString(), m_nParameter + 1);
  } else if (PlainTitleText(m_nKind) != 0) {
    title = LangText(PlainTitleText(m_nKind));
  }
  int targetId = m_nTargetId;
  // A target that matches no vehicle leaves the title without a name.
  if (CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindByDevId(targetId)) {
    title += L"-" + vehicle->GetName();
  }
  return title;
}

BOOL CDlgSendCtrlSet::OnInitDialog() {
  CDlgPopupBase::OnInitDialog();
  SetWindowText(BuildTitle());
  SetDlgItemText(1109, LangText(10102));
  SetDlgItemText(1019, LangText(10027));
  m_btnOK.SetWindowText(LangText(10001));
  m_btnCancel.SetWindowText(LangText(10003));
  m_btnOK.SetImages(nullptr, nullptr, nullptr, nullptr);
  m_btnCancel.SetImages(nullptr, nullptr, nullptr, nullptr);
  SendDlgItemMessage(IDC_PASSWORD, EM_SETLIMITTEXT, kMaxPassword);
  GetDlgItem(IDC_PASSWORD)->SetFocus();
  // FALSE keeps the focus just set; TRUE would let the dialog move it to its first control.
  return FALSE;
}

BOOL CDlgSendCtrlSet::PreTranslateMessage(MSG* pMsg) {
  // Enter confirms whichever control has the focus, and swallowing the key keeps the default
  // handling from acting on it as well.
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN) {
    OnOK();
    return TRUE;
  }
  return CDlgPopupBase::PreTranslateMessage(pMsg);
}

void CDlgSendCtrlSet::OnOK() {
  // Fails when the entry is longer than kMaxPassword; the box then stays open.
  if (!UpdateData(TRUE)) return;
  if (m_strPassword.IsEmpty()) {
    ShowMsgTip(LangText(39733), L"", 0);
    return;
  }
  EndDialog(IDOK);
}

int CDlgSendCtrlSet::SendControl(const char* devIdno, int code) const {
  std::string password = ServerText::Encode(m_strPassword, CP_ACP, kMaxPassword * 2);
  const int result = WIROX_MCSendCtrl(devIdno, code, "", password.c_str());
  std::memset(password.data(), 0, password.size());
  return result;
}
