// CDlgLoading: a small modal pop-up that plays the skin's loading animation
// and closes itself when an event is signalled, a time-out passes or Close is
// called.
#pragma once

#include <afxwin.h>

#include "PictureEx.h"

enum { WM_LOADING_CLOSE = 9216 };

class CDlgLoading : public CDialog {
  DECLARE_DYNAMIC(CDlgLoading)
 public:
  enum { IDD = 342 };
  enum { IDC_LOADING_TEXT = 342, IDC_LOADING_PICTURE = 1439 };
  // Told on the waiting thread whether the wait timed out.
  using WaitDone = void (*)(BOOL timedOut);

  explicit CDlgLoading(CWnd* pParent = nullptr);
  ~CDlgLoading() override;

  void SetWaitParams(HANDLE hEvent, DWORD dwTimeout, WaitDone pfnDone);
  void Close();

  HANDLE m_hWaitEvent = nullptr;
  DWORD m_dwTimeout = 30000;
  WaitDone m_pfnDone = nullptr;
  BOOL m_bCloseRequest = FALSE;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override {}
  afx_msg LRESULT OnLoadingClose(WPARAM wParam, LPARAM lParam);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg void OnPaint();
  afx_msg void OnDestroy();
  afx_msg LRESULT OnHelp(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  enum { kCloseTimer = 1 };
  void MakeColorKeyed();
  void StartWaiting();
  static DWORD WINAPI WaitThread(LPVOID param);

  CStatic m_staticText;
  CPictureEx m_picture;
  CBrush m_brushWhite;
  CString m_strText;
  CFont m_font;
};
