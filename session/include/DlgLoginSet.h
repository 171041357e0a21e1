// CDlgLoginSet: the login window's settings pop-up: the directory-server
// port, the server address handed in by the login window and, where the
// deployment shows it, the HTTP proxy of the map library.
#pragma once

#include <afxwin.h>

#include "CxTextButton.h"
#include "DlgPopupBase.h"
#include "MRUComboBox.h"

class CDlgLoginSet : public CDlgPopupBase {
  DECLARE_DYNAMIC(CDlgLoginSet)
 public:
  enum { IDD = 368 };

  explicit CDlgLoginSet(CWnd* pParent = nullptr);

  void SetServer(const CString& server) { m_strServer = server; }
  CString GetServer() const { return m_strServer; }
  static bool IsValidPort(int port) { return port >= 1 && port <= 65535; }

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  // The message tip; tests answer it without a window.
  virtual int ShowTip(const CString& text, int type);

  afx_msg void OnBnClickedUseProxy();
  DECLARE_MESSAGE_MAP()

 private:
  void SetTexts();
  void EnableProxyRows(bool enable);

  CCxTextButton m_btnOK;
  CCxTextButton m_btnCancel;
  CString m_strPort;
  CString m_strWebPort;
  CString m_strWebGIS;
  CMRUComboBox m_comboServer;
  CString m_strServer;
  CButton m_chkUseProxy;
  CString m_strProxyHost;
  int m_nProxyPort = 80;
  bool m_bShowProxy = false;
};
