// The SysLink control: text with anchors laid out with word wrap; anchors are
// clicked, tabbed through and reported with NM_CLICK / NM_RETURN.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "syslink/SysLinkMarkup.h"

namespace qc {

class SysLinkState {
 public:
  SysLinkState(HWND hwnd, const CREATESTRUCTW* create);
  SysLinkState(const SysLinkState&) = delete;
  SysLinkState& operator=(const SysLinkState&) = delete;

  LRESULT Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

 private:
  struct Item {
    SysLinkAnchor anchor;
    UINT state = LIS_ENABLED;
  };

  // A word (or part of a line) placed in the client area.
  struct Piece {
    std::wstring text;
    int link;
    RECT rect;
  };

  void Parse(const std::wstring& markup);
  HFONT Font() const;
  HFONT LinkFont(HDC dc) const;
  std::vector<Piece> Layout(int width, int* height) const;
  void Relayout();
  int LinkAt(POINT point) const;
  void FillItem(int index, LITEM* item) const;
  LRESULT GetItem(LITEM* item) const;
  LRESULT SetItem(const LITEM* item);
  LRESULT HitTest(LHITTESTINFO* info) const;
  LRESULT IdealHeight(int width, SIZE* size) const;
  void Report(UINT code, int index);
  int NextLink(int from, bool backward) const;
  void FocusLink(int index);
  LRESULT GetDlgCode(const MSG* message) const;
  void OnPaint();

  HWND hwnd_;
  std::vector<SysLinkSpan> spans_;
  std::vector<Item> items_;
  std::vector<Piece> pieces_;
  HFONT font_ = nullptr;
  int focusedLink_ = -1;
  int pressedLink_ = -1;
  bool focused_ = false;
};

}  // namespace qc
