/*
 * Lets the user set the centre coordinates and the starting zoom of the map. Longitude and
 * latitude pass through DDX as text, and the zoom combo is filled when the dialog opens.
 */
#include "DlgMapCentreConfig.h"

#include "Language.h"

namespace {

constexpr int kMaxZoom = 17;

}  // namespace

CDlgMapCentreConfig::CDlgMapCentreConfig(CWnd* pParent) : CDlgPopupBase(IDD, pParent) {}

void CDlgMapCentreConfig::DoDataExchange(CDataExchange* pDX) {
  CDlgPopupBase::DoDataExchange(pDX);
  DDX_Control(pDX, IDOK, m_btnOK);
  DDX_Control(pDX, IDCANCEL, m_btnCancel);
  DDX_Text(pDX, IDC_LONGITUDE, m_strLongitude);
  DDX_Text(pDX, IDC_LATITUDE, m_strLatitude);
}

BOOL CDlgMapCentreConfig::OnInitDialog() {
  CDlgPopupBase::OnInitDialog();
  SetWindowText(LangText(69430));
  m_btnOK.SetWindowText(LangText(10001));
  m_btnCancel.SetWindowText(LangText(39713));
  SetDlgItemText(1386, LangText(20008));
  SetDlgItemText(1389, LangText(20009));
  SetDlgItemText(1399, LangText(69431));
  for (int level = 0; level <= kMaxZoom; ++level) {
    CString text;
    text.Format(L"%d", level);
    SendDlgItemMessage(IDC_ZOOM, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.GetString()));
  }
  // Levels were added from 0 upwards, so in an unsorted combo index 5 is level 5 and m_nZoom
  // serves directly as the index.
  SendDlgItemMessage(IDC_ZOOM, CB_SETCURSEL, static_cast<WPARAM>(m_nZoom), 0);
  return TRUE;
}
