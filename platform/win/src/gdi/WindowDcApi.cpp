// Window DCs: GetDC, GetWindowDC, ReleaseDC and the DC that BeginPaint hands
// out, drawing into the top-level window's back buffer.
#include <algorithm>
#include <atomic>

#include "BackBufferTable.h"
#include "DeviceContext.h"
#include "RegionObject.h"
#include "qw/BackBuffer.h"
#include "qw/WindowState.h"
#include "win/user.h"

using namespace qw::gdi;

namespace {

std::atomic<qw::BackBufferChangedFn> g_changedHook{nullptr};

RECT Offset(const RECT& rect, int dx, int dy) {
  return RECT{rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy};
}

RECT SizeOf(const RECT& rect) { return RECT{0, 0, rect.right - rect.left, rect.bottom - rect.top}; }

// Back buffers cover the whole top-level window, frame included: pixel (0,0)
// is the window's top-left corner.
std::shared_ptr<BackBuffer> EnsureBuffer(HWND top, const qw::WindowPaintState& topState) {
  const RECT size = SizeOf(topState.windowOnScreen);
  return BackBufferTable::Instance().Ensure(top, size.right, size.bottom);
}

// Only the window's own thread resizes its buffer: a resize from another
// thread would change the surface under a DC that is drawing into it.
std::shared_ptr<BackBuffer> BufferToRead(HWND top, const qw::WindowPaintState& topState) {
  if (GetWindowThreadProcessId(top, nullptr) == GetCurrentThreadId()) return EnsureBuffer(top, topState);
  auto buffer = BackBufferTable::Instance().Find(top);
  return buffer ? buffer : EnsureBuffer(top, topState);
}

Region WithoutWindow(HWND hwnd, Region area, const POINT& topOrigin) {
  qw::WindowPaintState state;
  if (!qw::GetWindowPaintState(hwnd, &state) || !state.visible) return area;
  const RECT rect = Offset(state.windowOnScreen, -topOrigin.x, -topOrigin.y);
  Region covered = Region::FromRect(rect);
  // A window with a region covers only that region: its parent and siblings
  // still draw in the corners it leaves out.
  Region windowRegion;
  if (state.region && ReadRegion(state.region, &windowRegion)) {
    windowRegion.Offset(rect.left, rect.top);
    covered = Region::Combine(covered, windowRegion, RGN_AND);
  }
  return Region::Combine(area, covered, RGN_DIFF);
}

// `area` less the visible children of `hwnd` (WS_CLIPCHILDREN). A transparent
// child (WS_EX_TRANSPARENT) shows what its parent draws under it.
Region WithoutChildren(HWND hwnd, Region area, const POINT& topOrigin) {
  for (HWND child = GetWindow(hwnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (GetWindowLongW(child, GWL_EXSTYLE) & WS_EX_TRANSPARENT) continue;
    area = WithoutWindow(child, std::move(area), topOrigin);
  }
  return area;
}

// `area` less the siblings above `hwnd` and above each of its parents that
// clip their siblings (WS_CLIPSIBLINGS).
Region WithoutSiblingsAbove(HWND hwnd, Region area, const POINT& topOrigin) {
  for (HWND window = hwnd; GetWindowLongW(window, GWL_STYLE) & WS_CHILD; window = GetParent(window)) {
    if (!(GetWindowLongW(window, GWL_STYLE) & WS_CLIPSIBLINGS)) continue;
    for (HWND above = GetWindow(window, GW_HWNDPREV); above; above = GetWindow(above, GW_HWNDPREV)) {
      area = WithoutWindow(above, std::move(area), topOrigin);
    }
  }
  return area;
}

// The visible area of the window's client area (or of the whole window), in
// its top-level window's coordinates: met with every ancestor's client area,
// and with its window region.
Region VisibleArea(HWND hwnd, const qw::WindowPaintState& state, const POINT& topOrigin, bool wholeWindow) {
  if (!state.visible) return Region();
  const RECT& drawn = wholeWindow ? state.windowOnScreen : state.clientOnScreen;
  Region area = Region::FromRect(Offset(drawn, -topOrigin.x, -topOrigin.y));
  Region windowRegion;
  if (state.region && ReadRegion(state.region, &windowRegion)) {
    windowRegion.Offset(state.windowOnScreen.left - topOrigin.x, state.windowOnScreen.top - topOrigin.y);
    area = Region::Combine(area, windowRegion, RGN_AND);
  }
  // Only a child lies inside its parent: GetParent of a pop-up is its owner,
  // which does not clip it.
  for (HWND window = hwnd; GetWindowLongW(window, GWL_STYLE) & WS_CHILD;) {
    const HWND parent = GetParent(window);
    qw::WindowPaintState parentState;
    if (!parent || !qw::GetWindowPaintState(parent, &parentState)) break;
    const RECT rect = Offset(parentState.clientOnScreen, -topOrigin.x, -topOrigin.y);
    area = Region::Combine(area, Region::FromRect(rect), RGN_AND);
    window = parent;
  }
  if (GetWindowLongW(hwnd, GWL_STYLE) & WS_CLIPCHILDREN) area = WithoutChildren(hwnd, std::move(area), topOrigin);
  return WithoutSiblingsAbove(hwnd, std::move(area), topOrigin);
}

// A DC on the window's client area, or with `wholeWindow` on the whole window
// (frame and caption included), with its origin at that area's top-left.
HDC CreateWindowDc(HWND hwnd, const RECT* paint, bool wholeWindow) {
  qw::WindowPaintState state;
  if (!qw::GetWindowPaintState(hwnd, &state)) return nullptr;
  HWND top = GetAncestor(hwnd, GA_ROOT);
  if (!top) top = hwnd;
  qw::WindowPaintState topState;
  if (!qw::GetWindowPaintState(top, &topState)) return nullptr;
  const POINT topOrigin{topState.windowOnScreen.left, topState.windowOnScreen.top};
  auto buffer = EnsureBuffer(top, topState);
  const RECT& drawn = wholeWindow ? state.windowOnScreen : state.clientOnScreen;
  const POINT offset{drawn.left - topOrigin.x, drawn.top - topOrigin.y};
  Region clip = VisibleArea(hwnd, state, topOrigin, wholeWindow);
  if (paint) clip = Region::Combine(clip, Region::FromRect(Offset(*paint, offset.x, offset.y)), RGN_AND);
  auto dc = std::make_shared<DeviceContext>(DcKind::Window);
  dc->SetWindow(hwnd);
  dc->SetTarget(std::move(buffer), offset, std::move(clip));
  const RECT size = SizeOf(drawn);
  dc->SetDeviceSize(SIZE{size.right, size.bottom});
  return static_cast<HDC>(RegisterObject(std::move(dc)));
}

bool ReleaseWindowDc(HDC hdc) {
  const auto dc = LookupDc(hdc);
  if (!dc || dc->Kind() != DcKind::Window) return false;
  const RECT dirty = dc->SystemClip() ? dc->SystemClip()->Bounds() : RECT{0, 0, 0, 0};
  HWND top = GetAncestor(dc->Window(), GA_ROOT);
  if (!top) top = dc->Window();
  qw::CloseHandleEntry(hdc);
  const qw::BackBufferChangedFn hook = g_changedHook.load();
  if (hook && dirty.right > dirty.left && dirty.bottom > dirty.top) hook(top, dirty);
  return true;
}

HDC BeginPaintDc(HWND hwnd, const RECT& paint) { return CreateWindowDc(hwnd, &paint, false); }

void EndPaintDc(HWND, HDC hdc) { ReleaseWindowDc(hdc); }

const bool g_providerInstalled = [] {
  qw::SetPaintDcProvider(&BeginPaintDc, &EndPaintDc);
  return true;
}();

}  // namespace

namespace qw::gdi {

void NotifyBackBufferChanged(HWND topLevel, const RECT& dirty) {
  const qw::BackBufferChangedFn hook = g_changedHook.load();
  if (hook && dirty.right > dirty.left && dirty.bottom > dirty.top) hook(topLevel, dirty);
}

}  // namespace qw::gdi

namespace qw {

void SetBackBufferChangedHook(BackBufferChangedFn hook) { g_changedHook.store(hook); }

bool GetBackBuffer(HWND topLevel, int* width, int* height, int* stride, const uint32_t** pixels) {
  WindowPaintState state;
  if (!GetWindowPaintState(topLevel, &state)) return false;
  auto buffer = EnsureBuffer(topLevel, state);
  std::lock_guard lock(buffer->Mutex());
  *width = buffer->Width();
  *height = buffer->Height();
  *stride = static_cast<int>(buffer->Stride());
  *pixels = buffer->Row(0);
  return true;
}

bool ReadBackBuffer(HWND topLevel, const BackBufferReader& read) {
  WindowPaintState state;
  if (!GetWindowPaintState(topLevel, &state)) return false;
  auto buffer = BufferToRead(topLevel, state);
  std::lock_guard lock(buffer->Mutex());
  read(buffer->Width(), buffer->Height(), static_cast<int>(buffer->Stride()), buffer->Row(0));
  return true;
}

bool FillBackBuffer(HWND topLevel, const RECT& area, uint32_t argb) {
  WindowPaintState state;
  if (!GetWindowPaintState(topLevel, &state)) return false;
  auto buffer = BufferToRead(topLevel, state);
  std::lock_guard lock(buffer->Mutex());
  const int left = std::max(0, static_cast<int>(area.left));
  const int right = std::max(left, std::min(buffer->Width(), static_cast<int>(area.right)));
  const int top = std::max(0, static_cast<int>(area.top));
  const int bottom = std::min(buffer->Height(), static_cast<int>(area.bottom));
  for (int y = top; y < bottom; ++y) std::fill(buffer->Row(y) + left, buffer->Row(y) + right, argb);
  return true;
}

}  // namespace qw

WIN_EXTERN_C_BEGIN

HDC WINAPI GetDC(HWND hWnd) {
  if (!hWnd) return CreateDCW(L"DISPLAY", nullptr, nullptr, nullptr);
  return CreateWindowDc(hWnd, nullptr, false);
}

HDC WINAPI GetWindowDC(HWND hWnd) {
  if (!hWnd) return GetDC(nullptr);
  return CreateWindowDc(hWnd, nullptr, true);
}

HDC WINAPI GetDCEx(HWND hWnd, HRGN hrgnClip, DWORD) {
  const HDC dc = GetDC(hWnd);
  if (dc && hrgnClip) ExtSelectClipRgn(dc, hrgnClip, RGN_AND);
  return dc;
}

int WINAPI ReleaseDC(HWND, HDC hDC) {
  if (ReleaseWindowDc(hDC)) return 1;
  const auto dc = LookupDc(hDC);
  return dc && dc->Kind() == DcKind::Display && DeleteDC(hDC) ? 1 : 0;
}

HWND WINAPI WindowFromDC(HDC hDC) {
  const auto dc = LookupDc(hDC);
  return dc ? dc->Window() : nullptr;
}

WIN_EXTERN_C_END
