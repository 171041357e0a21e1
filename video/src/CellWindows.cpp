/*
 * Paints a cell's windows without flicker and turns their clicks into actions on the cell and its
 * pane. The drawing goes into an off-screen bitmap first and reaches the screen in one copy.
 */
#include "CellWindows.h"

#include "DlgPaneView.h"
#include "PVFrameWnd.h"

void PaintThroughMemory(CWnd* window, CSize size, const std::function<void(CDC*, const CRect&)>& draw) {
  CPaintDC dc(window);
  CRect client;
  window->GetClientRect(&client);
  // An empty size in either direction means the bitmap takes the client area's size.
  if (size.cx <= 0 || size.cy <= 0) size = client.Size();
  CDC memory;
  memory.CreateCompatibleDC(&dc);
  CBitmap bitmap;
  bitmap.CreateCompatibleBitmap(&dc, size.cx, size.cy);
  CBitmap* old = memory.SelectObject(&bitmap);
  draw(&memory, client);
  dc.BitBlt(0, 0, client.Width(), client.Height(), &memory, 0, 0, SRCCOPY);
  // The old bitmap must go back before the destructors run, because GDI does not delete a bitmap
  // that is still selected into a context.
  memory.SelectObject(old);
}

void CellClicked(CPVFrameWnd* cell) {
  if (cell != nullptr) cell->OnViewClicked();
}

void CellRightClicked(CPVFrameWnd* cell) {
  if (cell == nullptr) return;
  cell->OnViewClicked();
  cell->ShowContextMenu();
}

void CellDoubleClicked(CPVFrameWnd* cell) {
  if (cell == nullptr || cell->GetPane() == nullptr) return;
  cell->GetPane()->SelectCell(cell->GetIndex());
  cell->GetPane()->ToggleSingleCell();
}
