// The pop-up palette of the colour picker (window class "ColorPalette", one
// at a time in the process): 19 by 12 cells of 9 by 9 pixels on a 10-pixel
// pitch, a bottom strip with the preview and the more-colours button.
#pragma once

#include <windows.h>

namespace colorpalette {

constexpr wchar_t kClassName[] = L"ColorPalette";
constexpr int kWidth = 191;
constexpr int kHeight = 150;
constexpr int kColumns = 19;
constexpr int kRows = 12;
constexpr int kGridBottom = 120;
constexpr int kMoreColorsId = 100;

// False when the class cannot be registered (another palette is open).
bool RegisterPaletteClass();
void UnregisterPaletteClass();
// The colour of a cell (column + 19 * row).
COLORREF CellColor(int cell);
// The cell whose square holds the client point; -1 on a grid line or outside the cells.
int CellAt(POINT client);
RECT CellRect(int cell);
// The pens the picker and its palette share: the dark shadow, white and black.
HPEN DarkShadowPen();
HPEN WhitePen();
HPEN BlackPen();

}  // namespace colorpalette
