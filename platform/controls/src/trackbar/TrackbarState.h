// The trackbar: a thumb moved along a channel over a range of positions, by
// the mouse (page steps beside the thumb, dragging the thumb) and the keys,
// reporting through WM_HSCROLL / WM_VSCROLL and drawn with custom-draw stages.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <vector>

namespace qc {

class TrackbarState {
 public:
  TrackbarState(HWND hwnd, const CREATESTRUCTW* create);
  TrackbarState(const TrackbarState&) = delete;
  TrackbarState& operator=(const TrackbarState&) = delete;

  LRESULT Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

 private:
  enum class Drag { None, Thumb, Page };

  DWORD Style() const;
  bool IsVertical() const;
  bool HasTics() const;

  // ---- Range and position --------------------------------------------------
  void SetRange(LONG minimum, LONG maximum, bool redraw);
  void SetPos(LONG position, bool redraw);
  LONG Clamp(LONG position) const;
  std::vector<LONG> TicPositions() const;
  LRESULT SetTic(LONG position);
  LRESULT GetTic(int index) const;
  LRESULT TicCoordinate(int index) const;

  // ---- Geometry: along = the axis of movement, across = the other ---------------
  int Length() const;     // client extent along the channel
  int Thickness() const;  // client extent across the channel
  int ThumbLength() const;  // across
  int ThumbWidth() const;   // along
  int ThumbTop() const;     // across
  int Coordinate(LONG position) const;  // start of the thumb along the axis
  LONG PositionAt(int along) const;    // position for the thumb's centre at `along`
  RECT Oriented(int alongStart, int acrossStart, int alongEnd, int acrossEnd) const;
  RECT ChannelRect() const;
  RECT ThumbRect() const;
  RECT TicsRect() const;
  int AlongOf(POINT point) const;

  // ---- Input --------------------------------------------------------------------
  void Notify(UINT code);
  void Step(UINT code, LONG target);
  void OnMouseDown(POINT point);
  void OnMouseMove(POINT point);
  void OnMouseUp();
  void PageTowardMouse();
  void EndDrag();
  void OnKeyDown(UINT key);

  // ---- Painting -----------------------------------------------------------------
  void OnPaint();
  LRESULT CustomDraw(HDC dc, DWORD stage, DWORD_PTR item, const RECT& rect, UINT state);
  void PaintPart(HDC dc, DWORD notify, DWORD_PTR part, const RECT& rect);
  void DrawChannel(HDC dc, const RECT& rect) const;
  void DrawTics(HDC dc) const;
  void DrawThumb(HDC dc, const RECT& rect) const;
  void Redraw() const;

  HWND hwnd_;
  LONG minimum_ = 0;
  LONG maximum_ = 100;
  LONG position_ = 0;
  LONG pageSize_ = 20;
  bool pageSizeSet_ = false;
  LONG lineSize_ = 1;
  LONG ticFrequency_ = 1;
  std::vector<LONG> tics_;
  LONG selectionStart_ = 0;
  LONG selectionEnd_ = 0;
  int thumbLength_ = 20;
  Drag drag_ = Drag::None;
  int grabOffset_ = 0;
  POINT pagePoint_{};
  bool focused_ = false;
};

}  // namespace qc
