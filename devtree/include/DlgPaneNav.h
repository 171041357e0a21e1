// The navigation pane on the left of the main window: three tab buttons over
// the device tree pane and the channel-group pane (the my-map pane joins them
// when it is written), the camera side pane below them. After login its Start
// starts the device tree pane, loads the channel groups and sets up the camera
// pane's tabs and voice modes.
#pragma once

#include <memory>

#include "CxButton.h"
#include "DlgSkinPane.h"

class CDlgDevStatus;
class CDlgPaneCam;
class CDlgPaneChannelGroup;
class CDlgPaneDev;

// Where the navigation pane puts its upper panes and the camera pane.
struct NavLayout {
  CRect upper;
  CRect camera;
  bool showCamera;
};
// `subPanes`: how many of the camera pane's sub-panes are enabled.
NavLayout ComputeNavLayout(const CRect& client, bool cameraPane, int subPanes);

// A pane of the navigation area that another subsystem makes (the my-map pane).
class INavPane {
 public:
  virtual ~INavPane() = default;
  virtual CWnd* GetNavWnd() = 0;
  // Its tab button was pressed and it is in view.
  virtual void OnNavShown() = 0;
};
using NavPaneFactory = INavPane* (*)(CWnd* parent);

class CDlgPaneNav : public CDlgSkinPane {
 public:
  enum { IDD = 199, IDC_DEVICES = 1004, IDC_CHANNEL_GROUPS = 1005, IDC_MY_MAP = 1006 };

  explicit CDlgPaneNav(CWnd* pParent = nullptr);
  ~CDlgPaneNav() override;

  void Start();
  void Relayout();
  CDlgPaneDev* GetPaneDev() const { return m_pPaneDev; }
  CDlgPaneCam* GetPaneCam() const { return m_pPaneCam; }
  CDlgPaneChannelGroup* GetPaneChannelGroup() const { return m_pPaneChannelGroup; }
  CDlgDevStatus* GetDevStatus() const;
  // The tab whose button is marked selected.
  int GetSelectedTab() const;
  // Makes the my-map pane of every navigation pane created afterwards.
  static void SetMyMapPaneFactory(NavPaneFactory factory);
  INavPane* GetMyMapPane() const { return m_pMyMap.get(); }

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void DrawBk(CDC* pDC) override;

  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnDestroy();
  afx_msg void OnBtnDevices();
  afx_msg void OnBtnChannelGroups();
  afx_msg void OnBtnMyMap();
  DECLARE_MESSAGE_MAP()

 private:
  void SelectTab(int id);
  // Shows the upper pane of the tab, hides the other.
  void ShowUpperPane(int id);

  CCxButton m_btnDevices;
  CCxButton m_btnChannelGroups;
  CCxButton m_btnMyMap;
  CDlgPaneDev* m_pPaneDev = nullptr;
  CDlgPaneCam* m_pPaneCam = nullptr;
  CDlgPaneChannelGroup* m_pPaneChannelGroup = nullptr;
  std::unique_ptr<INavPane> m_pMyMap;
};
