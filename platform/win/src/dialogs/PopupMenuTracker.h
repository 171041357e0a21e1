// A pop-up menu shown at a point, its sub-menus and its modal loop.
#pragma once

#include <windows.h>

#include <memory>
#include <vector>

#include "PopupMenuLevel.h"

namespace qw::dialogs {

class PopupMenuTracker {
 public:
  PopupMenuTracker(HMENU menu, HWND owner, UINT flags);
  ~PopupMenuTracker();
  // The command chosen, 0 when the menu was closed without a choice.
  UINT Track(int x, int y);
  void Cancel();
  void Paint(HWND hwnd);
  // The hover delay of the level shown in `hwnd` ran out.
  void HoverDelayOver(HWND hwnd);

 private:
  bool HandleMouse(const MSG& msg);
  bool HandleKey(const MSG& msg);
  void HandleKeyDown(WPARAM vk);
  void Hover(size_t level, int index);
  void Step(int direction);
  void Enter(size_t level, int index);
  void Choose(size_t level, int index);
  void OpenSubMenu(size_t level, int index, bool selectFirst);
  void CloseFrom(size_t level);
  // The deepest open level that holds the screen point, -1 for none.
  int LevelAt(POINT screen) const;
  void Run();
  POINT Place(int x, int y, SIZE size) const;
  POINT PlaceSubMenu(size_t parent, int index, SIZE size) const;

  HMENU menu_;
  HWND owner_;
  UINT flags_;
  std::vector<std::unique_ptr<PopupMenuLevel>> levels_;
  bool done_ = false;
  UINT chosen_ = 0;
};

// The tracker running on the calling thread, for EndMenu.
PopupMenuTracker* ActiveTracker();

}  // namespace qw::dialogs
