// A terminal-like window for free transparent data with one device over the
// media library's transparent query channel: what the operator types goes to
// the device unchanged, what the device sends back is logged with the time.
#pragma once

#include "CxTextButton.h"
#include "DlgPopupBase.h"

// Posted by the channel's data callback: lParam a heap std::string the
// handler frees.
#define WM_DATA_TRANS_RECEIVED (WM_USER + 0x321)

class CDlgDataTrans : public CDlgPopupBase {
 public:
  enum { IDD = 482, IDC_RECEIVE = 1664, IDC_SEND_TEXT = 1678, IDC_CLOSE = 1004, IDC_SEND = 1661 };
  enum { kMaxText = 255, kMaxLines = 500 };
  explicit CDlgDataTrans(CWnd* pParent = nullptr);
  ~CDlgDataTrans() override;

  void SetDevIdno(const CString& idno) { m_strIdno = idno; }
  BOOL DestroyWindow() override;
  void OnSend();

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override {}
  afx_msg void OnCloseButton();
  afx_msg LRESULT OnReceived(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  static void OnTranMsg(int code, void* user);
  static void OnTranData(const char* data, int length, void* user);
  void AppendEntry(const CString& entry);
  void CloseChannel();
  static CString TimeStamp();

  CString m_strIdno;
  int m_hChannel = 0;
  HWND m_hNotify = nullptr;
  CEdit m_edtReceive;
  CCxTextButton m_btnClose;
  CCxTextButton m_btnSend;
};
