// The "STATIC" class: text, frames and rectangles, pictures and owner-drawn
// statics.
#pragma once

#include <windows.h>

namespace qc {

class StaticControl {
 public:
  StaticControl(HWND hwnd, const CREATESTRUCTW* create);
  LRESULT Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

 private:
  DWORD Style() const;
  UINT Type() const;
  bool Notifies() const;
  void LoadImageFromName(const CREATESTRUCTW* create);
  LRESULT SetImage(WPARAM type, HANDLE image);
  LRESULT ImageOf(WPARAM type) const;
  void FitToBitmap();
  void Enable(bool enabled);
  bool HasHollowBackground() const;
  void Redraw();
  void Paint();

  HWND hwnd_;
  HFONT font_ = nullptr;
  // Not deleted by this class: an image loaded by name is shared through LR_SHARED, and SetImage
  // hands the previous handle back to the sender.
  HANDLE image_ = nullptr;
  // Either IMAGE_BITMAP or IMAGE_ICON; cursors are stored as icons.
  UINT imageType_ = IMAGE_BITMAP;
};

}  // namespace qc
