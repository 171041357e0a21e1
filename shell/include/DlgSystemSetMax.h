// The page container of both settings hosts: the tab strip on the left and
// the selected page beside it. It keeps the pages' records, not the pages.
#pragma once

#include <afxwin.h>

#include <map>

class CDlgSysCtrlMax;

#define WM_SYSSET_FUEL_PAGE 5697
#define WM_SYSVIDEO_RELOAD 13329

class CDlgSystemSetMax : public CDialog {
 public:
  enum { IDD = 402 };
  struct PageRecord {
    CDialog* page;
    int dialogId;
    int titleId;
  };

  explicit CDlgSystemSetMax(CWnd* pParent = nullptr);
  ~CDlgSystemSetMax() override;

  // Before the container's window exists: the page's key, or -1 for none.
  int AddPage(CDialog* page, int dialogId, int titleId);
  // Makes the page windows and the strip as the container's children.
  BOOL CreateContainer(CWnd* parent);
  void RecalcLayout();
  void SelectPage(int key);
  int GetCurrentPage() const { return m_nCurrent; }
  int GetPageCount() const { return static_cast<int>(m_mapPages.size()); }
  CDlgSysCtrlMax* GetStrip() const { return m_pCtrl; }
  // The widest and the tallest page as their templates make them.
  CSize GetLargestPageSize() const { return m_sizeLargestPage; }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override {}

  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnDestroy();
  afx_msg void OnClose();
  afx_msg LRESULT OnTabSelected(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnFuelPage(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  std::map<int, PageRecord> m_mapPages;
  CDlgSysCtrlMax* m_pCtrl = nullptr;
  int m_nCurrent = 0;
  CSize m_sizeLargestPage;
};
