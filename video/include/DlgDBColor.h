// CDlgDBColor: brightness, contrast, hue and saturation of the video in the
// selected cell. Its cell creates it modeless and shows it again on demand;
// every slider move hands the values on to the preview pane.
#pragma once

#include <afxwin.h>

#include <array>

#include "ColorParams.h"
#include "CxTextButton.h"
#include "DlgPopupBase.h"
#include "MySliderControl.h"
#include "TipSmart.h"

class CImgBase;

// Posted by the colour dialog to itself after a slider moved.
#define WM_COLOR_APPLY 1025

class CDlgDBColor : public CDlgPopupBase {
  DECLARE_DYNAMIC(CDlgDBColor)
 public:
  enum { IDD = 473 };
  enum : UINT {
    IDC_BRIGHTNESS = 1025, IDC_CONTRAST = 1094, IDC_HUE = 1095, IDC_SATURATION = 1096, IDC_HIDDEN = 1097,
    IDC_RESET = 1004, IDC_EDIT_BRIGHTNESS = 1000, IDC_EDIT_CONTRAST = 1001, IDC_EDIT_HUE = 1002,
    IDC_EDIT_SATURATION = 1003, IDC_EDIT_HIDDEN = 1005,
  };
  static constexpr int kIconX = 10;
  static constexpr std::array<int, 4> kIconY{45, 74, 103, 132};

  explicit CDlgDBColor(CWnd* pParent = nullptr);
  ~CDlgDBColor() override;

  // The cell's record replaces the working values; the sliders stay where they are.
  void SetWorkingValues(const ColorParams& values) { m_working = values; }
  const ColorParams& GetWorkingValues() const { return m_working; }
  const ColorParams& GetAppliedValues() const { return m_applied; }
  void Apply();
  void OnReset();

 protected:
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  void DrawClient(CDC* pDC) override;
  void OnSizeClient(UINT nType, int cx, int cy) override;
  // Hands the applied values to the selected cell of the preview pane.
  virtual void HandOn(const ColorParams& values);

  afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg LRESULT OnColorApply(WPARAM wParam, LPARAM lParam);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  void UpdateEdits();
  void ReleaseIcons();
  void SetSliderPositions(const ColorParams& values);

  CmySliderControl m_sliders[5];
  CCxTextButton m_btnReset;
  CTipSmart m_tips;
  ColorParams m_working;
  ColorParams m_applied{-200, -200, -200, -200, 56};
  bool m_bBusy = false;
  std::array<CImgBase*, 4> m_icons{};
};
