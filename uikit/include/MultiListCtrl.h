// CMultiListCtrl: a report list in which every cell carries its own record
// (enable state, bold, colours, image, tool tip, and one of five kinds: text,
// check box, progress, combo, edit). It draws every cell itself, replaces its
// header with CXHeaderCtrl, opens CXCombo or CXEdit over a clicked cell and
// tells its parent about each user change through registered messages.
#pragma once

#include <afxcmn.h>
#include <afxcoll.h>

#include <cstdint>
#include <memory>

#include "XHeaderCtrl.h"

class CXCombo;
class CXEdit;

struct MultiListCell {
  int bEnabled = 1;
  int bBold = 0;
  int bModified = 0;
  int nImage = -1;
  CString strToolTip;
  int bCombo = 0;
  int bReserved = 0;
  CStringArray* pComboStrings = nullptr;
  int nComboListRows = 10;
  int nComboInitialSel = -1;
  int bEdit = 0;
  int nEditMax = 0;
  int nEditMin = 0;
  int bEditRange = 0;
  COLORREF crText;
  COLORREF crBackground;
  int bProgress = 0;
  int nProgressPercent = 0;
  CString strProgressFormat;
  int bShowProgressText = 1;
  int nCheckedState = -1;
  intptr_t dwItemData = 0;

  MultiListCell();
};

class CMultiListCtrl : public CListCtrl {
  DECLARE_DYNAMIC(CMultiListCtrl)
 public:
  CMultiListCtrl();
  ~CMultiListCtrl() override;

  int InsertItem(int row);
  int InsertItem(int row, COLORREF text, COLORREF background);
  BOOL DeleteAllItems();
  BOOL SetItemText(int row, int column, LPCTSTR text);
  CString GetItemText(int row, int column) const;
  BOOL SetEdit(int row, int column);
  BOOL SetEditRange(int row, int column, int minimum, int maximum);
  BOOL SetComboBox(int row, int column, CStringArray* strings, int initialSel);
  BOOL SetCheckbox(int row, int column, int state);
  int GetCheckbox(int row, int column) const;
  int CountCheckedItems(int column) const;
  int GetHeaderCheckedState(int column) const;
  BOOL SetHeaderCheckedState(int column, int state);
  BOOL GetEnabled(int row) const;
  BOOL SetEnabled(int row, BOOL enabled);
  BOOL SetBold(int row, int column, BOOL bold);
  BOOL SetItemColors(int row, int column, COLORREF text, COLORREF background);
  BOOL SetItemImage(int row, int column, int image);
  BOOL SetProgress(int row, int column, BOOL showText = TRUE, LPCTSTR format = nullptr);
  BOOL UpdateProgress(int row, int column, int percent);
  intptr_t GetItemData(int row) const;
  BOOL SetItemData(int row, intptr_t data);
  BOOL SetItemToolTipText(int row, int column, LPCTSTR text);
  CString GetItemToolTipText(int row, int column) const;
  void SetCurSel(int row);
  int GetCurSel() const;
  int GetColumns() const;
  void UpdateSubItem(int row, int column);
  BOOL GetCellRect(int row, int column, CRect& rect);
  virtual int SetColumnWidth(int column, int width);
  BOOL GetModified() const { return m_bListModified; }
  BOOL GetModified(int row, int column) const;
  CXHeaderCtrl& GetXHeader() { return m_HeaderCtrl; }
  CXCombo* GetOpenCombo() const { return m_pCombo; }
  CXEdit* GetOpenEdit() const { return m_pEdit; }
  // Over a cell: one tool covering the client, id row x 1000 + column + 1.
  INT_PTR OnToolHitTest(CPoint point, TOOLINFO* toolInfo) const override;

 protected:
  void PreSubclassWindow() override;
  afx_msg int OnCreate(LPCREATESTRUCT create);
  afx_msg void OnDestroy();
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnRButtonDown(UINT flags, CPoint point);
  afx_msg void OnNcLButtonDown(UINT hitTest, CPoint point);
  afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg BOOL OnClick(NMHDR* header, LRESULT* result);
  afx_msg BOOL OnColumnClick(NMHDR* header, LRESULT* result);
  afx_msg void OnCustomDraw(NMHDR* header, LRESULT* result);
  afx_msg BOOL OnToolTipText(UINT id, NMHDR* header, LRESULT* result);
  afx_msg LRESULT OnComboComplete(WPARAM, LPARAM);
  afx_msg LRESULT OnComboEscape(WPARAM, LPARAM);
  afx_msg LRESULT OnEditCommit(WPARAM, LPARAM);
  afx_msg LRESULT OnEditEscape(WPARAM, LPARAM);
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  DECLARE_MESSAGE_MAP()

  // Cell drawing.
  void GetDrawColors(int row, int column, COLORREF& text, COLORREF& background);
  void DrawProgress(int row, int column, CDC* pDC, COLORREF text, COLORREF background, CRect rect,
                    MultiListCell* cells);
  void DrawCheckbox(int row, int column, CDC* pDC, COLORREF text, COLORREF background, CRect rect,
                    MultiListCell* cells);
  int DrawImage(int row, int column, CDC* pDC, COLORREF text, COLORREF background, CRect rect, MultiListCell* cells);
  void DrawText(int row, int column, CDC* pDC, COLORREF text, COLORREF background, CRect rect, MultiListCell* cells);

 private:
  struct Row {
    int nCount;
    std::unique_ptr<MultiListCell[]> cells;
  };
  Row* RowOf(int row) const;
  MultiListCell* CellsOf(int row) const;
  MultiListCell* CellOf(int row, int column) const;
  // Applies `edit` to one cell and redraws it; FALSE when the cell does not exist.
  template <class Edit>
  BOOL EditCell(int row, int column, Edit edit) {
    MultiListCell* cell = CellOf(row, column);
    if (!cell) return FALSE;
    edit(*cell);
    UpdateSubItem(row, column);
    return TRUE;
  }
  BOOL IsValidRow(int row) const { return row >= 0 && row < GetItemCount(); }
  BOOL IsValidColumn(int column) const { return column >= 0 && column < GetColumns(); }
  void SubclassHeader();
  void GetColors();
  void FreeRows();
  void SendToParent(UINT message, WPARAM wParam, LPARAM lParam);
  void UpdateHeaderCheck(int column);
  int ColumnAt(int row, CPoint point);
  void StartCombo(int row, int column);
  void StartEdit(int row, int column);
  void CloseCombo();
  void RetireEdit();
  void DeleteRetiredEdit();
  void SelectRow(int row);
  int FindEnabledRow(int from, bool upward) const;
  void DrawCell(NMLVCUSTOMDRAW* draw);

  CXHeaderCtrl m_HeaderCtrl;
  BOOL m_bHeaderIsSubclassed = FALSE;
  BOOL m_bUseEllipsis = TRUE;
  BOOL m_bListModified = FALSE;
  int m_nPadding = 5;
  CString m_strInitialString;
  CXEdit* m_pEdit = nullptr;
  int m_nEditItem = -1;
  int m_nEditSubItem = -1;
  CXCombo* m_pCombo = nullptr;
  int m_nComboItem = -1;
  int m_nComboSubItem = -1;
  CRect m_rectComboList;
  CXEdit* m_pRetiredEdit = nullptr;
  COLORREF m_cr3DFace = 0, m_cr3DHighLight = 0, m_cr3DShadow = 0, m_crActiveCaption = 0, m_crBtnFace = 0,
           m_crBtnShadow = 0, m_crBtnText = 0, m_crGrayText = 0, m_crHighLight = 0, m_crHighLightText = 0,
           m_crInactiveCaption = 0, m_crInactiveCaptionText = 0, m_crWindow = 0, m_crWindowText = 0;
};
