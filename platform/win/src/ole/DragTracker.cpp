/*
 * Runs one drag from start to finish in its own message loop. Run enters whatever lies under the
 * pointer, then alternates between asking the source whether to go on and taking the next message.
 * Moves and timer ticks reach the target through MoveTo and AskAgain, which keep target_,
 * targetWindow_ and effect_ current and then give the source its feedback. The drag ends in Drop
 * or Leave, and the destructor restores capture and cursor.
 */
#include "DragTracker.h"

#include "DragCursors.h"
#include "DropTargetRegistry.h"

namespace qw::ole {
namespace {

constexpr wchar_t kTrackerClass[] = L"QorviDragTracker";
// The target under a pointer at rest is asked again this often, so a target
// that answers only DragOver shows its effect without the pointer moving.
constexpr UINT_PTR kOverTimer = 1;
constexpr UINT kOverPeriodMs = 50;

// The window is never shown; it exists to hold the mouse capture and own the timer. On later drags
// the class is already registered, so the result of RegisterClassExW is not checked.
HWND CreateTrackerWindow() {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = DefWindowProcW;
  windowClass.lpszClassName = kTrackerClass;
  RegisterClassExW(&windowClass);
  return CreateWindowExW(WS_EX_TOOLWINDOW, kTrackerClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr,
                         nullptr);
}

DWORD KeyboardKeys() {
  DWORD keys = 0;
  // GetKeyState sets the high bit of its SHORT while a key is down, which makes the value
  // negative.
  if (GetKeyState(VK_SHIFT) < 0) keys |= MK_SHIFT;
  if (GetKeyState(VK_CONTROL) < 0) keys |= MK_CONTROL;
  if (GetKeyState(VK_MENU) < 0) keys |= MK_ALT;
  return keys;
}

DWORD CurrentKeys() {
  DWORD keys = KeyboardKeys();
  if (GetKeyState(VK_LBUTTON) < 0) keys |= MK_LBUTTON;
  if (GetKeyState(VK_RBUTTON) < 0) keys |= MK_RBUTTON;
  if (GetKeyState(VK_MBUTTON) < 0) keys |= MK_MBUTTON;
  return keys;
}

bool IsMouseMessage(UINT message) { return message >= WM_MOUSEFIRST && message <= WM_MOUSELAST; }
bool IsKeyMessage(UINT message) { return message >= WM_KEYFIRST && message <= WM_KEYLAST; }

POINTL ToPointl(POINT point) { return POINTL{point.x, point.y}; }

}  // namespace

DragTracker::DragTracker(IDataObject* data, IDropSource* source, DWORD allowedEffects)
    : data_(data), source_(source), allowed_(allowedEffects), cursorBefore_(GetCursor()) {
  data_->AddRef();
  source_->AddRef();
  tracker_ = CreateTrackerWindow();
  if (tracker_) {
    SetCapture(tracker_);
    SetTimer(tracker_, kOverTimer, kOverPeriodMs, nullptr);
  }
}

DragTracker::~DragTracker() {
  // Leave comes first, while the data object and source are still held, so a target still entered
  // gets its DragLeave.
  Leave();
  if (tracker_) {
    // Another window may have taken the capture during the drag, and that one must keep it.
    if (GetCapture() == tracker_) ReleaseCapture();
    DestroyWindow(tracker_);
  }
  SetCursor(cursorBefore_);
  source_->Release();
  data_->Release();
}

HRESULT DragTracker::Run(DWORD* effect) {
  *effect = DROPEFFECT_NONE;
  keys_ = CurrentKeys();
  GetCursorPos(&point_);
  // Enters the target already under the pointer, so effect_ is right even if the source asks for a
  // drop before any message arrives.
  MoveTo(point_);
  for (;;) {
    const HRESULT state = source_->QueryContinueDrag(escape_, keys_);
    if (state == DRAGDROP_S_DROP) return Drop(effect);
    if (state != S_OK) {
      Leave();
      return state;
    }
    if (!NextInput()) {
      Leave();
      return DRAGDROP_S_CANCEL;
    }
  }
}

bool DragTracker::NextInput() {
  MSG msg{};
  const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
  if (got <= 0) {
    // GetMessageW has taken WM_QUIT off the queue, so it is posted again for the caller's own
    // message loop to end on.
    PostQuitMessage(static_cast<int>(msg.wParam));
    return false;
  }
  if (IsMouseMessage(msg.message)) {
    // The mask drops the high word, where a wheel message carries its delta. Alt is not among the
    // wParam flags, so it is read from the keyboard.
    keys_ = (static_cast<DWORD>(msg.wParam) & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON | MK_SHIFT | MK_CONTROL)) |
            (KeyboardKeys() & MK_ALT);
    if (msg.message == WM_MOUSEMOVE) MoveTo(msg.pt);
    return true;
  }
  if (msg.message == WM_TIMER && msg.hwnd == tracker_) {
    AskAgain();
    return true;
  }
  if (IsKeyMessage(msg.message)) {
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) escape_ = TRUE;
    // Key messages carry no button state, so the buttons are kept from the last mouse message and
    // only the modifiers are read anew.
    keys_ = (keys_ & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) | KeyboardKeys();
    return true;
  }
  // Anything else is dispatched as usual, so the thread's windows keep painting. Mouse and key
  // messages are consumed above and do not reach them.
  TranslateMessage(&msg);
  DispatchMessageW(&msg);
  return true;
}

void DragTracker::MoveTo(POINT screen) {
  point_ = screen;
  if (targetWindow_ && !IsWindow(targetWindow_)) Leave();
  HWND owner = nullptr;
  IDropTarget* target = DropTargetRegistry::Instance().FindFor(WindowFromPoint(screen), &owner);
  // FindFor hands over a reference. While the pointer stays within the same registered window the
  // extra one is released; otherwise Enter takes it over.
  if (target && owner == targetWindow_) {
    target->Release();
    AskOver();
  } else {
    Leave();
    if (target) Enter(owner, target, ToPointl(screen));
  }
  Feedback();
}

void DragTracker::AskAgain() {
  if (targetWindow_ && !IsWindow(targetWindow_)) Leave();
  if (!target_) return;
  AskOver();
  Feedback();
}

void DragTracker::AskOver() {
  DWORD effect = allowed_;
  // The answer is cut down to what the source allows: with only copy (1) allowed, a target
  // answering copy and move (3) leaves 1.
  effect_ = SUCCEEDED(target_->DragOver(keys_, ToPointl(point_), &effect)) ? effect & allowed_ : DROPEFFECT_NONE;
  askedOver_ = true;
}

void DragTracker::Enter(HWND hwnd, IDropTarget* target, POINTL point) {
  DWORD effect = allowed_;
  // A target that refuses is released and not remembered, so the next pointer move tries to enter
  // it again.
  if (FAILED(target->DragEnter(data_, keys_, point, &effect))) {
    target->Release();
    return;
  }
  targetWindow_ = hwnd;
  target_ = target;
  effect_ = effect & allowed_;
  askedOver_ = false;
}

// May be called again at no cost: once target_ is null, no second DragLeave or Release is sent.
void DragTracker::Leave() {
  if (target_) {
    target_->DragLeave();
    target_->Release();
  }
  target_ = nullptr;
  targetWindow_ = nullptr;
  effect_ = DROPEFFECT_NONE;
}

void DragTracker::Feedback() {
  if (source_->GiveFeedback(effect_) != DRAGDROP_S_USEDEFAULTCURSORS) return;
  SetCursor(DragEffectCursor(effect_));
}

// Many targets answer only DragOver (none at DragEnter): a button let go
// right after the pointer entered one asks it once more where it stands.
HRESULT DragTracker::Drop(DWORD* effect) {
  if (target_ && !askedOver_ && IsWindow(targetWindow_)) AskOver();
  // The source still sees DRAGDROP_S_DROP when nothing accepts, with the effect left at none from
  // Run.
  if (!target_ || effect_ == DROPEFFECT_NONE || (targetWindow_ && !IsWindow(targetWindow_))) {
    Leave();
    return DRAGDROP_S_DROP;
  }
  DWORD done = allowed_;
  IDropTarget* target = target_;
  // Cleared before the call because Drop ends the visit: the Leave in the destructor must not send
  // a DragLeave after it. The local pointer keeps the reference until the Release below.
  target_ = nullptr;
  targetWindow_ = nullptr;
  if (SUCCEEDED(target->Drop(data_, keys_, ToPointl(point_), &done))) *effect = done & allowed_;
  target->Release();
  return DRAGDROP_S_DROP;
}

}  // namespace qw::ole
