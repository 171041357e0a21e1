#include "DropScrollBar.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CDropScrollBar, CScrollBar)

BOOL CDropScrollBar::Create(CWnd* parent) {
  return CScrollBar::Create(WS_CHILD | SBS_VERT, CRect(0, 0, 0, 0), parent, 2);
}

void CDropScrollBar::Sync(int top, int count, int page) {
  SCROLLINFO info{};
  info.cbSize = sizeof(SCROLLINFO);
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  info.nMax = std::max(0, count - 1);
  info.nPage = static_cast<UINT>(page);
  info.nPos = top;
  ::SetScrollInfo(m_hWnd, SB_CTL, &info, TRUE);
}

int CDropScrollBar::Target(UINT code, UINT thumb) const {
  SCROLLINFO info{};
  info.cbSize = sizeof(SCROLLINFO);
  info.fMask = SIF_ALL;
  ::GetScrollInfo(m_hWnd, SB_CTL, &info);
  const int page = static_cast<int>(info.nPage);
  int position = info.nPos;
  switch (code) {
    case SB_LINEUP: --position; break;
    case SB_LINEDOWN: ++position; break;
    case SB_PAGEUP: position -= page; break;
    case SB_PAGEDOWN: position += page; break;
    case SB_TOP: position = info.nMin; break;
    case SB_BOTTOM: position = info.nMax; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: position = static_cast<int>(thumb); break;
    default: break;
  }
  return std::clamp(position, info.nMin, std::max(info.nMin, info.nMax - page + 1));
}
