// The header control: a row of column titles the user can click and resize.
#pragma once

#include <commctrl.h>

#include <string>
#include <vector>

namespace qc {

class HeaderControl {
 public:
  HeaderControl(HWND hwnd, const CREATESTRUCTW* create);
  LRESULT Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

 private:
  struct Item {
    int width = 0;
    std::wstring text;
    HBITMAP bitmap = nullptr;
    int format = HDF_LEFT | HDF_STRING;
    LPARAM lParam = 0;
    int image = 0;
  };
  enum class Drag { None, Divider, Press };

  int Count() const { return static_cast<int>(items_.size()); }
  bool Valid(int index) const { return index >= 0 && index < Count(); }
  DWORD Style() const;
  int Height() const;
  RECT ItemRect(int index) const;
  int PositionOf(int index) const;
  int DividerAt(POINT point) const;
  int ItemAt(POINT point) const;
  UINT HitTest(POINT point, int* item) const;

  int InsertItem(int index, const HDITEMW* item);
  BOOL DeleteItem(int index);
  BOOL GetItem(int index, HDITEMW* item) const;
  BOOL SetItem(int index, const HDITEMW* item);
  void ApplyItem(Item& target, const HDITEMW& source);
  BOOL Layout(HDLAYOUT* layout) const;
  BOOL GetOrderArray(int count, int* order) const;
  BOOL SetOrderArray(int count, const int* order);
  void SetOrder(int index, int position);
  bool ChangeWidth(int index, int width);
  LRESULT NotifyItem(UINT code, int index, HDITEMW* item);

  void OnButtonDown(POINT point);
  void OnMouseMove(POINT point);
  void OnButtonUp(POINT point);
  void OnDoubleClick(POINT point);
  bool OnSetCursor();
  void TrackTo(POINT point);
  void EndDrag(bool commit);

  void Paint();
  void PaintItem(HDC dc, int index, const RECT& rect);
  void DrawItemFace(HDC dc, int index, const RECT& rect, bool pressed);
  void DrawSortArrow(HDC dc, const RECT& rect, bool up);

  HWND hwnd_;
  HFONT font_ = nullptr;
  HIMAGELIST images_ = nullptr;
  std::vector<Item> items_;
  std::vector<int> order_;  // order_[position] is the index of the item shown there
  Drag drag_ = Drag::None;
  int dragItem_ = -1;
  int dragOffset_ = 0;  // pointer x minus the divider x when the drag began
  int trackWidth_ = 0;
  int startWidth_ = 0;  // the width before the drag, for a cancel
  bool pressInside_ = false;
};

}  // namespace qc
