#include "ColorPalette.h"

#include <cstdio>

namespace colorpalette {
namespace {

constexpr RECT kPreviewStrip{0, 120, 150, 145};
constexpr RECT kPreviewSwatch{5, 125, 40, 143};

// Shared by every opening: only one palette exists at a time.
struct PaletteState {
  HWND owner = nullptr;
  COLORREF current = 0;
  COLORREF initial = 0;
  LPARAM press = 0;
  bool moved = false;
  int hot = -1;
  HFONT font = nullptr;
  HWND moreColors = nullptr;
};

PaletteState& State() {
  static PaletteState state;
  return state;
}

struct SharedPens {
  HPEN dark = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_3DDKSHADOW));
  HPEN white = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
  HPEN black = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
};

SharedPens& Pens() {
  static SharedPens pens;
  return pens;
}

constexpr BYTE kGreyRamp[kRows] = {255, 232, 209, 186, 163, 140, 117, 94, 71, 48, 23, 0};

void Fill(HDC dc, const RECT& rect, COLORREF color) {
  HBRUSH brush = CreateSolidBrush(color);
  FillRect(dc, &rect, brush);
  DeleteObject(brush);
}

void Line(HDC dc, int x1, int y1, int x2, int y2) {
  MoveToEx(dc, x1, y1, nullptr);
  LineTo(dc, x2, y2);
}

void PaintGrid(HDC dc) {
  HGDIOBJ old = SelectObject(dc, BlackPen());
  for (int x = 9; x <= 179; x += 10) Line(dc, x, 0, x, kGridBottom);
  for (int y = 9; y <= 119; y += 10) Line(dc, 0, y, kWidth - 1, y);
  SelectObject(dc, old);
  for (int cell = 0; cell < kColumns * kRows; ++cell) Fill(dc, CellRect(cell), CellColor(cell));
}

void PaintStrip(HDC dc) {
  const PaletteState& state = State();
  Fill(dc, RECT{0, kGridBottom, kWidth, kHeight}, GetSysColor(COLOR_BTNFACE));
  const RECT outline{kPreviewSwatch.left - 1, kPreviewSwatch.top - 1, kPreviewSwatch.right + 1,
                     kPreviewSwatch.bottom + 1};
  Fill(dc, outline, RGB(0, 0, 0));
  Fill(dc, kPreviewSwatch, state.current);
  wchar_t text[8];
  swprintf(text, 8, L"#%02X%02X%02X", GetRValue(state.current), GetGValue(state.current), GetBValue(state.current));
  HGDIOBJ oldFont = SelectObject(dc, state.font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 0, 0));
  TextOutW(dc, 80, 127, text, 7);
  SelectObject(dc, oldFont);
}

void Paint(HWND hwnd) {
  PAINTSTRUCT paint{};
  HDC dc = BeginPaint(hwnd, &paint);
  PaintGrid(dc);
  PaintStrip(dc);
  if (State().hot >= 0) {
    const RECT hot = CellRect(State().hot);
    DrawFocusRect(dc, &hot);
  }
  EndPaint(hwnd, &paint);
}

void DrawMoreColorsButton(const DRAWITEMSTRUCT& item) {
  HDC dc = item.hDC;
  RECT rect = item.rcItem;
  Fill(dc, rect, GetSysColor(COLOR_BTNFACE));
  const bool pressed = (item.itemState & ODS_SELECTED) && (item.itemState & ODS_FOCUS);
  const COLORREF light = RGB(255, 255, 255), dark = RGB(0, 0, 0);
  HPEN topLeft = CreatePen(PS_SOLID, 1, pressed ? dark : light);
  HPEN bottomRight = CreatePen(PS_SOLID, 1, pressed ? light : dark);
  HGDIOBJ old = SelectObject(dc, topLeft);
  Line(dc, rect.left, rect.bottom - 1, rect.left, rect.top);
  LineTo(dc, rect.right - 1, rect.top);
  SelectObject(dc, bottomRight);
  Line(dc, rect.right - 1, rect.top, rect.right - 1, rect.bottom - 1);
  LineTo(dc, rect.left - 1, rect.bottom - 1);
  SelectObject(dc, old);
  DeleteObject(topLeft);
  DeleteObject(bottomRight);
  const int shift = pressed ? 1 : 0;
  const COLORREF fills[3] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(255, 255, 0)};
  HBRUSH frame = CreateSolidBrush(GetSysColor(COLOR_3DDKSHADOW));
  for (int i = 0; i < 3; ++i) {
    const int at = 3 + 2 * i + shift;
    RECT square{rect.left + at, rect.top + at, rect.left + at + 5, rect.top + at + 5};
    Fill(dc, square, fills[i]);
    FrameRect(dc, &square, frame);
  }
  DeleteObject(frame);
}

void Invalidate(HWND hwnd, const RECT& rect) { InvalidateRect(hwnd, &rect, FALSE); }

COLORREF PixelUnder(HWND under, POINT screen) {
  HDC dc = GetDC(under);
  ScreenToClient(under, &screen);
  const COLORREF color = GetPixel(dc, screen.x, screen.y);
  ReleaseDC(under, dc);
  return color;
}

// The palette's part of a mouse move away from the press point.
void TrackMove(HWND hwnd, POINT client) {
  PaletteState& state = State();
  POINT screen = client;
  ClientToScreen(hwnd, &screen);
  if (MAKELPARAM(screen.x, screen.y) == state.press) return;
  state.moved = true;
  HWND under = WindowFromPoint(screen);
  if (under) {
    const COLORREF pixel = PixelUnder(under, screen);
    RECT window{};
    GetWindowRect(hwnd, &window);
    if (PtInRect(&window, screen)) {
      int cell = -1;
      const bool inStrip = client.y >= kGridBottom;
      if (!inStrip) {
        cell = CellAt(client);
      } else {
        state.current = state.initial;
        if (under == state.moreColors) ReleaseCapture();
      }
      if (cell != state.hot) {
        if (state.hot >= 0) Invalidate(hwnd, CellRect(state.hot));
        if (cell >= 0) {
          state.current = pixel;
          Invalidate(hwnd, CellRect(cell));
        }
        Invalidate(hwnd, kPreviewStrip);
        state.hot = cell;
      }
      if (inStrip && under != state.moreColors) {
        PostMessageW(state.owner, WM_SETCURSOR, 0, 1);
        return;
      }
    } else {
      state.current = pixel;
      Invalidate(hwnd, kPreviewStrip);
    }
  }
  PostMessageW(state.owner, WM_SETCURSOR, 0, 0);
}

void HandOverColor(LPARAM point) {
  const PaletteState& state = State();
  if (state.moved || point == state.press) PostMessageW(state.owner, WM_LBUTTONUP, state.current, point);
}

void OnCreate(HWND hwnd, const CREATESTRUCTW& create) {
  PaletteState& state = State();
  state.owner = static_cast<HWND>(create.lpCreateParams);
  state.current = GetSysColor(COLOR_BTNFACE);
  state.font = CreateFontW(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, GB2312_CHARSET, OUT_STROKE_PRECIS,
                           CLIP_STROKE_PRECIS, DRAFT_QUALITY, VARIABLE_PITCH, L"宋体");
  state.moreColors = CreateWindowExW(0, L"BUTTON", L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 167, 126, 16, 16, hwnd,
                                     reinterpret_cast<HMENU>(static_cast<INT_PTR>(kMoreColorsId)),
                                     create.hInstance, nullptr);
}

LRESULT CALLBACK PaletteProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  PaletteState& state = State();
  switch (message) {
    case WM_CREATE: OnCreate(hwnd, *reinterpret_cast<CREATESTRUCTW*>(lParam)); return 0;
    case WM_DESTROY:
      DeleteObject(state.font);
      state.font = nullptr;
      state.moreColors = nullptr;
      return 0;
    case WM_PAINT: Paint(hwnd); return 0;
    case WM_DRAWITEM: DrawMoreColorsButton(*reinterpret_cast<DRAWITEMSTRUCT*>(lParam)); return TRUE;
    case 1025:  // the picker's colour: it becomes the current and the initial colour
      state.current = state.initial = static_cast<COLORREF>(wParam);
      return 0;
    case WM_LBUTTONDOWN:
      state.press = lParam;
      state.moved = false;
      Invalidate(hwnd, kPreviewSwatch);
      return 0;
    case WM_MOUSEMOVE:
      TrackMove(hwnd, POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
      return 0;
    case WM_LBUTTONUP: HandOverColor(lParam); return 0;
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE) HandOverColor(lParam);
      return 0;
    case WM_COMMAND: PostMessageW(state.owner, 1026, 0, 0); return 0;
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

}  // namespace

bool RegisterPaletteClass() {
  WNDCLASSW wc{};
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = PaletteProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  wc.lpszClassName = kClassName;
  return RegisterClassW(&wc) != 0;
}

void UnregisterPaletteClass() { UnregisterClassW(kClassName, GetModuleHandleW(nullptr)); }

COLORREF CellColor(int cell) {
  const int column = cell % kColumns, row = cell / kColumns;
  if (column == 0) return RGB(kGreyRamp[row], kGreyRamp[row], kGreyRamp[row]);
  // The 216 colours of six steps, blue changing fastest, in two bands of six rows.
  const int band = row / 6;
  const int k = band * 108 + (column - 1) * 6 + row % 6;
  return RGB(k / 36 * 51, k / 6 % 6 * 51, k % 6 * 51);
}

int CellAt(POINT client) {
  if (client.x < 0 || client.y < 0 || client.y >= kGridBottom) return -1;
  if (client.x % 10 == 9 || client.y % 10 == 9) return -1;
  const int column = client.x / 10, row = client.y / 10;
  return column < kColumns ? column + kColumns * row : -1;
}

RECT CellRect(int cell) {
  const int x = cell % kColumns * 10, y = cell / kColumns * 10;
  return RECT{x, y, x + 9, y + 9};
}

HPEN DarkShadowPen() { return Pens().dark; }
HPEN WhitePen() { return Pens().white; }
HPEN BlackPen() { return Pens().black; }

}  // namespace colorpalette
