// CDlgSubTitleOverLap: switches the vehicle's live data on and off over a
// cell's video, at a chosen place and colour. While it is on, the overlay is
// refreshed every second on the cell it first attached to.
#pragma once

#include <afxwin.h>

#include "ColorPicker.h"
#include "DlgPopupBase.h"

class CPVFrameWnd;

class CDlgSubTitleOverLap : public CDlgPopupBase {
  DECLARE_DYNAMIC(CDlgSubTitleOverLap)
 public:
  enum { IDD = 474 };
  enum : UINT { IDC_COLOR = 1005, IDC_ENABLE = 1587, IDC_X = 1632, IDC_Y = 1633, TIMER_OVERLAY = 1 };
  static constexpr UINT kOverlayMs = 1000;
  static constexpr int kOffPicture = -100;

  explicit CDlgSubTitleOverLap(CWnd* pParent = nullptr);

  void Update();
  int GetX() const { return m_nX; }
  int GetY() const { return m_nY; }
  int IsEnabled() const { return m_nEnabled; }
  COLORREF GetColor() const { return m_crColor; }
  CPVFrameWnd* GetTargetCell() const { return m_pTarget; }

 protected:
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  // The selected cell of the preview pane's current tab, or null.
  virtual CPVFrameWnd* FindSelectedCell();
  virtual void ApplyToCell(int x, int y, CPVFrameWnd* cell);

  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  int ReadNumber(UINT id, int previous);

  CColorPicker m_picker;
  int m_nX = 15;
  int m_nY = 15;
  int m_nEnabled = 0;
  COLORREF m_crColor = 0;
  CPVFrameWnd* m_pTarget = nullptr;
};
