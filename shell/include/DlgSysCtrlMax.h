// The settings window's tab strip: one picture button per page stacked from
// the top; a click selects its page and tells the strip's parent.
#pragma once

#include <afxwin.h>

#include <map>

class CCxLongTextButton;

#define WM_SYSSET_TAB_SELECTED 5696

class CDlgSysCtrlMax : public CDialog {
 public:
  enum { IDD = 407, ID_TAB_FIRST = 61000, ID_TAB_LAST = 61020 };

  explicit CDlgSysCtrlMax(CWnd* pParent = nullptr);
  ~CDlgSysCtrlMax() override;

  // Before the strip's window exists.
  void AddTab(int key, int textId);
  // Marks the key's tab selected and tells the parent.
  void SelectTab(int key);
  void SetTabSelected(int key);
  int GetTabWidth() const;
  CCxLongTextButton* GetTab(int key) const;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override {}

  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnDestroy();
  afx_msg void OnTabClicked(UINT nID);
  DECLARE_MESSAGE_MAP()

 private:
  void StackTabs();

  std::map<int, int> m_mapTitles;
  std::map<int, CCxLongTextButton*> m_mapTabs;
};
