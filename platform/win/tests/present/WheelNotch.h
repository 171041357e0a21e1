// A wheel turn sent to an X window, for the presenter tests.
#pragma once

// One notch of the wheel at (x, y) in the window, away from the user when
// `up`, as the X server reports it (a press and release of button 4 or 5).
bool SendWheelNotch(unsigned long window, int x, int y, bool up);
