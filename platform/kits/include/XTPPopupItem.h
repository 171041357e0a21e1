// CXTPPopupItem: a text or a button of a pop-up notice, placed at a
// rectangle of the notice's client area.
#pragma once

#include <afxwin.h>

class CXTPPopupControl;

// A button item with this id closes the notice when clicked.
constexpr int XTP_ID_POPUP_CLOSE = -1;

class CXTPPopupItem {
 public:
  explicit CXTPPopupItem(LPCRECT rect, LPCTSTR caption = nullptr);

  void SetBold(BOOL bold) { m_bBold = bold; }
  BOOL IsBold() const { return m_bBold; }
  void SetButton(BOOL button) { m_bButton = button; }
  BOOL IsButton() const { return m_bButton; }
  void SetID(int id) { m_nID = id; }
  int GetID() const { return m_nID; }
  // The icon a button shows; without one a close button draws a cross.
  void SetIcon(HICON icon) { m_hIcon = icon; }
  HICON GetIcon() const { return m_hIcon; }
  // DT_LEFT, DT_CENTER or DT_RIGHT.
  void SetTextAlignment(UINT alignment) { m_nAlignment = alignment; }
  UINT GetTextAlignment() const { return m_nAlignment; }
  CString GetCaption() const { return m_strCaption; }
  CRect GetRect() const { return m_rcItem; }
  void SetRect(const CRect& rect) { m_rcItem = rect; }

  // Fit the rectangle to the caption as the notice's font draws it, words
  // wrapped at the rectangle's width: its height to the lines, its width to
  // the longest line. The item must belong to a notice.
  void CalculateHeight();
  void CalculateWidth();

 private:
  friend class CXTPPopupControl;
  CSize MeasureCaption() const;

  CXTPPopupControl* m_pControl = nullptr;
  CRect m_rcItem;
  CString m_strCaption;
  BOOL m_bBold = FALSE;
  BOOL m_bButton = FALSE;
  int m_nID = 0;
  HICON m_hIcon = nullptr;
  UINT m_nAlignment = DT_LEFT;
};
