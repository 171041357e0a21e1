// CDlgPaneColor: the colour sub-pane of the camera side pane. Five sliders
// set the picture of the selected live cell on the client side; while one
// update is on its way further moves only change the shown numbers, and the
// newest values follow when the preview pane reports the update done.
#pragma once

#include <array>

#include "ColorParams.h"
#include "CxTextButton.h"
#include "MySliderControl.h"
#include "SkinPngDlg.h"

class CImgBase;

#ifndef WM_COLOR_APPLY
#define WM_COLOR_APPLY 1025
#endif
// Posted by the preview pane when it has handled a colour record.
#define WM_COLOR_APPLY_DONE 1026

class CDlgPaneColor : public CSkinPngDlg {
  DECLARE_DYNAMIC(CDlgPaneColor)
 public:
  enum { IDD = 202 };
  enum : UINT {
    IDC_BRIGHTNESS = 1025, IDC_CONTRAST = 1094, IDC_HUE = 1095, IDC_SATURATION = 1096, IDC_EXPOSURE = 1097,
    IDC_DEFAULT = 1004, IDC_EDIT_BRIGHTNESS = 1000, IDC_EDIT_CONTRAST = 1001, IDC_EDIT_HUE = 1002,
    IDC_EDIT_SATURATION = 1003, IDC_EDIT_EXPOSURE = 1005,
  };
  static constexpr int kIconX = 10;
  static constexpr std::array<int, 5> kIconY{10, 39, 68, 97, 126};

  explicit CDlgPaneColor(CWnd* pParent = nullptr);
  ~CDlgPaneColor() override;

  // The window the preview pane reports finished colour updates to, or null.
  static HWND GetNotifyWindow();

  const ColorParams& GetCurrentValues() const { return m_current; }
  const ColorParams& GetSentValues() const { return m_sent; }
  bool IsPending() const { return m_bPending; }
  void ResetValues();
  void UpdateValueTexts();
  void ApplyColor();

 protected:
  BOOL OnInitDialog() override;
  // The pane's colour under a skin picture, or alone when it has none.
  void DrawSkin(CDC* pDC) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  void DrawClient(CDC* pDC) override;
  // Hands the record to the preview pane.
  virtual void HandOn(const ColorParams* values);

  afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg void OnBtnDefault();
  afx_msg LRESULT OnColorApply(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnColorApplyDone(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnPrintClient(WPARAM wParam, LPARAM lParam);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  void ReleaseIcons();
  void PlaceRows(int cx);

  std::array<CmySliderControl, 5> m_sliders;
  CCxTextButton m_btnDefault;
  ColorParams m_current;
  ColorParams m_sent{-200, -200, -200, -200, 56};
  bool m_bPending = false;
  std::array<CImgBase*, 5> m_icons{};
};
