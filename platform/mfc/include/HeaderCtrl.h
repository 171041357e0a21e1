// CHeaderCtrl: the header control, as a window of the class library.
#pragma once

#include <commctrl.h>

#include "Wnd.h"

class CImageList;

class CHeaderCtrl : public CWnd {
  DECLARE_DYNAMIC(CHeaderCtrl)
 public:
  CHeaderCtrl() = default;

  using CWnd::Create;
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT nID);

  int GetItemCount() const;
  BOOL GetItem(int nPos, HDITEM* pHeaderItem) const;
  BOOL SetItem(int nPos, HDITEM* pHeaderItem);
  int InsertItem(int nPos, HDITEM* phdi);
  BOOL DeleteItem(int nPos);
  BOOL GetItemRect(int nIndex, LPRECT lpRect) const;
  int OrderToIndex(int nOrder) const;
  // iCount -1 takes the number of items.
  BOOL GetOrderArray(LPINT piArray, int iCount = -1) const;
  BOOL SetOrderArray(int iCount, LPINT piArray);
  // The image list set before, when it was set through this object.
  CImageList* SetImageList(CImageList* pImageList);
  int HitTest(LPHDHITTESTINFO pHeaderHitTestInfo);
  BOOL Layout(HDLAYOUT* pHeaderLayout);

  // Draws an item with the HDF_OWNERDRAW format; the header's parent reflects
  // WM_DRAWITEM here.
  virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);

 protected:
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};
