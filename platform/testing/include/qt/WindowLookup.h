// Finding windows from tests: top-level windows and all their descendants,
// searched depth first in z-order (top-level windows from the top down).
#pragma once

#include <string>

#include "win/base.h"

namespace qt {

// The first window of the class (compared without case, as class names are);
// within `root` and its descendants when given, else everywhere. Null when none.
HWND FindWindowByClass(const std::wstring& className, HWND root = nullptr);
// The first window whose text is exactly `text`.
HWND FindWindowByText(const std::wstring& text, HWND root = nullptr);
// The first descendant of `parent` with the control id (any depth, so
// controls inside group frames or child dialogs are found too).
HWND FindControlById(HWND parent, int id);

}  // namespace qt
