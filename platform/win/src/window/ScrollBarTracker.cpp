#include "ScrollBarTracker.h"

#include "ScrollBarFrame.h"

namespace qw::window {
namespace {

constexpr UINT kFirstRepeatDelay = 200;
constexpr UINT kRepeatDelay = 50;

bool IsButtonUp(UINT message) { return message == WM_LBUTTONUP || message == WM_NCLBUTTONUP; }
bool IsMouseMove(UINT message) { return message == WM_MOUSEMOVE || message == WM_NCMOUSEMOVE; }

int Along(const ScrollBarLayout& layout, POINT pt) {
  return layout.vertical ? pt.y - layout.bar.top : pt.x - layout.bar.left;
}

int RequestOf(ScrollPart part) {
  switch (part) {
    case ScrollPart::LineUp: return SB_LINEUP;
    case ScrollPart::LineDown: return SB_LINEDOWN;
    case ScrollPart::PageUp: return SB_PAGEUP;
    default: return SB_PAGEDOWN;
  }
}

bool ArrowDisabled(const ScrollBarData& data, ScrollPart part) {
  if (part == ScrollPart::LineUp) return (data.disabledArrows & ESB_DISABLE_LTUP) != 0;
  if (part == ScrollPart::LineDown) return (data.disabledArrows & ESB_DISABLE_RTDN) != 0;
  return false;
}

void SetPressed(HWND hwnd, int bar, ScrollPart part) {
  ScrollBarData data = ScrollBarOf(hwnd, bar);
  if (data.pressed == part) return;
  data.pressed = part;
  StoreScrollBar(hwnd, bar, data);
  RedrawScrollBar(hwnd, bar);
}

class Tracker {
 public:
  Tracker(HWND hwnd, int bar, ScrollPart part) : hwnd_(hwnd), bar_(bar), part_(part) {}

  void BeginThumb(const ScrollBarLayout& layout, POINT pt) {
    grab_ = Along(layout, pt) - layout.arrow - layout.thumbOffset;
    ScrollBarData data = ScrollBarOf(hwnd_, bar_);
    data.tracking = true;
    data.trackPos = data.pos;
    data.pressed = ScrollPart::Thumb;
    StoreScrollBar(hwnd_, bar_, data);
    RedrawScrollBar(hwnd_, bar_);
  }

  void BeginRepeat() {
    SetPressed(hwnd_, bar_, part_);
    SendScrollRequest(hwnd_, bar_, RequestOf(part_), 0);
    timer_ = SetTimer(nullptr, 0, kFirstRepeatDelay, nullptr);
  }

  void Run() {
    SetCapture(hwnd_);
    MSG msg{};
    while (GetCapture() == hwnd_ && IsWindow(hwnd_)) {
      if (!GetMessageW(&msg, nullptr, 0, 0)) {
        PostQuitMessage(static_cast<int>(msg.wParam));
        break;
      }
      if (IsMouseMove(msg.message)) {
        Follow(msg.pt);
      } else if (IsButtonUp(msg.message)) {
        Follow(msg.pt);
        break;
      } else if (msg.message == WM_TIMER && !msg.hwnd && msg.wParam == timer_) {
        Repeat();
      } else {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
    }
    Finish();
  }

 private:
  void Follow(POINT pt) {
    if (part_ != ScrollPart::Thumb) {
      UpdateHeld(pt);
      return;
    }
    ScrollBarLayout layout;
    ScrollBarData data;
    if (!CurrentScrollBarLayout(hwnd_, bar_, &layout, &data) || !layout.thumbLength) return;
    const int position = PositionAtThumbOffset(layout, data, Along(layout, pt) - layout.arrow - grab_);
    if (position == data.trackPos) return;
    data.trackPos = position;
    StoreScrollBar(hwnd_, bar_, data);
    RedrawScrollBar(hwnd_, bar_);
    SendScrollRequest(hwnd_, bar_, SB_THUMBTRACK, position);
  }

  // The held part shows pushed only while the mouse stays on it.
  bool UpdateHeld(POINT pt) {
    ScrollBarLayout layout;
    ScrollBarData data;
    if (!CurrentScrollBarLayout(hwnd_, bar_, &layout, &data)) return false;
    const bool inside = PartAt(layout, pt) == part_;
    SetPressed(hwnd_, bar_, inside ? part_ : ScrollPart::None);
    return inside;
  }

  void Repeat() {
    KillTimer(nullptr, timer_);
    timer_ = SetTimer(nullptr, 0, kRepeatDelay, nullptr);
    POINT pt{};
    GetCursorPos(&pt);
    if (UpdateHeld(pt)) SendScrollRequest(hwnd_, bar_, RequestOf(part_), 0);
  }

  void Finish() {
    if (timer_) KillTimer(nullptr, timer_);
    if (GetCapture() == hwnd_) ReleaseCapture();
    if (!IsWindow(hwnd_)) return;
    ScrollBarData data = ScrollBarOf(hwnd_, bar_);
    const bool wasTracking = data.tracking;
    data.tracking = false;
    data.pressed = ScrollPart::None;
    StoreScrollBar(hwnd_, bar_, data);
    if (wasTracking) SendScrollRequest(hwnd_, bar_, SB_THUMBPOSITION, data.trackPos);
    data = ScrollBarOf(hwnd_, bar_);
    data.trackPos = data.pos;
    StoreScrollBar(hwnd_, bar_, data);
    SendScrollRequest(hwnd_, bar_, SB_ENDSCROLL, 0);
    RedrawScrollBar(hwnd_, bar_);
  }

  HWND hwnd_;
  int bar_;
  ScrollPart part_;
  int grab_ = 0;
  UINT_PTR timer_ = 0;
};

}  // namespace

void TrackScrollBar(HWND hwnd, int bar, POINT screen) {
  ScrollBarLayout layout;
  ScrollBarData data;
  if (!CurrentScrollBarLayout(hwnd, bar, &layout, &data) || !layout.thumbLength) return;
  const ScrollPart part = PartAt(layout, screen);
  if (part == ScrollPart::None || ArrowDisabled(data, part)) return;
  Tracker tracker(hwnd, bar, part);
  if (part == ScrollPart::Thumb) {
    tracker.BeginThumb(layout, screen);
  } else {
    tracker.BeginRepeat();
  }
  tracker.Run();
}

}  // namespace qw::window
