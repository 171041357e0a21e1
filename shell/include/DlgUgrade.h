// The client upgrade window: the upgrade notes page in the web browser
// control, with "upgrade now" (OK) and "later" (Cancel).
#pragma once

#include "CxTextButton.h"
#include "DlgPopupBase.h"
#include "WebBrowser2.h"

class CDlgUgrade : public CDlgPopupBase {
 public:
  enum { IDD = 157, IDC_BROWSER_FRAME = 1376 };

  // `url`: the notes page the browser shows.
  explicit CDlgUgrade(const CString& url, CWnd* pParent = nullptr);
  ~CDlgUgrade() override;

  CWebBrowser2& GetBrowser() { return m_browser; }

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

 private:
  void CreateBrowser();

  CString m_strUrl;
  CWebBrowser2 m_browser;
  CCxTextButton m_btnOK;
  CCxTextButton m_btnCancel;
};
