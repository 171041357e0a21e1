// The file dialog window: a folder's list, a name edit, Open/Save and Cancel.
#pragma once

#include <commdlg.h>

#include <optional>
#include <string>
#include <vector>

namespace qw::commdlg {

// Runs the dialog modally; the chosen paths, or nullopt when cancelled or
// when the window could not be made (the extended error tells which).
std::optional<std::vector<std::wstring>> RunFileDialog(const OPENFILENAMEW& ofn, bool save);

// The folder the dialog opens in: lpstrInitialDir, else the folder of the
// initial name, else the working folder.
std::wstring InitialFolder(const OPENFILENAMEW& ofn);

// The window's title when the caller gives none.
std::wstring DefaultFileDialogTitle(bool save);

}  // namespace qw::commdlg
