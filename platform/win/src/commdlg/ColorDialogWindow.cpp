/*
 * Runs the modal colour picker on one ColorDialogState that lives on RunColorDialog's stack and
 * reaches the dialog procedure through DWLP_USER. Init stores that pointer, and the later handlers
 * fetch it with StateOf. Clicks, typed numbers and the add button change state.current or
 * state.custom and invalidate the window; Paint then redraws the swatches and the preview from the
 * state. Painting and hit testing share ForEachSwatch and SwatchRect, so what is drawn is what can
 * be clicked. The caller's custom colours are read at the start and written back only after OK.
 */
#include "ColorDialogWindow.h"

#include <windows.h>

#include <array>
#include <cwchar>
#include <string>

#include "CommDlgError.h"

namespace qw::commdlg {
namespace {

constexpr int kColumns = 8;
constexpr int kBasicRows = 6;
constexpr int kCustomRows = 2;
constexpr int kCustomCount = kColumns * kCustomRows;
// Swatch cells in dialog units.
constexpr int kCellWidth = 16;
constexpr int kCellHeight = 13;
// The layout constants must agree with the control rectangles in ColorDialogTemplate: the basic
// grid ends at 16 + 6 * 13 - 3 = 91, just above the label at 96, and the custom grid at 131, above
// the button at 138.
constexpr int kGridLeft = 7;
constexpr int kBasicTop = 16;
constexpr int kCustomTop = 108;
constexpr RECT kPreview{150, 16, 220, 56};

// Row by row, eight to a row, so the index gives the cell. Fewer than 48 entries would still
// compile and leave the last cells black.
constexpr std::array<COLORREF, kColumns * kBasicRows> kBasicColors = {
    RGB(255, 128, 128), RGB(255, 255, 128), RGB(128, 255, 128), RGB(0, 255, 128),
    RGB(128, 255, 255), RGB(0, 128, 255),   RGB(255, 128, 192), RGB(255, 128, 255),
    RGB(255, 0, 0),     RGB(255, 255, 0),   RGB(128, 255, 0),   RGB(0, 255, 64),
    RGB(0, 255, 255),   RGB(0, 128, 192),   RGB(128, 128, 192), RGB(255, 0, 255),
    RGB(128, 64, 64),   RGB(255, 128, 64),  RGB(0, 255, 0),     RGB(0, 128, 128),
    RGB(0, 64, 128),    RGB(128, 128, 255), RGB(128, 0, 64),    RGB(255, 0, 128),
    RGB(128, 0, 0),     RGB(255, 128, 0),   RGB(0, 128, 0),     RGB(0, 128, 64),
    RGB(0, 0, 255),     RGB(0, 0, 160),     RGB(128, 0, 128),   RGB(128, 0, 255),
    RGB(64, 0, 0),      RGB(128, 64, 0),    RGB(0, 64, 0),      RGB(0, 64, 64),
    RGB(0, 0, 128),     RGB(0, 0, 64),      RGB(64, 0, 64),     RGB(64, 0, 128),
    RGB(0, 0, 0),       RGB(128, 128, 0),   RGB(128, 128, 64),  RGB(128, 128, 128),
    RGB(64, 128, 128),  RGB(192, 192, 192), RGB(64, 0, 64),     RGB(255, 255, 255),
};

struct ColorDialogState {
  explicit ColorDialogState(const CHOOSECOLORW& record) : cc(&record) {
    // Without a caller array the cells start white; with one, 16 entries are read, so it must be
    // that long.
    for (int i = 0; i < kCustomCount; ++i) custom[i] = record.lpCustColors ? record.lpCustColors[i] : RGB(255, 255, 255);
    current = (record.Flags & CC_RGBINIT) ? record.rgbResult : RGB(0, 0, 0);
  }

  const CHOOSECOLORW* cc;
  std::array<COLORREF, kCustomCount> custom{};
  COLORREF current = 0;
  // The cell the next add overwrites, 0 to 15; picking a custom swatch moves it there.
  int nextCustom = 0;
  // Goes from false to true once and never back; while it is false the edits are hidden and
  // ignored.
  bool fullOpen = false;
};

struct Swatch {
  bool custom;
  int index;
};

ColorDialogState* StateOf(HWND dialog) {
  return reinterpret_cast<ColorDialogState*>(GetWindowLongPtrW(dialog, DWLP_USER));
}

// The three labels need ids of their own so that OpenFully can find and show them; the labels that
// are visible from the start share -1.
constexpr int kRedLabel = 0x0440;
constexpr int kGreenLabel = 0x0441;
constexpr int kBlueLabel = 0x0442;
// What "Define Custom Colors" shows.
constexpr int kRightPanel[] = {COLOR_RED, COLOR_GREEN, COLOR_BLUE, COLOR_ADD, kRedLabel, kGreenLabel, kBlueLabel};

qw::DialogTemplate ColorDialogTemplate() {
  qw::DialogTemplate dialog;
  dialog.caption = L"Color";
  dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_SETFONT;
  dialog.rect = {0, 0, 230, 176};
  dialog.fontFace = L"MS Sans Serif";
  dialog.fontPointSize = 8;
  // The controls without WS_VISIBLE start hidden and are the ones kRightPanel lists, so the two
  // lists must be changed together.
  dialog.controls = {
      {L"STATIC", -1, WS_VISIBLE, 0, {7, 4, 100, 10}, L"&Basic colors:"},
      {L"STATIC", -1, WS_VISIBLE, 0, {7, 96, 100, 10}, L"&Custom colors:"},
      {L"BUTTON", COLOR_MIX, WS_VISIBLE | WS_TABSTOP, 0, {7, 138, 128, 14}, L"&Define Custom Colors >>"},
      {L"BUTTON", IDOK, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, {7, 156, 44, 14}, L"OK"},
      {L"BUTTON", IDCANCEL, WS_VISIBLE | WS_TABSTOP, 0, {55, 156, 44, 14}, L"Cancel"},
      {L"STATIC", kRedLabel, 0, 0, {150, 66, 30, 10}, L"&Red:"},
      {L"EDIT", COLOR_RED, WS_TABSTOP | WS_BORDER, 0, {182, 64, 30, 12}, L""},
      {L"STATIC", kGreenLabel, 0, 0, {150, 82, 30, 10}, L"&Green:"},
      {L"EDIT", COLOR_GREEN, WS_TABSTOP | WS_BORDER, 0, {182, 80, 30, 12}, L""},
      {L"STATIC", kBlueLabel, 0, 0, {150, 98, 30, 10}, L"Bl&ue:"},
      {L"EDIT", COLOR_BLUE, WS_TABSTOP | WS_BORDER, 0, {182, 96, 30, 12}, L""},
      {L"BUTTON", COLOR_ADD, WS_TABSTOP, 0, {150, 118, 74, 14}, L"&Add to Custom Colors"},
  };
  return dialog;
}

RECT ToPixels(HWND dialog, RECT rect) {
  MapDialogRect(dialog, &rect);
  return rect;
}

RECT SwatchRect(HWND dialog, Swatch swatch) {
  const int top = swatch.custom ? kCustomTop : kBasicTop;
  const int x = kGridLeft + (swatch.index % kColumns) * kCellWidth;
  const int y = top + (swatch.index / kColumns) * kCellHeight;
  // Leaves a gap of 3 units between cells. Basic swatch 10 is column 2, row 1: x = 7 + 32 = 39, y
  // = 16 + 13 = 29, so 39,29 to 52,39 before the change to pixels.
  return ToPixels(dialog, RECT{x, y, x + kCellWidth - 3, y + kCellHeight - 3});
}

COLORREF SwatchColor(const ColorDialogState& state, Swatch swatch) {
  return swatch.custom ? state.custom[swatch.index] : kBasicColors[swatch.index];
}

template <typename Visit>
void ForEachSwatch(Visit visit) {
  for (int i = 0; i < kColumns * kBasicRows; ++i) visit(Swatch{false, i});
  for (int i = 0; i < kCustomCount; ++i) visit(Swatch{true, i});
}

// The colour must stay a copy: each SetDlgItemInt can send EN_CHANGE, whose handler rebuilds
// state.current from a mix of new and old edits. The copy keeps the remaining channels right, and
// after the third edit state.current is the full colour again.
void ShowValues(HWND dialog, COLORREF color) {
  SetDlgItemInt(dialog, COLOR_RED, GetRValue(color), FALSE);
  SetDlgItemInt(dialog, COLOR_GREEN, GetGValue(color), FALSE);
  SetDlgItemInt(dialog, COLOR_BLUE, GetBValue(color), FALSE);
}

// The colour the red, green and blue edits give; channels that are not a
// number from 0 to 255 keep the current value.
COLORREF TypedColor(HWND dialog, COLORREF current) {
  auto channel = [&](int id, BYTE fallback) -> BYTE {
    BOOL ok = FALSE;
    const UINT value = GetDlgItemInt(dialog, id, &ok, FALSE);
    // An empty edit clears ok and 300 fails the range test; both leave the channel as it was.
    return ok && value <= 255 ? static_cast<BYTE>(value) : fallback;
  };
  return RGB(channel(COLOR_RED, GetRValue(current)), channel(COLOR_GREEN, GetGValue(current)),
             channel(COLOR_BLUE, GetBValue(current)));
}

void OpenFully(HWND dialog, ColorDialogState& state) {
  state.fullOpen = true;
  for (int id : kRightPanel) ShowWindow(GetDlgItem(dialog, id), SW_SHOW);
  EnableWindow(GetDlgItem(dialog, COLOR_MIX), FALSE);
  ShowValues(dialog, state.current);
  InvalidateRect(dialog, nullptr, TRUE);
}

void Paint(HWND dialog, const ColorDialogState& state) {
  PAINTSTRUCT paint{};
  HDC dc = BeginPaint(dialog, &paint);
  HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  ForEachSwatch([&](Swatch swatch) {
    RECT rect = SwatchRect(dialog, swatch);
    HBRUSH fill = CreateSolidBrush(SwatchColor(state, swatch));
    FillRect(dc, &rect, fill);
    // A brush is made for each swatch on each paint and would leak a GDI handle if kept; the stock
    // black brush needs no delete.
    DeleteObject(fill);
    FrameRect(dc, &rect, black);
    // Matched by colour, not by cell: RGB(64, 0, 64) is in the table twice, so both cells get the
    // outer frame, 2 pixels outside the swatch.
    if (!swatch.custom && kBasicColors[swatch.index] == state.current) {
      InflateRect(&rect, 2, 2);
      FrameRect(dc, &rect, black);
    }
  });
  if (state.fullOpen) {
    RECT preview = ToPixels(dialog, kPreview);
    HBRUSH fill = CreateSolidBrush(state.current);
    FillRect(dc, &preview, fill);
    DeleteObject(fill);
    FrameRect(dc, &preview, black);
  }
  EndPaint(dialog, &paint);
}

void Pick(HWND dialog, ColorDialogState& state, POINT point) {
  ForEachSwatch([&](Swatch swatch) {
    const RECT rect = SwatchRect(dialog, swatch);
    if (!PtInRect(&rect, point)) return;
    state.current = SwatchColor(state, swatch);
    if (swatch.custom) state.nextCustom = swatch.index;
    if (state.fullOpen) ShowValues(dialog, state.current);
    // Erases the whole window because the old selection frame lies outside its swatch and would
    // otherwise stay.
    InvalidateRect(dialog, nullptr, TRUE);
  });
}

void AddCustom(HWND dialog, ColorDialogState& state) {
  state.current = TypedColor(dialog, state.current);
  state.custom[state.nextCustom] = state.current;
  // After cell 15 the next add goes to cell 0 again.
  state.nextCustom = (state.nextCustom + 1) % kCustomCount;
  InvalidateRect(dialog, nullptr, TRUE);
}

void Finish(HWND dialog, ColorDialogState& state) {
  if (state.fullOpen) state.current = TypedColor(dialog, state.current);
  EndDialog(dialog, IDOK);
}

INT_PTR Init(HWND dialog, ColorDialogState* state) {
  SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(state));
  if (state->cc->Flags & CC_PREVENTFULLOPEN) EnableWindow(GetDlgItem(dialog, COLOR_MIX), FALSE);
  // CC_PREVENTFULLOPEN wins over CC_FULLOPEN when both are set.
  if ((state->cc->Flags & CC_FULLOPEN) && !(state->cc->Flags & CC_PREVENTFULLOPEN)) OpenFully(dialog, *state);
  return TRUE;
}

INT_PTR Command(HWND dialog, int id, int code) {
  ColorDialogState& state = *StateOf(dialog);
  switch (id) {
    case IDOK: Finish(dialog, state); break;
    case IDCANCEL: EndDialog(dialog, IDCANCEL); break;
    case COLOR_MIX: OpenFully(dialog, state); break;
    case COLOR_ADD: AddCustom(dialog, state); break;
    case COLOR_RED:
    case COLOR_GREEN:
    case COLOR_BLUE:
      if (code == EN_CHANGE && state.fullOpen) {
        state.current = TypedColor(dialog, state.current);
        InvalidateRect(dialog, nullptr, TRUE);
      }
      break;
    default: break;
  }
  return TRUE;
}

INT_PTR CALLBACK ColorDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: return Init(dialog, reinterpret_cast<ColorDialogState*>(lParam));
    case WM_COMMAND: return Command(dialog, LOWORD(wParam), HIWORD(wParam));
    case WM_PAINT: Paint(dialog, *StateOf(dialog)); return TRUE;
    case WM_LBUTTONDOWN:
      Pick(dialog, *StateOf(dialog), POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return TRUE;
    default: return FALSE;
  }
}

}  // namespace

std::optional<COLORREF> RunColorDialog(const CHOOSECOLORW& cc) {
  ColorDialogState state(cc);
  const qw::DialogTemplate dialog = ColorDialogTemplate();
  const INT_PTR result = DialogBoxIndirectParamW(nullptr, &dialog, cc.hwndOwner, ColorDialogProc,
                                                 reinterpret_cast<LPARAM>(&state));
  if (result == -1) {
    SetExtendedError(CDERR_INITIALIZATION);
    return std::nullopt;
  }
  // A cancel returns nullopt too, and the 0 set here is what lets the caller tell it from a
  // failure.
  SetExtendedError(0);
  if (result != IDOK) return std::nullopt;
  if (cc.lpCustColors) std::copy(state.custom.begin(), state.custom.end(), cc.lpCustColors);
  return state.current;
}

}  // namespace qw::commdlg
