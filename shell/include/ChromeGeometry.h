// Placement arithmetic of the main window's top bar and the texts of its
// status bar, apart from the windows so they can be checked alone.
#pragma once

#include <afxwin.h>

#include <cstdint>

// The x of the first tab button of a row of `count` buttons `width` wide, 6
// pixels apart, in the bar's client rectangle: 0 starts at 314, 2 ends the
// row `apartFrame` pixels before the right edge, anything else centres it.
int TopTabRowStart(int direction, int apartFrame, const CRect& client, int count, int width);

// Where a picture of `width` x `height` goes in `area`: natural size when it
// fits, else scaled down to the area's height or width keeping its shape;
// vertically centred, against the right edge when `right` is set.
CRect FitLogoRect(const CRect& area, int width, int height, bool right);

// "label: hh:mm:ss", or "label: d hh:mm:ss" once a whole day has passed.
CString FormatRunTime(const CString& label, uint64_t elapsedMs);

// `part` as a percentage of `all` with two decimals; 0.00 without vehicles.
CString FormatRate(const CString& label, int part, int all, bool first);
