// CAdvComboBox: the advanced combo box of window class "SuperComboBox": a
// drop-down list combo that paints itself and shows its entries in its own
// drop-down window (CDropWnd). Escape calls the cancel hook; Enter, and a
// choice made in the drop-down, call the completion hook.
#pragma once

#include <afxwin.h>

#include <vector>

class CDropWnd;

class CAdvComboBox : public CWnd {
  DECLARE_DYNAMIC(CAdvComboBox)
 public:
  CAdvComboBox();
  ~CAdvComboBox() override;

  static LPCTSTR WindowClassName() { return L"SuperComboBox"; }
  static BOOL RegisterWindowClass();
  using CWnd::Create;
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

  int AddString(LPCTSTR text);
  int GetCount() const { return static_cast<int>(m_entries.size()); }
  int GetLBText(int index, CString& text) const;
  CString GetLBText(int index) const;
  // The first entry after `startAfter` (-1: from the start) equal to `text`, case-sensitive.
  int FindStringExact(int startAfter, LPCTSTR text) const;
  void ResetContent();
  // The entry equal to the current text; -1 when none.
  int GetCurSel() const;
  int SetCurSel(int index);
  CString GetCurText() const { return m_strText; }
  int GetVisibleItems() const { return m_nVisibleItems; }
  void SetVisibleItems(int count);

  void ShowDropDown(BOOL show = TRUE);
  BOOL GetDroppedState() const;
  CDropWnd* GetDropWnd() const { return m_pDropWnd; }
  // True for the drop-down window and its children.
  BOOL IsDropWindow(HWND hwnd) const;
  // Chosen with the mouse in the drop-down: takes the entry and completes.
  void SelectFromDrop(int index);
  HFONT GetComboFont() const;

 protected:
  // Escape.
  virtual void OnComboCancel() {}
  // Enter, or an entry chosen in the drop-down.
  virtual void OnComboComplete() {}

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override;
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
  afx_msg UINT OnGetDlgCode();
  afx_msg void OnKillFocus(CWnd* newWnd);
  afx_msg void OnSetFocus(CWnd* oldWnd);
  DECLARE_MESSAGE_MAP()

 private:
  void MoveSelection(int delta);

  std::vector<CString> m_entries;
  CString m_strText;
  int m_nVisibleItems = 10;
  HFONT m_hFont = nullptr;
  CDropWnd* m_pDropWnd = nullptr;
};
