// CXListCtrl: the sortable status list. It paints its rows itself on
// alternating stripes with grid lines, colours each row by the status word in
// its status column, keeps a per-row key in its key column and sorts by a
// clicked column, detecting numbers and date-times in the text.
#pragma once

#include <afxcmn.h>

#include <cstdint>
#include <map>

#include "SortHeaderCtrl.h"

class CXListCtrl : public CListCtrl {
  DECLARE_DYNAMIC(CXListCtrl)
 public:
  CXListCtrl();
  ~CXListCtrl() override;

  void SetKeyStatusColumns(int keyColumn, int statusColumn);
  // The key is pointer-sized so that object handles survive the round trip.
  void SetItemKey(int row, intptr_t key);
  intptr_t GetItemKey(int row) const;
  void SetItemStatus(int row, int code);
  int GetItemStatus(int row) const;
  void SetItemWarning(int row, BOOL warning);
  void SetItemConfirmed(int row);
  void SetStatusColor(LPCTSTR word, COLORREF color);
  COLORREF GetRowTextColor(int row) const;
  void SortColumn(int column, BOOL ascending);
  void Resort();
  void EnableSort(BOOL enable) { m_bSortOnClick = enable; }
  BOOL SetToolTipsEnabled(BOOL enable);
  int GetSortColumn() const { return m_nSortColumn; }
  BOOL IsSortAscending() const { return m_bSortAscending; }
  int GetRowHeight() const { return m_nRowHeight; }
  CSortHeaderCtrl& GetSortHeader() { return m_header; }
  // Row order of two texts of the sort column; the kind (number, date-time,
  // text) is decided by the first.
  static int CompareTexts(const CString& a, const CString& b, BOOL ascending);

  BOOL m_bHideHScroll = FALSE;

  BOOL PreTranslateMessage(MSG* msg) override;
  void DrawItem(LPDRAWITEMSTRUCT draw) override;

 protected:
  void PreSubclassWindow() override;
  afx_msg int OnCreate(LPCREATESTRUCT create);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg void OnDestroy();
  afx_msg void OnWindowPosChanged(WINDOWPOS* position);
  afx_msg void MeasureItem(LPMEASUREITEMSTRUCT measure);
  afx_msg BOOL OnColumnClick(NMHDR* header, LRESULT* result);
  afx_msg void OnCustomDraw(NMHDR* header, LRESULT* result);
  DECLARE_MESSAGE_MAP()

 private:
  void AttachHeader();
  void DrawRow(CDC* pDC, int row, const CRect& bounds);
  void DrawCell(CDC* pDC, int row, int column, CRect rect, int format);
  void DrawCheckBox(CDC* pDC, CRect rect, const CString& text, BOOL checked);
  void PaintList(CDC* pDC, const CRect& client);
  void RestartTip(CPoint point);

  std::map<CString, COLORREF> m_statusColors;
  CSortHeaderCtrl m_header;
  int m_nSortColumn = -1;
  BOOL m_bSortAscending = FALSE;
  int m_nKeyColumn = -1;
  int m_nStatusColumn = -1;
  int m_nRowHeight = 17;
  CToolTipCtrl m_toolTip;
  int m_nHoverItem = -1;
  int m_nHoverSubItem = -1;
  BOOL m_bToolTips = TRUE;
  BOOL m_bSortOnClick = TRUE;
  CString m_strTip;
  CBrush m_brushSelected;
  CBrush m_brushOdd;
  CBrush m_brushEven;
  CBrush m_brushCheckFill;
  CBrush m_brushCheckFrame;
};
