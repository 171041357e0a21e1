// The tooltip control ("tooltips_class32"): a top-level pop-up that shows
// the text of the tool under the mouse after the initial delay, hides it
// after the auto-pop delay, on a click or when the mouse leaves the tool.
#pragma once

#include <commctrl.h>

#include <string>
#include <vector>

namespace qc {

class Tooltip {
 public:
  Tooltip(HWND hwnd, const CREATESTRUCTW* create);
  Tooltip(const Tooltip&) = delete;
  Tooltip& operator=(const Tooltip&) = delete;

  LRESULT Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

 private:
  struct Tool {
    UINT flags = 0;
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    RECT rect{};
    HINSTANCE hinst = nullptr;
    std::wstring text;
    bool callback = false;
    LPARAM lParam = 0;
  };

  LRESULT HandleToolMessage(UINT message, WPARAM wParam, LPARAM lParam, bool* handled);

  // Tools.
  BOOL AddTool(const TTTOOLINFOW* info);
  void DelTool(const TTTOOLINFOW* info);
  Tool* FindTool(const TTTOOLINFOW* info);
  int IndexOf(const Tool* tool) const;
  void CopyOut(const Tool& tool, TTTOOLINFOW* info) const;
  void TakeText(Tool* tool, const TTTOOLINFOW* info);
  std::wstring ToolText(Tool* tool);
  bool ToolContains(const Tool& tool, HWND window, POINT screen) const;
  Tool* ToolAt(HWND window, POINT screen);
  BOOL HitTest(TTHITTESTINFOW* info);

  // Showing and hiding.
  void Relay(const MSG* message);
  void Show(Tool* tool, bool tracking);
  void Hide();
  void Place(const Tool& tool, SIZE size, bool tracking);
  SIZE BubbleSize(const std::wstring& text);
  bool OwnerActive(const Tool& tool) const;
  void OnTimer(UINT_PTR id);
  void SetDelay(WPARAM kind, int delay);
  LRESULT Notify(const Tool& tool, NMHDR* header, UINT code);
  void Paint(HDC dc);
  HFONT Font() const;
  UINT TextFormat() const;

  HWND hwnd_;
  std::vector<Tool> tools_;
  int current_ = -1;  // the tool under the mouse
  int shown_ = -1;    // the tool whose tip shows
  bool tracking_ = false;
  bool active_ = true;
  bool clicked_ = false;  // a click hides the tip until the mouse leaves the tool
  POINT trackPosition_{};
  std::wstring shownText_;
  std::wstring title_;
  int initialDelay_ = 0;
  int autopopDelay_ = 0;
  int reshowDelay_ = 0;
  int maxWidth_ = -1;
  RECT margin_{};
  COLORREF background_;
  COLORREF text_;
  HFONT font_ = nullptr;
};

}  // namespace qc
