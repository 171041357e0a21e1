// The folder browser window: the sub-folders of the selection, the selected
// path (which can be typed), OK and Cancel, and the caller's callback.
#pragma once

#include <shlobj.h>

#include <optional>
#include <string>

namespace qw::commdlg {

// Runs the browser modally; the chosen folder, or nullopt when cancelled or
// when the window could not be made.
std::optional<std::wstring> RunFolderDialog(const BROWSEINFOW& info);

}  // namespace qw::commdlg
