// The map's toolbar: buttons 1 to 22 in a row at the top right, each shown
// or hidden and with a state the caller may change.
#pragma once

#include <cairo.h>

#include <array>

#include <windows.h>

namespace vuz {

class TextPainter;

enum ToolButton {
  kToolPoint = 1,
  kToolRectangle = 2,
  kToolPolygon = 3,
  kToolSearchArea = 4,
  kToolMaximise = 5,
  kToolPanel = 6,
  kToolMapTypeMenu = 7,
  kToolSaveView = 8,
  kToolLine = 9,
  kToolCircle = 10,
  kToolMeasureDistance = 11,
  kToolMeasureArea = 12,
  kToolZoomIn = 13,
  kToolZoomOut = 14,
  kToolPan = 15,
  kToolHome = 16,
  kToolClear = 17,
  kToolNextMapType = 18,
  kToolCluster = 19,
  kToolNames = 20,
  kToolFitVehicles = 21,
  kToolScaleBar = 22,
};

class Toolbar {
 public:
  static constexpr int kButtons = 22;

  Toolbar();
  bool Show(int button, bool show);
  bool SetState(int button, int state);
  bool Visible(int button) const { return Valid(button) && visible_[button]; }
  int State(int button) const { return Valid(button) ? state_[button] : 0; }
  void SetActive(int button) { active_ = button; }
  // A switch button that is on looks pressed.
  void SetChecked(int button, bool checked);
  bool Checked(int button) const { return Valid(button) && checked_[button]; }
  // The tip of a button in its present state.
  static const wchar_t* Tip(int button, int state, bool chinese);

  // Lays the visible buttons out from the right edge of a window this wide.
  void Draw(cairo_t* cr, int windowWidth, TextPainter& text);
  // The button at a point of the last layout, or 0.
  int HitTest(int x, int y) const;
  // The centre of a button of the last layout; false when it was not drawn.
  bool Centre(int button, int* x, int* y) const;
  // A button's rectangle in the last layout; empty when it was not drawn.
  RECT ButtonRect(int button) const;
  // The bottom of the band the buttons take; 0 when none is shown.
  int Bottom() const;

 private:
  static bool Valid(int button) { return button >= 1 && button <= kButtons; }
  std::array<bool, kButtons + 1> visible_{};
  std::array<bool, kButtons + 1> checked_{};
  std::array<int, kButtons + 1> state_{};
  std::array<int, kButtons + 1> left_{};
  int top_ = 8;
  int active_ = 0;
};

}  // namespace vuz
