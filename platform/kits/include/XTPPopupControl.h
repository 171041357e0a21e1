// CXTPPopupControl: a passing notice that appears above the bottom-right
// corner of the work area without taking the keyboard, shows its items and
// closes itself after its show delay.
#pragma once

#include <afxwin.h>

#include <memory>
#include <vector>

#include "XTPPopupItem.h"

class CXTPPopupControl : public CWnd {
 public:
  enum { kCloseTimer = 1 };

  CXTPPopupControl();
  ~CXTPPopupControl() override;
  CXTPPopupControl(const CXTPPopupControl&) = delete;
  CXTPPopupControl& operator=(const CXTPPopupControl&) = delete;

  // The drawing theme; every theme draws the basic look here.
  void SetTheme(int theme) { m_nTheme = theme; }
  int GetTheme() const { return m_nTheme; }
  // 255 is opaque.
  void SetTransparency(BYTE alpha) { m_nTransparency = alpha; }
  BYTE GetTransparency() const { return m_nTransparency; }
  // How long an animation of showing and closing would take; the notice
  // appears and goes without one.
  void SetAnimateDelay(UINT ms) { m_nAnimateDelay = ms; }
  UINT GetAnimateDelay() const { return m_nAnimateDelay; }
  void SetShowDelay(UINT ms) { m_nShowDelay = ms; }
  UINT GetShowDelay() const { return m_nShowDelay; }
  void SetPopupSize(CSize size) { m_szPopup = size; }
  CSize GetPopupSize() const { return m_szPopup; }
  // The object deletes itself once its window is gone.
  void SetAutoDelete(BOOL autoDelete) { m_bAutoDelete = autoDelete; }

  // Takes the item over and returns it.
  CXTPPopupItem* AddItem(CXTPPopupItem* item);
  int GetItemCount() const { return static_cast<int>(m_items.size()); }
  CXTPPopupItem* GetItem(int index) const;

  // Shows the notice, owned by `pParent`, on the parent's monitor.
  BOOL Show(CWnd* pParent);
  void Close();

  CFont* GetTextFont() { return &m_fontText; }
  CFont* GetBoldFont() { return &m_fontBold; }

 protected:
  void PostNcDestroy() override;

  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()

 private:
  void DrawItem(CDC* pDC, const CXTPPopupItem& item);
  CRect PlaceOnMonitor(CWnd* pParent) const;

  std::vector<std::unique_ptr<CXTPPopupItem>> m_items;
  CFont m_fontText;
  CFont m_fontBold;
  int m_nTheme = 0;
  BYTE m_nTransparency = 255;
  UINT m_nAnimateDelay = 0;
  UINT m_nShowDelay = 5000;
  CSize m_szPopup{170, 130};
  BOOL m_bAutoDelete = FALSE;
};
