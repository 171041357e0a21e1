/*
 * Asks for the user name and password of a vehicle's device, offering the stored pair as a start.
 * AskDevUser is the whole round trip: it loads the stored pair, runs the dialog and hands the
 * entry back. OnOK checks the entry and stores it if the operator wants it remembered. Password
 * texts are wiped once they have been used.
 */
#include "DlgDevUserInfo.h"

#include <cstring>

#include "ConfigSelvoINI.h"
#include "DevUserInfo.h"
#include "Language.h"
#include "MsgTip.h"
#include "ProgramResources.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"
#include "WipeText.h"

namespace {

constexpr wchar_t kDefaultDevUser[] = L"admin";

// Accepts plain ASCII letters and digits, so accented letters fail. An empty text passes, which is
// why CheckEntry tests for emptiness separately.
bool IsLetterOrDigit(const CString& text) {
  for (int i = 0; i < text.GetLength(); ++i) {
    const wchar_t c = text[i];
    if (!((c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9'))) return false;
  }
  return true;
}

}  // namespace

void GetStoredDevUser(int vehicleId, CString& user, CString& password) {
  // The buffers start zeroed, so they read as empty text if nothing is written to them.
  wchar_t storedUser[8] = {};
  wchar_t storedPassword[8] = {};
  CDevUserInfo::GetInstance()->GetDevUser(vehicleId, storedUser, storedPassword);
  user = *storedUser != 0 ? CString(storedUser) : CString(kDefaultDevUser);
  password = storedPassword;
  std::memset(storedPassword, 0, sizeof(storedPassword));
}

// user and password are written only after IDOK and keep the caller's values otherwise. applyAll
// is set after any ending.
INT_PTR AskDevUser(CWnd* parent, int vehicleId, bool showApplyAll, CString& user, CString& password, BOOL& applyAll) {
  CString storedUser, storedPassword;
  GetStoredDevUser(vehicleId, storedUser, storedPassword);
  CDlgDevUserInfo prompt(parent);
  prompt.SetInfo(vehicleId, storedUser, storedPassword);
  WipeText(storedPassword);
  prompt.SetShowApplyAll(showApplyAll);
  const INT_PTR result = prompt.DoModal();
  applyAll = prompt.IsApplyAll();
  if (result == IDOK) {
    user = prompt.GetUser();
    password = prompt.GetPassword();
  }
  return result;
}

CDlgDevUserInfo::CDlgDevUserInfo(CWnd* pParent) : CDlgPopupBase(IDD, pParent) { RegisterProgramResources(); }

CDlgDevUserInfo::~CDlgDevUserInfo() {
  WipeText(m_strPassword);
  WipeText(m_strStoredPassword);
}

void CDlgDevUserInfo::SetInfo(int vehicleId, const CString& user, const CString& password) {
  m_nVehicleId = vehicleId;
  m_strStoredUser = user.IsEmpty() ? CString(kDefaultDevUser) : user;
  m_strStoredPassword = password;
}

void CDlgDevUserInfo::DoDataExchange(CDataExchange* pDX) {
  CDlgPopupBase::DoDataExchange(pDX);
  DDX_Control(pDX, IDOK, m_btnOK);
  DDX_Control(pDX, IDCANCEL, m_btnCancel);
  DDX_Text(pDX, IDC_USER, m_strUser);
  DDX_Text(pDX, IDC_PASSWORD, m_strPassword);
  DDX_Check(pDX, IDC_REMEMBER, m_bRemember);
  DDX_Check(pDX, IDC_APPLY_ALL, m_bApplyAll);
}

BOOL CDlgDevUserInfo::OnInitDialog() {
  CString title = LangText(39731);
  int vehicleId = m_nVehicleId;
  if (CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindById(vehicleId)) title += L"-" + vehicle->GetName();
  // The members are filled before the base OnInitDialog because its data exchange copies them into
  // the controls. Set later, they would not appear.
  m_strUser = m_strStoredUser.IsEmpty() ? CString(kDefaultDevUser) : m_strStoredUser;
  // The stored password is filled in only when the setting allows it. Otherwise the box starts
  // empty and has to be typed.
  if (CConfigSelvoINI::GetInstance()->IsShowSavePasswordLogin() != 0) m_strPassword = m_strStoredPassword;
  m_bRemember = !m_strStoredUser.IsEmpty() && !m_strStoredPassword.IsEmpty();
  CDlgPopupBase::OnInitDialog();
  SetWindowText(title);
  SetDlgItemText(1110, LangText(10101));
  SetDlgItemText(1109, LangText(10102));
  SetDlgItemText(IDC_REMEMBER, LangText(39732));
  SetDlgItemText(IDC_APPLY_ALL, LangText(39736));
  GetDlgItem(IDC_APPLY_ALL)->ShowWindow(m_bShowApplyAll ? SW_SHOW : SW_HIDE);
  m_btnOK.SetWindowText(LangText(10001));
  m_btnCancel.SetWindowText(LangText(10003));
  m_btnOK.SetImages(nullptr, nullptr, nullptr, nullptr);
  m_btnCancel.SetImages(nullptr, nullptr, nullptr, nullptr);
  SendDlgItemMessage(IDC_USER, EM_SETLIMITTEXT, kUserChars);
  SendDlgItemMessage(IDC_PASSWORD, EM_SETLIMITTEXT, kPasswordChars);
  return TRUE;
}

// Returns 0 or the id of the refusal text. Characters are tested first, so "ab-1" gives 39735 even
// beside an empty password, while two empty texts pass that test and give 39733.
int CDlgDevUserInfo::CheckEntry(const CString& user, const CString& password) {
  if (!IsLetterOrDigit(user) || !IsLetterOrDigit(password)) return 39735;
  if (user.IsEmpty() || password.IsEmpty()) return 39733;
  if (user.GetLength() > kMaxChars || password.GetLength() > kMaxChars) return 39734;
  return 0;
}

void CDlgDevUserInfo::OnOK() {
  UpdateData(TRUE);
  const int refusal = CheckEntry(m_strUser, m_strPassword);
  if (refusal != 0) {
    CString text = LangText(refusal);
    // This text takes the length limit as a format argument, unlike the other two refusals.
    if (refusal == 39734) text.Format(LangText(refusal), static_cast<int>(kMaxChars));
    ShowMsgTip(text, L"", 0);
    return;
  }
  // An unchanged pair is not written again, and clearing the box does not remove a pair stored
  // before.
  if (m_bRemember && (m_strUser != m_strStoredUser || m_strPassword != m_strStoredPassword)) {
    CDevUserInfo::GetInstance()->SetDevUser(m_nVehicleId, m_strUser, m_strPassword);
  }
  EndDialog(IDOK);
}

// The state of "use for the other vehicles" is read after any ending.
void CDlgDevUserInfo::OnCancel() {
  // Cancelling skips UpdateData, so the box is read directly; m_bApplyAll would otherwise keep its
  // earlier value.
  m_bApplyAll = IsDlgButtonChecked(IDC_APPLY_ALL);
  EndDialog(IDCANCEL);
}
