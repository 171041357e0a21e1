/*
 * Asks for an interval in seconds and keeps it in m_nInterval when it passes CheckInterval. A
 * refused entry shows a message and leaves the dialog open with the old value unchanged.
 */
#include "DlgDevGpsIntervalSet.h"

#include <cwchar>

#include "Language.h"
#include "MsgTip.h"
#include "ProgramResources.h"

namespace {

}  // namespace

CDlgDevGpsIntervalSet::CDlgDevGpsIntervalSet(int interval, CWnd* pParent)
    : CDlgPopupBase(IDD, pParent), m_nInterval(interval) {
  RegisterProgramResources();
}

void CDlgDevGpsIntervalSet::DoDataExchange(CDataExchange* pDX) {
  CDlgPopupBase::DoDataExchange(pDX);
  DDX_Control(pDX, IDOK, m_btnOK);
  DDX_Control(pDX, IDCANCEL, m_btnCancel);
  // The number goes to the control only. Reading it back is left to OnOK, so a data exchange in
  // the other direction cannot store an unchecked value.
  if (!pDX->m_bSaveAndValidate) SetDlgItemInt(IDC_INTERVAL, static_cast<UINT>(m_nInterval), FALSE);
}

BOOL CDlgDevGpsIntervalSet::OnInitDialog() {
  CDlgPopupBase::OnInitDialog();
  SetWindowText(LangText(64004));
  SetDlgItemText(1256, LangText(64000));
  SetDlgItemText(1252, L"1-3600 s");
  m_btnOK.SetWindowText(LangText(10001));
  m_btnCancel.SetWindowText(LangText(10003));
  m_btnOK.SetImages(nullptr, nullptr, nullptr, nullptr);
  m_btnCancel.SetImages(nullptr, nullptr, nullptr, nullptr);
  return TRUE;
}

// Returns 0 for an acceptable entry, otherwise the id of the text that explains the refusal, which
// OnOK tells apart by number.
int CDlgDevGpsIntervalSet::CheckInterval(const CString& text) {
  if (text.IsEmpty()) return 64002;
  const long value = std::wcstol(text, nullptr, 10);
  // The length limit also refuses padded numbers: "0000000012" has ten characters and fails
  // although its value is 12.
  if (text.GetLength() > 9 || value < kMinInterval || value > kMaxInterval) return 64003;
  return 0;
}

void CDlgDevGpsIntervalSet::OnOK() {
  CString text;
  GetDlgItemText(IDC_INTERVAL, text);
  const int refusal = CheckInterval(text);
  if (refusal == 64002) {
    ShowMsgTip(LangText(64002), L"", 0);
    return;
  }
  if (refusal == 64003) {
    CString message;
    message.Format(LangText(64003), static_cast<int>(kMinInterval), static_cast<int>(kMaxInterval));
    ShowMsgTip(message, L"", 0);
    return;
  }
  m_nInterval = static_cast<int>(std::wcstol(text, nullptr, 10));
  EndDialog(IDOK);
}
