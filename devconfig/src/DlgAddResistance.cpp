/*
 * Feeds typed pairs of resistance and fuel to the InsertPoint method of the page that owns the
 * window. OK adds a point and keeps the window open for the next; Cancel only hides it, so it can
 * be shown again. The page is used without a null check and has to outlive the window.
 */
#include "DlgAddResistance.h"

#include "DlgOilResistance.h"
#include "Language.h"
#include "MsgTip.h"
#include "ProgramResources.h"

namespace {

}  // namespace

CDlgAddResistance::CDlgAddResistance(CDlgOilResistance* page) : CDlgPopupBase(IDD, page), m_pPage(page) {
  RegisterProgramResources();
}

void CDlgAddResistance::DoDataExchange(CDataExchange* pDX) {
  CDlgPopupBase::DoDataExchange(pDX);
  DDX_Control(pDX, IDOK, m_btnOK);
  DDX_Control(pDX, IDCANCEL, m_btnCancel);
  DDX_Control(pDX, IDC_RESISTANCE, m_edtResistance);
  DDX_Control(pDX, IDC_FUEL, m_edtFuel);
}

BOOL CDlgAddResistance::OnInitDialog() {
  CDlgPopupBase::OnInitDialog();
  SetWindowText(LangText(10034));
  m_btnOK.SetWindowText(LangText(10001));
  m_btnCancel.SetWindowText(LangText(10003));
  m_btnOK.SetImages(nullptr, nullptr, nullptr, nullptr);
  m_btnCancel.SetImages(nullptr, nullptr, nullptr, nullptr);
  SetDlgItemText(1470, LangText(27087));
  SetDlgItemText(1469, LangText(27088));
  m_edtResistance.SetDecimal(TRUE);
  m_edtFuel.SetDecimal(TRUE);
  return TRUE;
}

// An added point clears both edits for the next one.
void CDlgAddResistance::OnOK() {
  CString resistance, fuel;
  GetDlgItemText(IDC_RESISTANCE, resistance);
  GetDlgItemText(IDC_FUEL, fuel);
  // With either edit empty, OK does nothing and shows no message.
  if (resistance.IsEmpty() || fuel.IsEmpty()) return;
  // A refused point leaves both texts in place for correction.
  if (!m_pPage->InsertPoint(resistance, fuel)) {
    ShowMsgTip(LangText(27089), L"", 0);
    return;
  }
  SetDlgItemText(IDC_RESISTANCE, L"");
  SetDlgItemText(IDC_FUEL, L"");
}

void CDlgAddResistance::OnCancel() { ShowWindow(SW_HIDE); }
