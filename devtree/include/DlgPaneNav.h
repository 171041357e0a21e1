// The navigation pane on the left of the main window: three tab buttons over
// the device tree pane (the channel-group and my-map panes join it as they
// are written), the camera side pane below them; of that pane's sub-panes the
// device status list is written so far. After login its Start starts the
// device tree pane.
#pragma once

#include <memory>

#include "CxButton.h"
#include "DlgSkinPane.h"

class CDlgDevStatus;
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
  CDlgDevStatus* GetDevStatus() const { return m_pDevStatus; }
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

  CCxButton m_btnDevices;
  CCxButton m_btnChannelGroups;
  CCxButton m_btnMyMap;
  CDlgPaneDev* m_pPaneDev = nullptr;
  CDlgDevStatus* m_pDevStatus = nullptr;
  std::unique_ptr<INavPane> m_pMyMap;
};
