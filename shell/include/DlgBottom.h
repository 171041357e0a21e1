// The bottom strip of the main window: three buttons that show or hide parts
// of the layout (the camera side pane, the lower pane, the right-hand pane of
// the map layouts), the status bar between them, and a handle to drag the
// main window by.
#pragma once

#include "CxButton.h"
#include "DlgSkinPane.h"
#include "MainWndDragger.h"
#include "TipSmart.h"

class CDlgRealBottom;

class CDlgBottom : public CDlgSkinPane {
 public:
  enum { IDD = 288 };
  enum { IDC_BTN_CAM_PANE = 1004, IDC_BTN_LOWER_PANE = 1014, IDC_BTN_RIGHT_PANE = 1091, IDC_BTN_UNUSED = 1089 };

  explicit CDlgBottom(CWnd* pParent = nullptr);
  ~CDlgBottom() override;
  CDlgBottom(const CDlgBottom&) = delete;
  CDlgBottom& operator=(const CDlgBottom&) = delete;

  // The three buttons for the current layout; the fourth stays hidden.
  void UpdateButtons();
  CDlgRealBottom* GetRealBottom() const { return m_pRealBottom; }

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  void DrawBk(CDC* pDC) override;

  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnDestroy();
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnCamPane();
  afx_msg void OnLowerPane();
  afx_msg void OnRightPane();
  DECLARE_MESSAGE_MAP()

 private:
  void UpdateCamPaneButton();
  void UpdateLowerPaneButton();
  void UpdateRightPaneButton();
  void SetButtonState(CCxButton& button, bool show, bool hideImages, bool down, int tip);
  void LayoutStrip(int width);

  CCxButton m_btnCamPane;
  CCxButton m_btnLowerPane;
  CCxButton m_btnRightPane;
  CCxButton m_btnUnused;
  CMainWndDragger m_Drag;
  CTipSmart m_Tip;
  CDlgRealBottom* m_pRealBottom = nullptr;
};
