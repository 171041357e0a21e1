// The map manager of the client area (dialog 310): it holds the main map pane
// beside or instead of the resource search window, and acts on the requests
// the main map pane sends it.
#pragma once

#include "DlgSkinPane.h"

class CDlgPaneMap;
class CDlgResSearch;

class CDlgPaneMapManager : public CDlgSkinPane {
 public:
  enum { IDD = 310 };
  enum { IDD_RES_SEARCH = 309, WM_MAP_HIDE_RESOURCES = 5121 };
  static constexpr int kResourcePanelWidth = 284;

  explicit CDlgPaneMapManager(CWnd* pParent = nullptr);
  ~CDlgPaneMapManager() override;

  // The manager of the main window, or null while there is none.
  static CDlgPaneMapManager* GetInstance();
  CDlgPaneMap* GetPaneMap() const { return m_pPaneMap; }
  CDlgResSearch* GetResSearch() const { return m_pResSearch; }
  int IsPanelShown() const { return m_bPanel; }
  void Relayout();

 protected:
  BOOL OnInitDialog() override;
  void DrawBk(CDC* pDC) override;

  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnDestroy();
  afx_msg LRESULT OnHideResources(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnAlarmResources(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnToggleResources(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnAreaDrawn(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnAlarmDispatch(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSendSms(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  // The resource search window, made hidden on first use.
  CDlgResSearch* MakeResSearch();
  // Fills the resource search window with the alarm's position and searches.
  void SearchAroundAlarm(int key);
  // The longitude and latitude texts of the alarm under this icon key.
  bool GetAlarmPosition(int key, CString& lng, CString& lat) const;

  CDlgPaneMap* m_pPaneMap = nullptr;
  CDlgResSearch* m_pResSearch = nullptr;
  int m_bPanel = 0;
};
