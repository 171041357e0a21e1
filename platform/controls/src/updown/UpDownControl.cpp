/*
 * Steps a bounded integer position by mouse, timer or arrow key and can mirror it in a buddy
 * window's text. Handle dispatches the messages; a mouse press runs through ButtonDown and Repeat,
 * a key through StepFromKey, and both end in Step, which reads the value, lets the parent veto or
 * alter the change, stores it and reports it in a scroll message. The limits may come in either
 * order, so range checks use Low and High, while their order decides which way up counts. With
 * UDS_ARROWKEYS the buddy is subclassed, and window properties on it hold the link back.
 */
#include "UpDownControl.h"

#include <algorithm>
#include <cwchar>
#include <string>

#include "qc/ControlClass.h"
#include "qc/ControlNotify.h"

namespace qc {
namespace {

const ControlClass kUpDownControlRegistration{UPDOWN_CLASSW, StatefulProc<UpDownControl>, CS_HREDRAW | CS_VREDRAW};

constexpr UINT_PTR kRepeatTimer = 1;
constexpr UINT kFirstRepeatDelay = 500;
constexpr UINT kRepeatDelay = 100;
constexpr wchar_t kBuddyControl[] = L"QcUpDownControl";
constexpr wchar_t kBuddyProc[] = L"QcUpDownBuddyProc";

// Inserts commas from the right, so 1234567 becomes 1234,567 and then 1,234,567. The value is
// widened before negation because the lowest int has no positive counterpart.
std::wstring WithThousands(int value) {
  std::wstring digits = std::to_wstring(value < 0 ? -static_cast<long long>(value) : value);
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<size_t>(at), L",");
  return value < 0 ? L"-" + digits : digits;
}

// Drops commas and spaces first, so text written by WithThousands reads back: "1,234" gives 1234.
// In base 16 wcstol also accepts the 0x prefix that WriteBuddy puts in front.
bool ParseNumber(const std::wstring& text, int base, int* value) {
  std::wstring cleaned;
  for (wchar_t c : text) {
    if (c != L',' && c != L' ') cleaned.push_back(c);
  }
  if (cleaned.empty()) return false;
  wchar_t* end = nullptr;
  const long parsed = std::wcstol(cleaned.c_str(), &end, base);
  // A leftover character means the text was not wholly a number, so "12ab" fails in base 10 and
  // *value stays untouched.
  if (!end || *end != L'\0') return false;
  *value = static_cast<int>(parsed);
  return true;
}

// Runs in place of the buddy's own window procedure, takes the up and down keys for the control
// and forwards the rest. The previous procedure is fetched first because WM_NCDESTROY removes the
// property but must still be passed on.
LRESULT CALLBACK BuddyProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const auto previous = reinterpret_cast<WNDPROC>(GetPropW(hwnd, kBuddyProc));
  const HWND control = static_cast<HWND>(GetPropW(hwnd, kBuddyControl));
  if (message == WM_KEYDOWN && (wParam == VK_UP || wParam == VK_DOWN) && IsWindow(control)) {
    if (auto* state = StateOf<UpDownControl>(control)) {
      state->StepFromKey(wParam == VK_UP);
      return 0;
    }
  }
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
    RemovePropW(hwnd, kBuddyProc);
    RemovePropW(hwnd, kBuddyControl);
  }
  return CallWindowProcW(previous, hwnd, message, wParam, lParam);
}

void HookBuddyKeys(HWND buddy, HWND control) {
  // An existing property means BuddyProc is already in the chain. Saving the current procedure
  // again could store BuddyProc as its own predecessor and recurse without end, so only the target
  // control changes.
  if (GetPropW(buddy, kBuddyProc)) {
    SetPropW(buddy, kBuddyControl, control);
    return;
  }
  SetPropW(buddy, kBuddyControl, control);
  // Both properties must be in place before the procedure is swapped, since BuddyProc depends on
  // them from its first message.
  SetPropW(buddy, kBuddyProc, reinterpret_cast<HANDLE>(GetWindowLongPtrW(buddy, GWLP_WNDPROC)));
  SetWindowLongPtrW(buddy, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&BuddyProc));
}

void UnhookBuddyKeys(HWND buddy, HWND control) {
  // A buddy that has since been linked to another control is left alone.
  if (!IsWindow(buddy) || GetPropW(buddy, kBuddyControl) != control) return;
  const auto previous = reinterpret_cast<LONG_PTR>(GetPropW(buddy, kBuddyProc));
  // The old procedure is put back only while BuddyProc is outermost; otherwise a later subclass
  // would be cut off. In that case kBuddyProc stays, so BuddyProc can go on forwarding, and
  // without kBuddyControl it no longer takes keys.
  if (GetWindowLongPtrW(buddy, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&BuddyProc)) {
    SetWindowLongPtrW(buddy, GWLP_WNDPROC, previous);
    RemovePropW(buddy, kBuddyProc);
  }
  RemovePropW(buddy, kBuddyControl);
}

}  // namespace

UpDownControl::UpDownControl(HWND hwnd, const CREATESTRUCTW*) : hwnd_(hwnd) {}

DWORD UpDownControl::Style() const { return static_cast<DWORD>(GetWindowLongW(hwnd_, GWL_STYLE)); }

bool UpDownControl::IsHorizontal() const { return (Style() & UDS_HORZ) != 0; }

int UpDownControl::Low() const { return std::min(lower_, upper_); }

int UpDownControl::High() const { return std::max(lower_, upper_); }

// Releases the old buddy before linking the new one and returns the old handle. A handle that is
// not a window leaves the control with no buddy.
LRESULT UpDownControl::SetBuddy(HWND buddy) {
  const HWND previous = buddy_;
  if (previous && (Style() & UDS_ARROWKEYS)) UnhookBuddyKeys(previous, hwnd_);
  buddy_ = IsWindow(buddy) ? buddy : nullptr;
  if (buddy_ && (Style() & UDS_ARROWKEYS)) HookBuddyKeys(buddy_, hwnd_);
  AlignToBuddy();
  return reinterpret_cast<LRESULT>(previous);
}

// Sits against the buddy's right or left edge, taking that much of the
// buddy's width and all of its height.
void UpDownControl::AlignToBuddy() {
  const DWORD style = Style();
  if (!buddy_ || !(style & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT))) return;
  RECT buddy{};
  GetWindowRect(buddy_, &buddy);
  // Screen coordinates become those of the parent, which SetWindowPos expects for a child; the
  // RECT is passed as two points.
  MapWindowPoints(nullptr, GetParent(hwnd_), reinterpret_cast<POINT*>(&buddy), 2);
  RECT own{};
  GetWindowRect(hwnd_, &own);
  int width = own.right - own.left;
  if (width <= 0) width = GetSystemMetrics(SM_CXVSCROLL);
  const int height = buddy.bottom - buddy.top;
  if (style & UDS_ALIGNRIGHT) {
    // With a buddy from 10 to 110 and a width of 16, the control goes to 94 and the buddy shrinks
    // to 10 to 94.
    buddy.right -= width;
    SetWindowPos(hwnd_, nullptr, buddy.right, buddy.top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
  } else {
    SetWindowPos(hwnd_, nullptr, buddy.left, buddy.top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    buddy.left += width;
  }
  SetWindowPos(buddy_, nullptr, buddy.left, buddy.top, buddy.right - buddy.left, height,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

void UpDownControl::SetPos(int pos) {
  pos_ = std::clamp(pos, Low(), High());
  WriteBuddy();
}

// With a numeric buddy the buddy's text is the position; text that is no
// number leaves the last position and reports an error.
int UpDownControl::ReadPos(bool* error) {
  *error = false;
  if (!buddy_ || !(Style() & UDS_SETBUDDYINT)) return pos_;
  // The extra character leaves room for the terminator; the resize then cuts the string to what
  // was really copied.
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(buddy_)) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(buddy_, text.data(), static_cast<int>(text.size()))));
  int value = 0;
  // A number outside the range is refused like unreadable text: 150 in a range of 0 to 100 sets
  // the error and keeps pos_.
  if (!ParseNumber(text, base_, &value) || value < Low() || value > High()) {
    *error = true;
    return pos_;
  }
  pos_ = value;
  return pos_;
}

void UpDownControl::WriteBuddy() {
  if (!buddy_ || !(Style() & UDS_SETBUDDYINT)) return;
  std::wstring text;
  if (base_ == 16) {
    wchar_t hex[16];
    // At least four digits, so 255 shows as 0x00FF. Eight digits, the prefix and the terminator
    // take 11 of the 16 places.
    std::swprintf(hex, 16, L"0x%04X", static_cast<unsigned>(pos_));
    text = hex;
  } else {
    text = (Style() & UDS_NOTHOUSANDS) ? std::to_wstring(pos_) : WithThousands(pos_);
  }
  SetWindowTextW(buddy_, text.c_str());
}

void UpDownControl::Step(bool up, int increment) {
  bool error = false;
  const int current = ReadPos(&error);
  // With the initial limits, lower 100 and upper 0, the direction is -1, so an up step reduces the
  // position.
  const int direction = upper_ >= lower_ ? 1 : -1;
  NMUPDOWN change{};
  change.iPos = current;
  change.iDelta = (up ? increment : -increment) * direction;
  // A nonzero answer cancels the step. The parent may also rewrite iDelta, which is why the sum is
  // formed only afterwards, and in 64 bits so that it cannot overflow.
  if (NotifyParent(hwnd_, &change.hdr, UDN_DELTAPOS)) return;
  long long next = static_cast<long long>(current) + change.iDelta;
  if (next > High() || next < Low()) {
    if (!(Style() & UDS_WRAP)) {
      next = std::clamp<long long>(next, Low(), High());
    } else {
      // In a range of 0 to 100, 98 plus 5 gives 103, which wraps to 0 and not to 3; without
      // UDS_WRAP it stops at 100.
      next = next > High() ? Low() : High();
    }
  }
  SetPos(static_cast<int>(next));
  const UINT message = IsHorizontal() ? WM_HSCROLL : WM_VSCROLL;
  // The message carries only the low 16 bits, so position 70000 arrives as 4464; UDM_GETPOS32
  // gives the full value.
  SendMessageW(GetParent(hwnd_), message, MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(pos_)),
               reinterpret_cast<LPARAM>(hwnd_));
}

void UpDownControl::StepFromKey(bool up) {
  // A key has no hold time, so it uses the first acceleration entry, or 1 when the table is empty.
  Step(up, accels_.empty() ? 1 : static_cast<int>(accels_.front().nInc));
  const UINT message = IsHorizontal() ? WM_HSCROLL : WM_VSCROLL;
  SendMessageW(GetParent(hwnd_), message, MAKEWPARAM(SB_ENDSCROLL, static_cast<WORD>(pos_)),
               reinterpret_cast<LPARAM>(hwnd_));
}

// The increment of the last acceleration whose start time has passed.
int UpDownControl::CurrentIncrement() const {
  const ULONGLONG seconds = (GetTickCount64() - heldSince_) / 1000;
  int increment = 1;
  // The last match wins, so entries must be sorted by nSec. With the initial table, three seconds
  // held gives 5 and six seconds gives 20.
  for (const UDACCEL& accel : accels_) {
    if (seconds >= accel.nSec) increment = static_cast<int>(accel.nInc);
  }
  return increment;
}

bool UpDownControl::UpperHalf(LPARAM lParam) const {
  RECT client{};
  GetClientRect(hwnd_, &client);
  // The right half counts as up in a horizontal control, matching the halves Paint draws.
  if (IsHorizontal()) return GET_X_LPARAM(lParam) >= client.right / 2;
  return GET_Y_LPARAM(lParam) < client.bottom / 2;
}

void UpDownControl::ButtonDown(LPARAM lParam) {
  if (held_) return;
  held_ = true;
  heldUp_ = UpperHalf(lParam);
  heldSince_ = GetTickCount64();
  SetCapture(hwnd_);
  InvalidateRect(hwnd_, nullptr, FALSE);
  Step(heldUp_, CurrentIncrement());
  // The first step happens at once, the second after 500 ms, and Repeat then shortens the interval
  // to 100 ms.
  SetTimer(hwnd_, kRepeatTimer, kFirstRepeatDelay, nullptr);
}

void UpDownControl::Repeat() {
  if (!held_) return;
  // Setting the same timer id replaces its interval. It comes before Step so that, if the parent's
  // reaction ends the hold, the KillTimer in ButtonUp has the last word.
  SetTimer(hwnd_, kRepeatTimer, kRepeatDelay, nullptr);
  Step(heldUp_, CurrentIncrement());
}

void UpDownControl::ButtonUp() {
  if (!held_) return;
  // Cleared before the capture is released, because ReleaseCapture sends WM_CAPTURECHANGED, whose
  // handler would otherwise enter ButtonUp again and report the end twice.
  held_ = false;
  KillTimer(hwnd_, kRepeatTimer);
  if (GetCapture() == hwnd_) ReleaseCapture();
  InvalidateRect(hwnd_, nullptr, FALSE);
  const UINT message = IsHorizontal() ? WM_HSCROLL : WM_VSCROLL;
  SendMessageW(GetParent(hwnd_), message, MAKEWPARAM(SB_ENDSCROLL, static_cast<WORD>(pos_)),
               reinterpret_cast<LPARAM>(hwnd_));
}

void UpDownControl::Paint() {
  PAINTSTRUCT paint;
  const HDC dc = BeginPaint(hwnd_, &paint);
  RECT client{};
  GetClientRect(hwnd_, &client);
  RECT up = client, down = client;
  const bool horizontal = IsHorizontal();
  if (horizontal) {
    down.right = up.left = client.right / 2;
  } else {
    up.bottom = down.top = client.bottom / 2;
  }
  const UINT inactive = IsWindowEnabled(hwnd_) ? 0u : DFCS_INACTIVE;
  const UINT upPushed = held_ && heldUp_ ? DFCS_PUSHED : 0u;
  const UINT downPushed = held_ && !heldUp_ ? DFCS_PUSHED : 0u;
  DrawFrameControl(dc, &up, DFC_SCROLL, (horizontal ? DFCS_SCROLLRIGHT : DFCS_SCROLLUP) | inactive | upPushed);
  DrawFrameControl(dc, &down, DFC_SCROLL,
                   (horizontal ? DFCS_SCROLLLEFT : DFCS_SCROLLDOWN) | inactive | downPushed);
  EndPaint(hwnd_, &paint);
}

LRESULT UpDownControl::Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      if (Style() & UDS_AUTOBUDDY) SetBuddy(GetWindow(hwnd, GW_HWNDPREV));
      return 0;
    case UDM_SETRANGE:
      // The low word is the upper limit and the high word the lower. The casts to short keep the
      // sign, so 0xFFFB means -5.
      upper_ = static_cast<short>(LOWORD(lParam));
      lower_ = static_cast<short>(HIWORD(lParam));
      pos_ = std::clamp(pos_, Low(), High());
      return 0;
    case UDM_GETRANGE: return MAKELONG(static_cast<WORD>(upper_), static_cast<WORD>(lower_));
    case UDM_SETRANGE32:
      lower_ = static_cast<int>(wParam);
      upper_ = static_cast<int>(lParam);
      pos_ = std::clamp(pos_, Low(), High());
      return 0;
    case UDM_GETRANGE32:
      if (wParam) *reinterpret_cast<int*>(wParam) = lower_;
      if (lParam) *reinterpret_cast<int*>(lParam) = upper_;
      return 0;
    case UDM_SETPOS: {
      bool error = false;
      const int previous = ReadPos(&error);
      SetPos(static_cast<short>(LOWORD(lParam)));
      return previous;
    }
    case UDM_SETPOS32: {
      bool error = false;
      const int previous = ReadPos(&error);
      SetPos(static_cast<int>(lParam));
      return previous;
    }
    case UDM_GETPOS: {
      bool error = false;
      const int pos = ReadPos(&error);
      // The high word carries the error flag, the low word the position.
      return MAKELONG(static_cast<WORD>(pos), error ? 1 : 0);
    }
    case UDM_GETPOS32: {
      bool error = false;
      const int pos = ReadPos(&error);
      if (lParam) *reinterpret_cast<BOOL*>(lParam) = error ? TRUE : FALSE;
      return pos;
    }
    case UDM_SETBUDDY: return SetBuddy(reinterpret_cast<HWND>(wParam));
    case UDM_GETBUDDY: return reinterpret_cast<LRESULT>(buddy_);
    case UDM_SETACCEL: {
      const auto* table = reinterpret_cast<const UDACCEL*>(lParam);
      if (!table || wParam == 0) return FALSE;
      accels_.assign(table, table + wParam);
      return TRUE;
    }
    case UDM_GETACCEL: {
      auto* table = reinterpret_cast<UDACCEL*>(lParam);
      const size_t count = std::min<size_t>(wParam, accels_.size());
      if (table) std::copy(accels_.begin(), accels_.begin() + static_cast<std::ptrdiff_t>(count), table);
      // Answers the full table size even if fewer entries were copied, so a caller can ask with a
      // null table first.
      return static_cast<LRESULT>(accels_.size());
    }
    case UDM_SETBASE: {
      // Zero signals refusal and cannot be mistaken for a previous base, which is 10 or 16.
      if (wParam != 10 && wParam != 16) return 0;
      const int previous = base_;
      base_ = static_cast<int>(wParam);
      WriteBuddy();
      return previous;
    }
    case UDM_GETBASE: return base_;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (IsWindowEnabled(hwnd)) ButtonDown(lParam);
      return 0;
    case WM_LBUTTONUP: ButtonUp(); return 0;
    case WM_CAPTURECHANGED:
      // Losing the capture to another window ends the hold, since the button release would no
      // longer arrive here.
      if (held_ && reinterpret_cast<HWND>(lParam) != hwnd) ButtonUp();
      return 0;
    case WM_TIMER:
      if (wParam == kRepeatTimer) Repeat();
      return 0;
    case WM_KEYDOWN:
      if ((Style() & UDS_ARROWKEYS) && (wParam == VK_UP || wParam == VK_DOWN)) StepFromKey(wParam == VK_UP);
      return 0;
    case WM_GETDLGCODE: return (Style() & UDS_ARROWKEYS) ? DLGC_WANTARROWS : 0;
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, TRUE); return 0;
    case WM_DESTROY:
      if (buddy_ && (Style() & UDS_ARROWKEYS)) UnhookBuddyKeys(buddy_, hwnd);
      return 0;
    // Paint fills both halves of the client area, so erasing first would only add flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: Paint(); return 0;
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

}  // namespace qc
