// CDropScrollBar: the vertical scroll bar of CDropWnd, kept on the entry
// list's first shown row.
#pragma once

#include <afxwin.h>

class CDropScrollBar : public CScrollBar {
  DECLARE_DYNAMIC(CDropScrollBar)
 public:
  BOOL Create(CWnd* parent);
  // Range 0..count-1, a page of `page` rows, the thumb at `top`.
  void Sync(int top, int count, int page);
  // The new first row for a scroll code, clamped to the range.
  int Target(UINT code, UINT thumb) const;
};
