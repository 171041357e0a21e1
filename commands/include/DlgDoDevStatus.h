// The "processing" window of a device status request: sends the request when
// it opens and ends on the answer, or when the operator stops waiting.
#pragma once

#include <afxwin.h>

#include "CxTextButton.h"

struct CUserTransSender;

constexpr UINT WM_DEV_STATUS_RESULT = 1034;

class CDlgDoDevStatus : public CDialog {
 public:
  enum { IDD = 380, IDC_PROCESSING = 1110 };
  explicit CDlgDoDevStatus(CWnd* pParent = nullptr);

  // The record stays the caller's, who releases its channel afterwards.
  void SetRequest(CUserTransSender* sender, int kind, int devId) {
    m_pSender = sender;
    m_nKind = kind;
    m_nDevId = devId;
  }

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override {}
  afx_msg void OnStop();
  afx_msg LRESULT OnResult(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  CUserTransSender* m_pSender = nullptr;
  int m_nKind = 0;
  int m_nDevId = 0;
  CCxTextButton m_btnStop;
};
