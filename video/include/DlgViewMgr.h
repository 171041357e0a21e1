// CDlgViewMgr: arranges channel polling per video window: a choice of
// window, a device tree to pick channels from, the window's polling list,
// the interval and the preview type. It works on no window's polling, so its
// list stays empty and its buttons change nothing outside it.
#pragma once

#include <afxcmn.h>
#include <afxwin.h>

#include <memory>

#include "CxTextButton.h"
#include "DlgPopupBase.h"
#include "EditList.h"
#include "WndTree.h"

class CDlgViewMgr : public CDlgPopupBase {
  DECLARE_DYNAMIC(CDlgViewMgr)
 public:
  enum { IDD = 153 };
  enum : UINT {
    IDC_TREE = 1025, IDC_WINDOW = 1026, IDC_PREVIEW_TYPE = 1027, IDC_LIST = 1029, IDC_INTERVAL = 1432,
    IDC_SPIN = 1410, IDC_ADD = 1004, IDC_REMOVE = 1005, IDC_UP = 1082, IDC_DOWN = 1014,
    WM_LIST_BEGIN_EDIT = 4097, WM_LIST_END_EDIT = 4098,
  };
  static constexpr int kMinInterval = 15;
  static constexpr int kMaxInterval = 300;
  static constexpr UINT kStartInterval = 60;

  explicit CDlgViewMgr(CWnd* pParent = nullptr);
  ~CDlgViewMgr() override;

  int GetWindowIndex() const { return m_nWindow; }
  // Runs the dialog unless one is open already.
  static void OpenOnce(CWnd* parent);

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  afx_msg void OnWindowChanged();
  // Without a window's polling the list has no rows: no cell is edited, no text kept.
  afx_msg LRESULT OnListEdit(WPARAM, LPARAM) { return 0; }
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  void SetTexts();
  void FillLists();

  CWndTree m_Tree;
  CEditList m_List;
  CComboBox m_cbWindows;
  CComboBox m_cbTypes;
  CSpinButtonCtrl m_spin;
  CCxTextButton m_buttons[4];
  std::unique_ptr<CImageList> m_pImages;
  int m_nWindow = 0;
};
