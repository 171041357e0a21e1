/*
 * Sends a hand-typed traffic figure, at most kMaxMb, to one device and reports whether it was
 * accepted. OK locks the edit and starts the request; the library calls OnAdjustCB, which posts
 * the reply to the window, and OnAdjustReply shows the result and closes the dialog. m_hRequest
 * tells the two states apart: while it is set, OK stops the request instead of starting one. The
 * device has to be set before OK is pressed.
 */
#include "Dlg3gFlowManualAdjust.h"

#include <cwchar>

#include "DevBase.h"
#include "Language.h"
#include "McReply.h"
#include "MsgTip.h"
#include "ProgramResources.h"
#include "wirox.h"
#include "wirox_tasks.h"

namespace {

// Empty text is refused, and so are signs, spaces and exponents.
bool AllDigits(const CString& text) {
  for (int i = 0; i < text.GetLength(); ++i) {
    if (text[i] < L'0' || text[i] > L'9') return false;
  }
  return !text.IsEmpty();
}

}  // namespace

BEGIN_MESSAGE_MAP(CDlg3gFlowManualAdjust, CDlgPopupBase)
ON_MESSAGE(CDlg3gFlowManualAdjust::WM_ADJUST_REPLY, OnAdjustReply)
END_MESSAGE_MAP()

CDlg3gFlowManualAdjust::CDlg3gFlowManualAdjust(CWnd* pParent) : CDlgPopupBase(IDD, pParent) {
  RegisterProgramResources();
}

CDlg3gFlowManualAdjust::~CDlg3gFlowManualAdjust() { ReleaseRequest(); }

BOOL CDlg3gFlowManualAdjust::OnInitDialog() {
  CDlgPopupBase::OnInitDialog();
  m_hNotify = GetSafeHwnd();
  m_btnOK.SubclassDlgItem(IDOK, this);
  m_btnCancel.SubclassDlgItem(IDCANCEL, this);
  SetWindowText(LangText(68036));
  SetDlgItemText(1304, LangText(68010));
  SetDlgItemText(1305, LangText(68009));
  m_btnOK.SetWindowText(LangText(68033));
  m_btnCancel.SetWindowText(LangText(10002));
  m_btnOK.SetImages(nullptr, nullptr, nullptr, nullptr);
  m_btnCancel.SetImages(nullptr, nullptr, nullptr, nullptr);
  return TRUE;
}

// An integer in 0 .. 10240, or digits with one inner '.' whose value lies there.
bool CDlg3gFlowManualAdjust::IsValidValue(const CString& text) {
  // The length limit keeps wcstol in range: 10240 and 010240 pass, 10241 and any seven-digit text
  // do not.
  if (AllDigits(text)) return text.GetLength() <= 6 && std::wcstol(text, nullptr, 10) <= kMaxMb;
  const int dot = text.Find(L'.');
  // The point needs digits on both sides and may occur once, so 12.5 passes while .5, 5. and 1.2.3
  // fail.
  if (dot <= 0 || dot == text.GetLength() - 1 || text.Find(L'.', dot + 1) >= 0) return false;
  if (!AllDigits(text.Left(dot)) || !AllDigits(text.Mid(dot + 1))) return false;
  const double value = std::wcstod(text, nullptr);
  return value >= 0 && value <= static_cast<double>(kMaxMb);
}

void CDlg3gFlowManualAdjust::OnOK() {
  if (m_hRequest != nullptr) {
    ReleaseRequest();
    m_btnOK.SetWindowText(LangText(68033));
    GetDlgItem(IDC_VALUE)->EnableWindow(TRUE);
    return;
  }
  GetDlgItemText(IDC_VALUE, m_strValue);
  if (!IsValidValue(m_strValue)) {
    CString text;
    text.Format(LangText(68035), 0, static_cast<int>(kMaxMb));
    ShowMsgTip(text, L"", 0);
    return;
  }
  GetDlgItem(IDC_VALUE)->EnableWindow(FALSE);
  m_btnOK.SetWindowText(LangText(68034));
  if (m_pDevice == nullptr) return;
  // The cast drops the fraction, so 12.5 is sent as 12.
  WIROX_MCAdjustNetFlowStatistics(m_pDevice->GetIdno(), static_cast<int>(std::wcstod(m_strValue, nullptr)), this,
                                  &CDlg3gFlowManualAdjust::OnAdjustCB, &m_hRequest);
}

void CDlg3gFlowManualAdjust::OnCancel() {
  ReleaseRequest();
  CDlgPopupBase::OnCancel();
}

void CDlg3gFlowManualAdjust::ReleaseRequest() {
  if (m_hRequest == nullptr) return;
  WIROX_MCReleaseHandle(m_hRequest);
  m_hRequest = nullptr;
}

// Runs on the library's thread, so it reads only the stored window handle and posts.
void CDlg3gFlowManualAdjust::OnAdjustCB(void* message, void* user) {
  const auto* window = static_cast<const CDlg3gFlowManualAdjust*>(user);
  PostMcReply(window != nullptr ? window->m_hNotify : nullptr, WM_ADJUST_REPLY, reinterpret_cast<WPARAM>(message), 0,
              message);
}

LRESULT CDlg3gFlowManualAdjust::OnAdjustReply(WPARAM wParam, LPARAM) {
  void* message = reinterpret_cast<void*>(wParam);
  if (message == nullptr) return 0;
  m_bAccepted = FALSE;
  const int result = WIROX_MCMsgGetResult(message);
  WIROX_MCReleaseMsg(message);
  ReleaseRequest();
  GetDlgItem(IDC_VALUE)->EnableWindow(TRUE);
  if (result == 0) m_bAccepted = TRUE;
  ShowMsgTip(LangText(result == 0 ? 68031 : 68032), L"", 0);
  // Both outcomes end with IDOK, so the caller must also check IsAccepted.
  EndDialog(IDOK);
  return 0;
}
