#include "DlgUgrade.h"

#include <afxdisp.h>

#include "Language.h"
#include "ProgramResources.h"

CDlgUgrade::CDlgUgrade(const CString& url, CWnd* pParent) : CDlgPopupBase(IDD, pParent), m_strUrl(url) {
  RegisterProgramResources();
}

CDlgUgrade::~CDlgUgrade() = default;

void CDlgUgrade::DoDataExchange(CDataExchange* pDX) {
  CDlgPopupBase::DoDataExchange(pDX);
  DDX_Control(pDX, IDOK, m_btnOK);
  DDX_Control(pDX, IDCANCEL, m_btnCancel);
}

BOOL CDlgUgrade::OnInitDialog() {
  CDlgPopupBase::OnInitDialog();
  SetWindowTextW(LangText(10138));
  m_btnOK.SetWindowTextW(LangText(10135));
  m_btnCancel.SetWindowTextW(LangText(10136));
  m_btnOK.SetImages();
  m_btnCancel.SetImages();
  CreateBrowser();
  return TRUE;
}

// The browser fills the frame control, as its child with id 0; its switches
// are set in this order before it navigates.
void CDlgUgrade::CreateBrowser() {
  CWnd* frame = GetDlgItem(IDC_BROWSER_FRAME);
  if (frame == nullptr) return;
  CRect rect;
  frame->GetClientRect(&rect);
  if (!m_browser.Create(nullptr, WS_CHILD | WS_VISIBLE, rect, frame, 0)) return;
  // A refused call (an empty address) leaves the window open without a page.
  try {
    m_browser.SetAddressBar(FALSE);
    m_browser.SetOffline(TRUE);
    m_browser.SetRegisterAsBrowser(FALSE);
    m_browser.SetRegisterAsDropTarget(FALSE);
    m_browser.SetSilent(TRUE);
    m_browser.SetTheaterMode(TRUE);
    m_browser.Navigate(m_strUrl);
  } catch (CException* e) {
    e->Delete();
  }
}

void CDlgUgrade::OnOK() { CDlgPopupBase::OnOK(); }

void CDlgUgrade::OnCancel() { CDlgPopupBase::OnCancel(); }
