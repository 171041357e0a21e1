// The file names a file dialog hands back in the caller's OPENFILENAMEW.
#pragma once

#include <commdlg.h>

#include <string>
#include <vector>

namespace qw::commdlg {

// The name with the default extension added when it has none ("" keeps it).
std::wstring WithDefaultExtension(const std::wstring& path, const wchar_t* defaultExtension);
// Position just after the last '\' or '/', 0 when there is none.
size_t NameOffset(const std::wstring& path);

// Writes one path, or for several files of one folder "folder\0name\0name\0\0",
// with nFileOffset, nFileExtension, the file title and the extension flag.
// False with the extended error set when the paths do not fit (the size
// needed then goes into the first character) or cannot be written.
bool StoreFileSelection(OPENFILENAMEW& ofn, const std::vector<std::wstring>& paths);

}  // namespace qw::commdlg
