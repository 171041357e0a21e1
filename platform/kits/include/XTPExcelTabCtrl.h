// CXTPExcelTabCtrl: a row of sheet tabs along the bottom edge, each tied to a
// page window of the parent. The page of the current tab fills the area above
// the tabs and the others are hidden. A click on a tab selects it and sends
// the parent WM_NOTIFY with TCN_SELCHANGE.
#pragma once

#include <afxwin.h>

#include <vector>

class CXTPExcelTabCtrl : public CWnd {
  DECLARE_DYNAMIC(CXTPExcelTabCtrl)
 public:
  static constexpr int kTabHeight = 20;
  static constexpr int kSlant = 8;

  CXTPExcelTabCtrl() = default;
  ~CXTPExcelTabCtrl() override = default;

  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  // The page is a window of the parent; it is placed and shown by the tabs.
  int InsertItem(int index, LPCTSTR caption, HWND page);
  int GetItemCount() const { return static_cast<int>(m_items.size()); }
  int GetCurSel() const { return m_nCurSel; }
  // No notification; -1 for an index out of range.
  int SetCurSel(int index);
  HWND GetItemHwnd(int index) const;
  CString GetItemCaption(int index) const;
  // The colour of a tab's caption; an index out of range is ignored (and
  // reads as the default colour).
  void SetItemColor(int index, COLORREF color);
  COLORREF GetItemColor(int index) const;
  static COLORREF GetDefaultColor();
  // In the parent's client coordinates.
  CRect GetPageRect() const;
  CRect GetTabRect(int index) const;
  int HitTestTab(CPoint point) const;
  // Places the current page again (after the control moved).
  void PlacePages();

 protected:
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()

 private:
  struct Item {
    CString caption;
    HWND page;
    COLORREF color;
  };
  void DrawTab(CDC* pDC, int index);
  int TabWidth(int index) const;

  std::vector<Item> m_items;
  int m_nCurSel = -1;
};
