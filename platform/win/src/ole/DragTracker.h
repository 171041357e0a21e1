// The modal loop of a drag: follows the mouse from the input queue, tells
// the registered target under the cursor, and asks the source whether to go
// on, drop or cancel.
#pragma once

#include <ole2.h>

namespace qw::ole {

class DragTracker {
 public:
  DragTracker(IDataObject* data, IDropSource* source, DWORD allowedEffects);
  ~DragTracker();
  DragTracker(const DragTracker&) = delete;
  DragTracker& operator=(const DragTracker&) = delete;

  // DRAGDROP_S_DROP or DRAGDROP_S_CANCEL (or the source's error), with the
  // effect the target did.
  HRESULT Run(DWORD* effect);

 private:
  // Takes the next message; false when the loop must end (WM_QUIT).
  bool NextInput();
  void MoveTo(POINT screen);
  void AskOver();
  // The target asked once more where the pointer rests, and the cursor told.
  void AskAgain();
  void Enter(HWND hwnd, IDropTarget* target, POINTL point);
  void Leave();
  void Feedback();
  HRESULT Drop(DWORD* effect);

  IDataObject* data_;
  IDropSource* source_;
  DWORD allowed_;
  // Given back when the drag ends, in place of the effect's cursor.
  HCURSOR cursorBefore_;
  HWND tracker_ = nullptr;
  HWND targetWindow_ = nullptr;
  IDropTarget* target_ = nullptr;
  DWORD effect_ = DROPEFFECT_NONE;
  bool askedOver_ = false;  // the target has answered DragOver since it was entered
  DWORD keys_ = 0;
  POINT point_{};
  BOOL escape_ = FALSE;
};

}  // namespace qw::ole
