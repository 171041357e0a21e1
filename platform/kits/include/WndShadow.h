// CWndShadow: a soft drop shadow under a top-level window. The shadow is a
// layered window with per-pixel alpha that follows its owner's position,
// size, visibility and place in the z-order.
#pragma once

#include <windows.h>

class CWndShadow {
 public:
  CWndShadow();
  ~CWndShadow();
  CWndShadow(const CWndShadow&) = delete;
  CWndShadow& operator=(const CWndShadow&) = delete;

  // Makes the shadow of `hParentWnd` and starts following it.
  BOOL Create(HWND hParentWnd);

  // How far the shadow reaches beyond the window on every side (-20 to 20).
  BOOL SetSize(int nSize);
  // Width of the soft edge in pixels (0 to 20).
  BOOL SetSharpness(unsigned nSharpness);
  // Opacity of the shadow's core (0 to 255).
  BOOL SetDarkness(unsigned nDarkness);
  // Offset of the shadow from the window (-20 to 20 each way).
  BOOL SetPosition(int x, int y);
  BOOL SetColor(COLORREF color);

  HWND GetShadowWindow() const { return m_hWnd; }
  int GetSize() const { return m_nSize; }
  unsigned GetSharpness() const { return m_nSharpness; }
  unsigned GetDarkness() const { return m_nDarkness; }
  int GetxOffset() const { return m_nxOffset; }
  int GetyOffset() const { return m_nyOffset; }

  // The shadow's alpha at (x, y) of a shadow picture of `width` x `height`
  // drawn for the current settings; exposed for the tests of the falloff.
  BYTE AlphaAt(int x, int y, int width, int height) const;

 private:
  static LRESULT CALLBACK ParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK ShadowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  void OnParentMessage(UINT message, WPARAM wParam);
  void Follow();
  void Redraw();
  void Detach();

  HWND m_hWnd = nullptr;
  HWND m_hParent = nullptr;
  WNDPROC m_parentProc = nullptr;
  int m_nSize = 0;
  unsigned m_nSharpness = 5;
  unsigned m_nDarkness = 150;
  int m_nxOffset = 5;
  int m_nyOffset = 5;
  COLORREF m_color = RGB(0, 0, 0);
  SIZE m_drawnSize{0, 0};
};
