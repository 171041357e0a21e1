// The client-area container: the control pane, the map manager, the preview
// pane and the event pane, laid out by the current main layout.
#pragma once

#include "DlgSkinPane.h"
#include "SplitBar.h"

class CDlgControl;
class CDlgPaneAdas;
class CDlgPaneEvent;
class CDlgPaneMapManager;
class CDlgPanePreview;
class CDlgPaneVehicleAlarm;
class CDlgSystemSetup;

// Posted to itself at the end of the initialisation.
constexpr UINT WM_MAIN_INIT_SPLITTERS = 17409;

class CDlgMain : public CDlgSkinPane {
 public:
  enum { IDD = 197 };
  explicit CDlgMain(CWnd* pParent = nullptr);
  ~CDlgMain() override;

  void OnLoginDone();
  void RecalcLayout();
  // The splitters take the mouse messages meant for the container first.
  BOOL PreTranslateMessage(MSG* msg) override;

  CDlgControl* GetControl() const { return m_pControl; }
  CDlgPaneEvent* GetPaneEvent() const { return m_pPaneEvent; }
  CDlgPaneMapManager* GetMapManager() const { return m_pMapManager; }
  CDlgPanePreview* GetPanePreview() const { return m_pPanePreview; }
  CDlgSystemSetup* GetSystemSetup() const { return m_pSystemSetup; }
  CDlgPaneAdas* GetPaneAdas() const { return m_pPaneAdas; }
  // The ADAS pane takes the horizontal extent of the pane it replaces and the
  // container's full height; the replaced pane is hidden. It keeps that
  // place when the layout is redone, until a layout puts another pane there.
  void ShowAdasInPlaceOf(CWnd* replaced);

 protected:
  BOOL OnInitDialog() override;
  void DrawBk(CDC* pDC) override;

  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
  afx_msg void OnDestroy();
  afx_msg LRESULT OnInitSplitters(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  template <class T>
  void DestroyPane(T* pane);
  void InitSplitterBars();
  void KeepAdasInPlace(CWnd* place);
  static bool UsesSecondMonitor();
  void MoveToSecondScreen(CWnd* pane);
  void MakeChild(CWnd* pane);
  void SetPreviewDetached(bool detached);

  CDlgControl* m_pControl = nullptr;
  CDlgPaneEvent* m_pPaneEvent = nullptr;
  CDlgPaneMapManager* m_pMapManager = nullptr;
  CDlgPanePreview* m_pPanePreview = nullptr;
  CDlgPaneVehicleAlarm* m_pPaneVehicleAlarm = nullptr;
  CDlgSystemSetup* m_pSystemSetup = nullptr;
  CDlgPaneAdas* m_pPaneAdas = nullptr;
  CWnd* m_pAdasReplaced = nullptr;
  // The preview stands in the narrow strip beside the map; maximised, it
  // stays shown beside the map that fills the container.
  bool m_bPreviewDetached = false;
  CSplitBar m_splitLeft;
  CSplitBar m_splitEvent;
  // What the user dragged; 0 until then.
  int m_nLeftWidth = 0;
  int m_nEventHeight = 0;
};
