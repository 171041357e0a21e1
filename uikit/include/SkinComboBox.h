// CSkinComboBox: a combo box that paints its closed field itself: a flat
// light field (grey when disabled) with the current text in its own font.
#pragma once

#include <afxwin.h>

class CSkinComboBox : public CComboBox {
  DECLARE_DYNAMIC(CSkinComboBox)
 public:
  CSkinComboBox();
  ~CSkinComboBox() override;

  // A drop-down list with owner-drawn, variable-height items that keep their strings.
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) override;

 protected:
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()

  CFont m_font;
};
