/*
 * Shows a notice with a countdown that answers itself when the time is up. ShowExpiredTip sets the
 * mode, reason, value and texts before DoModal, because OnInitDialog builds the wording and both
 * timers from them. A click or the time-out ends in OnOK or OnCancel, which stop the timers and
 * then act according to the mode.
 */
#include "DlgExpiredTip.h"

#include "DialogUtils.h"
#include "Language.h"
#include "VekClientApp.h"

namespace {

constexpr int IDC_MESSAGE = 1076;
constexpr int IDC_COUNTDOWN = 1077;
constexpr int kCountdownSeconds = 10;

}  // namespace

IMPLEMENT_DYNAMIC(CDlgExpiredTip, CDlgPopupBase)

BEGIN_MESSAGE_MAP(CDlgExpiredTip, CDlgPopupBase)
ON_WM_TIMER()
END_MESSAGE_MAP()

CDlgExpiredTip::CDlgExpiredTip(CWnd* pParent) : CDlgPopupBase(IDD, pParent) {}

void CDlgExpiredTip::SetMode(int mode) {
  m_nMode = mode;
  // In other modes m_nSeconds keeps its value. OnInitDialog turns it into the closing timer, so
  // the mode has to be set before the dialog opens.
  if (mode == MODE_SESSION_ENDED || mode == MODE_INACTIVE) m_nSeconds = kCountdownSeconds;
}

int CDlgExpiredTip::SessionEndedText(int reason) {
  switch (reason) {
    case 5: return 50006;
    case 6: return 50003;
    case 7: return 50001;
    case 8: return 50009;
    case 9: return 50002;
    case 10: return 50008;
    case 11: return 50010;
    case 12: return 50011;
    // A reason outside 5 to 12 gets the general text.
    default: return 39659;
  }
}

BOOL CDlgExpiredTip::OnInitDialog() {
  // The pop-up base's own start-up (the drop shadow) is left out here.
  CDialog::OnInitDialog();
  m_btnOK.SubclassDlgItem(IDOK, this);
  m_btnCancel.SubclassDlgItem(IDCANCEL, this);
  SetTexts();
  UpdateCountdown();
  SetTimer(TIMER_TICK, 1000, nullptr);
  // This timer alone closes the box, after 10 * 1000 ms for a 10 second countdown; the tick only
  // changes the number shown.
  SetTimer(TIMER_EXPIRED, static_cast<UINT>(m_nSeconds) * 1000u, nullptr);
  return TRUE;
}

void CDlgExpiredTip::SetTexts() {
  CString message;
  int title = 39658, ok = 10001, cancel = 10003;
  switch (m_nMode) {
    case MODE_REQUEST:
      title = 39654, ok = 39656, cancel = 39657;
      message.Format(L"%s %s %s", m_strText2.GetString(), m_strText.GetString(), LangText(39655).GetString());
      // Either text may be empty, which would leave blanks at the ends.
      message.Trim();
      break;
    case MODE_SESSION_ENDED: message = LangText(SessionEndedText(m_nReason)); break;
    case MODE_INACTIVE: message = LangText(50012); break;
    default: break;
  }
  SetWindowText(LangText(title));
  SetDlgItemText(IDC_MESSAGE, message);
  m_btnOK.SetWindowText(LangText(ok));
  m_btnCancel.SetWindowText(LangText(cancel));
}

void CDlgExpiredTip::UpdateCountdown() {
  CString format, text;
  CLanguage::GetInstance()->GetFormat(format, 39653, L"d");
  text.Format(format, m_nSeconds);
  SetDlgItemText(IDC_COUNTDOWN, text);
}

void CDlgExpiredTip::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == TIMER_TICK) {
    --m_nSeconds;
    UpdateCountdown();
  } else if (nIDEvent == TIMER_EXPIRED) {
    KillTimer(TIMER_EXPIRED);
    // Unanswered, the inactivity notice counts as accepted, while the other modes count as
    // declined.
    if (m_nMode == MODE_INACTIVE) {
      OnOK();
    } else {
      OnCancel();
    }
  } else {
    CDlgPopupBase::OnTimer(nIDEvent);
  }
}

void CDlgExpiredTip::StopTimers() {
  KillTimer(TIMER_TICK);
  KillTimer(TIMER_EXPIRED);
}

void CDlgExpiredTip::CloseClientDialogs() { CloseOwnProcessDialogs(); }

void CDlgExpiredTip::OnOK() {
  StopTimers();
  if (m_nMode == MODE_REQUEST) {
    CWinApp* app = AfxGetApp();
    // Posted, not sent, so this box can close without waiting for the main window to handle the
    // acceptance.
    if (app && app->m_pMainWnd) app->m_pMainWnd->PostMessage(WM_EXPIRED_TIP_ACCEPT, static_cast<WPARAM>(m_nValue), 0);
    EndDialog(IDOK);
    return;
  }
  EndDialog(IDOK);
  // EndDialog only tells the modal loop to stop, so this still runs before DoModal returns.
  CloseClientDialogs();
}

void CDlgExpiredTip::OnCancel() {
  StopTimers();
  EndDialog(IDCANCEL);
  // An ended session closes the dialogs whichever button is used; only the result differs.
  if (m_nMode == MODE_SESSION_ENDED) {
    CloseClientDialogs();
  } else if (m_nMode == MODE_INACTIVE) {
    // Declining counts as input made now, so the idle time starts again from zero.
    CVekClientApp::GetInstance()->SetLastInputTime(GetTickCount());
  }
}

INT_PTR ShowExpiredTip(int mode, int reason, int value, const CString& text, const CString& text2) {
  CDlgExpiredTip tip;
  tip.SetMode(mode);
  tip.SetReason(reason);
  tip.SetValue(value);
  tip.SetText(text);
  tip.SetText2(text2);
  return tip.DoModal();
}
