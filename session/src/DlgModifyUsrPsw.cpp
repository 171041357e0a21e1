/*
 * Changes the logged-in user's password through an asynchronous request. OnOK checks the fields,
 * locks the input and starts the request; ChangePwdCB posts the answer to the window, and
 * OnChangePwdReply shows the outcome and unlocks the input. m_bWaiting is true only while an
 * answer is expected, and m_hRequest is held until ReleaseRequest. The answer message has one
 * owner at a time: the callback until the post succeeds, then the reply handler, which releases
 * it.
 */
#include "DlgModifyUsrPsw.h"

#include <cstring>

#include "CodeText.h"
#include "Language.h"
#include "LoginInfo.h"
#include "LoginRecord.h"
#include "MemDCEx.h"
#include "MsgTip.h"
#include "ProgramResources.h"
#include "TextHelpers.h"
#include "VekClientApp.h"
#include "wirox.h"
#include "WipeText.h"

namespace {

constexpr int IDC_OLD = 1000;
constexpr int IDC_NEW = 1001;
constexpr int IDC_CONFIRM = 1002;
constexpr int IDC_USER_NAME = 1192;
constexpr int kResultOldPasswordWrong = 72;
constexpr int kAccountTypeFixedPassword = 2;

// The text under this id has to take two integers, first the minimum and then the maximum.
CString LengthText(int id) {
  CString format, text;
  CLanguage::GetInstance()->GetFormat(format, id, L"dd");
  text.Format(format, CDlgModifyUsrPsw::kMinLength, CDlgModifyUsrPsw::kMaxLength);
  return text;
}

// Both limits are allowed lengths, counted in wide characters.
bool LengthOk(const CString& text) {
  return text.GetLength() >= CDlgModifyUsrPsw::kMinLength && text.GetLength() <= CDlgModifyUsrPsw::kMaxLength;
}

}  // namespace

IMPLEMENT_DYNAMIC(CDlgModifyUsrPsw, CDialog)

BEGIN_MESSAGE_MAP(CDlgModifyUsrPsw, CDialog)
ON_MESSAGE(WM_CHANGE_PWD_REPLY, OnChangePwdReply)
ON_WM_ERASEBKGND()
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CDlgModifyUsrPsw::CDlgModifyUsrPsw(CWnd* pParent) : CDialog(IDD, pParent) {
  RegisterProgramResources();
  m_brushWhite.CreateSolidBrush(RGB(255, 255, 255));
}

CDlgModifyUsrPsw::~CDlgModifyUsrPsw() {
  ReleaseRequest();
  ForgetTypedPasswords();
}

// Each DDV call directly follows the DDX call of its field, because MFC ties a failed check to the
// control exchanged last.
void CDlgModifyUsrPsw::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_OLD, m_strOld);
  DDV_MaxChars(pDX, m_strOld, kMaxLength);
  DDX_Text(pDX, IDC_NEW, m_strNew);
  DDV_MaxChars(pDX, m_strNew, kMaxLength);
  DDX_Text(pDX, IDC_CONFIRM, m_strConfirm);
  DDV_MaxChars(pDX, m_strConfirm, kMaxLength);
  DDX_Control(pDX, IDOK, m_btnOK);
  DDX_Control(pDX, IDCANCEL, m_btnCancel);
}

BOOL CDlgModifyUsrPsw::OnInitDialog() {
  CDialog::OnInitDialog();
  SetDlgItemText(IDC_USER_NAME, CVekClientApp::GetInstance()->GetLoginUserName());
  for (int id : {IDC_OLD, IDC_NEW, IDC_CONFIRM}) SendDlgItemMessage(id, EM_SETLIMITTEXT, kMaxLength);
  SetWindowTexts();
  return TRUE;
}

void CDlgModifyUsrPsw::SetWindowTexts() {
  SetWindowText(LangText(33042));
  SetDlgItemText(1188, LangText(33039));
  SetDlgItemText(1189, LangText(33040));
  SetDlgItemText(1190, LangText(33041));
  SetDlgItemText(1191, LangText(10101));
  const CString hint = LengthText(33049);
  for (int id : {1268, 1269, 1270}) SetDlgItemText(id, hint);
  m_btnOK.SetWindowText(LangText(39011));
  m_btnCancel.SetWindowText(LangText(10003));
}

int CDlgModifyUsrPsw::ShowTip(const CString& text, int type) { return ShowMsgTip(text, L"", type); }

// The first problem found is the one shown, and an empty result means the fields pass. Empty boxes
// come before lengths, so they get their own message; the comparison of the two new entries comes
// last. Whether the old password is right is only known from the answer to the request.
CString CDlgModifyUsrPsw::CheckFields() {
  if (m_strOld.IsEmpty()) return LangText(33045);
  if (m_strNew.IsEmpty()) return LangText(33043);
  if (m_strConfirm.IsEmpty()) return LangText(33044);
  if (!LengthOk(m_strOld)) return LengthText(33046);
  if (!LengthOk(m_strNew)) return LengthText(33047);
  if (!LengthOk(m_strConfirm)) return LengthText(33048);
  if (m_strNew != m_strConfirm) return LangText(33038);
  return CString();
}

void CDlgModifyUsrPsw::OnOK() {
  if (m_bWaiting) return;
  if (CVekClientApp::GetInstance()->GetAccountType() == kAccountTypeFixedPassword) {
    ShowTip(LangText(33050), 0);
    return;
  }
  if (!UpdateData(TRUE)) return;
  const CString problem = CheckFields();
  if (!problem.IsEmpty()) {
    ShowTip(problem, 0);
    return;
  }
  // The input is locked before the request starts. If the start fails, the branch below unlocks
  // it, as no answer will come to do so.
  EnableInput(false);
  CStringA oldA = CStringWToA(m_strOld);
  CStringA newA = CStringWToA(m_strNew);
  const int started = WIROX_MCChangeUsrPwd(oldA, newA, m_hWnd, ChangePwdCB, &m_hRequest);
  // Both narrow copies go through WipeText before the result is looked at, so a failed start does
  // not skip it.
  WipeText(oldA);
  WipeText(newA);
  m_bWaiting = started == WIROX_OK;
  if (!m_bWaiting) {
    ShowTip(LangText(10525) + GetErrorCodeText(started), 0);
    EnableInput(true);
  }
}

// Posting moves the work to the thread that owns the window, so the dialog's members are not
// touched from here. With no window, or when the post fails, nobody else would receive the
// message, so it is released on the spot.
void CALLBACK CDlgModifyUsrPsw::ChangePwdCB(void* message, void* user) {
  if (user == nullptr || !::PostMessageW(static_cast<HWND>(user), WM_CHANGE_PWD_REPLY, reinterpret_cast<WPARAM>(message), 0)) {
    WIROX_MCReleaseMsg(message);
  }
}

LRESULT CDlgModifyUsrPsw::OnChangePwdReply(WPARAM wParam, LPARAM) {
  void* message = reinterpret_cast<void*>(wParam);
  if (message == nullptr) return 0;
  if (!m_bWaiting) {
    WIROX_MCReleaseMsg(message);
    return 0;
  }
  // The result is read before the message is released. A result of 72 shows text 10525 followed by
  // text 33037; other failures append the text of their error code instead.
  const int result = WIROX_MCMsgGetResult(message);
  CString text = LangText(result == 0 ? 33036 : 10525);
  if (result != 0) text += result == kResultOldPasswordWrong ? LangText(33037) : GetErrorCodeText(result);
  ReleaseRequest();
  WIROX_MCReleaseMsg(message);
  // This must run before ForgetTypedPasswords, because it still needs m_strNew.
  if (result == 0) ApplyNewPassword();
  ForgetTypedPasswords();
  ShowTip(text, 0);
  EnableInput(true);
  return 0;
}

// The new password replaces the old one wherever the client keeps it: the
// check the password prompts compare against and a remembered login.
void CDlgModifyUsrPsw::ApplyNewPassword() {
  CLoginInfo* login = CLoginInfo::GetInstance();
  login->SetPasswordCheck(m_strNew);
  LoginRecordText::ReplacePassword(login->GetUserName(), login->GetServerAddr(), m_strNew);
  // The boxes are emptied only after a success; after a failure the typed text stays in them, and
  // OnOK reads it again.
  for (int id : {IDC_OLD, IDC_NEW, IDC_CONFIRM}) SetDlgItemText(id, L"");
}

void CDlgModifyUsrPsw::ForgetTypedPasswords() {
  WipeText(m_strOld);
  WipeText(m_strNew);
  WipeText(m_strConfirm);
}

// May be called repeatedly: the handle is set to null, so the destructor's call after OnCancel
// releases nothing twice. Clearing m_bWaiting also makes OnChangePwdReply discard an answer that
// is handled later.
void CDlgModifyUsrPsw::ReleaseRequest() {
  if (m_hRequest != nullptr) WIROX_MCReleaseHandle(m_hRequest);
  m_hRequest = nullptr;
  m_bWaiting = false;
}

// Cancel is left out, so the user can give up while the request is running.
void CDlgModifyUsrPsw::EnableInput(bool enable) {
  for (int id : {IDC_OLD, IDC_NEW, IDC_CONFIRM, IDOK}) GetDlgItem(id)->EnableWindow(enable);
}

void CDlgModifyUsrPsw::OnCancel() {
  ReleaseRequest();
  ForgetTypedPasswords();
  CDialog::OnCancel();
}

BOOL CDlgModifyUsrPsw::OnEraseBkgnd(CDC* pDC) {
  CRect client;
  GetClientRect(&client);
  CMemDCEx memory(pDC, client);
  memory.FillSolidRect(&client, RGB(255, 255, 255));
  return TRUE;
}

// Disabled edit fields also ask for their colour as CTLCOLOR_STATIC, so the locked boxes turn
// white too. The brush is a member because Windows goes on using it after this returns.
HBRUSH CDlgModifyUsrPsw::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  if (nCtlColor == CTLCOLOR_STATIC || nCtlColor == CTLCOLOR_BTN) {
    pDC->SetBkMode(TRANSPARENT);
    return m_brushWhite;
  }
  return CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
}
