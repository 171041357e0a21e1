// CAutoCompleteComboBox: a drop-down combo whose list shows only the items
// whose text contains the typed text (letters A to Z without regard to case),
// the matched part drawn in a second colour. The items are kept by the combo
// itself; its list window, taken over by ListBox, answers the list messages
// of the standard combo processing from the filtered rows.
#pragma once

#include <afxwin.h>

#include <cstdint>
#include <memory>
#include <vector>

class CAutoCompleteComboBox : public CComboBox {
  DECLARE_DYNAMIC(CAutoCompleteComboBox)
 public:
  class ListBox : public CWnd {
   public:
    explicit ListBox(CAutoCompleteComboBox* owner) : m_pOwner(owner) {}
    ~ListBox() override;

    void ShowList();
    int RowAt(CPoint point) const;
    int GetHotRow() const { return m_nHot; }
    int GetSelectedRow() const { return m_nSel; }
    int GetShownCount() const { return m_nShown; }
    int GetRowHeight() const { return m_nRowHeight; }
    void SetRowHeight(int height) { m_nRowHeight = height; }

   protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

   private:
    int TopRow() const;
    void Paint(CDC* pDC);
    void DrawEntry(CDC* pDC, int index, const CRect& rect);
    void Repaint();
    void ScrollBy(int rows);
    void ScrollTo(int position);
    void OnKey(UINT key);

    int m_nShown = 0;
    int m_nRowHeight = 20;
    int m_nHot = -1;
    int m_nSel = -1;
    CAutoCompleteComboBox* m_pOwner;
  };

  CAutoCompleteComboBox();
  ~CAutoCompleteComboBox() override;

  // An item whose text is already there is left out.
  void AddItem(LPCTSTR text, intptr_t data);
  void ResetItems();
  // First position of `needle` in `haystack`, folding only A to Z; -1 when absent.
  static int FindNoCase(const CString& haystack, const CString& needle);
  void FilterItems(const CString& text);
  // The rows the list shows, in the items' order.
  int GetShownCount() const { return static_cast<int>(m_shown.size()); }
  const CString& GetShownText(int row) const { return Item(row).text; }
  const CString& GetLastFilter() const { return m_strLastFilter; }
  const CString& GetLongestMatch() const { return m_strLongest; }
  ListBox* GetListWindow() const { return m_pList.get(); }

 protected:
  void PreSubclassWindow() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  afx_msg void OnDestroy();
  afx_msg BOOL OnDropDown();
  afx_msg BOOL OnCloseUp();
  afx_msg BOOL OnEditChange();
  DECLARE_MESSAGE_MAP()

 private:
  struct Entry {
    CString text;
    intptr_t data;
  };
  const Entry& Item(int row) const { return m_items[static_cast<size_t>(m_shown[static_cast<size_t>(row)])]; }
  int CopyShownText(int index, LPWSTR buffer) const;
  // Sorts the items added since the last filter and drops repeated texts.
  void SortItems();

  std::unique_ptr<ListBox> m_pList;
  CString m_strLastFilter = L"\r\n";
  CString m_strLongest;
  // The items sorted by text, and the indexes of those the list shows. A
  // keystroke walks one flat array and copies no text.
  std::vector<Entry> m_items;
  std::vector<int> m_shown;
  size_t m_nSorted = 0;
};
