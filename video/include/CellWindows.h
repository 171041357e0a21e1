// What a preview cell and its three windows share: painting through a memory
// bitmap, and the mouse actions the windows hand on to their cell.
#pragma once

#include <afxwin.h>

#include <functional>

class CPVFrameWnd;

// Draws into a memory bitmap of `size` (the client size when empty) and
// copies it to the client area; `draw` gets the memory DC and the client
// rectangle.
void PaintThroughMemory(CWnd* window, CSize size, const std::function<void(CDC*, const CRect&)>& draw);
void CellClicked(CPVFrameWnd* cell);
// A click, then the cell's menu.
void CellRightClicked(CPVFrameWnd* cell);
// The cell is selected and fills its grid, or leaves it.
void CellDoubleClicked(CPVFrameWnd* cell);
