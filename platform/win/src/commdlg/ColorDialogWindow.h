// The colour dialog window: basic and custom colour swatches, and when fully
// open the red, green and blue values with "Add to Custom Colors".
#pragma once

#include <commdlg.h>

#include <optional>

namespace qw::commdlg {

// Runs the dialog modally; the chosen colour (custom colours written back),
// or nullopt when cancelled or when the window could not be made.
std::optional<COLORREF> RunColorDialog(const CHOOSECOLORW& cc);

}  // namespace qw::commdlg
