// Id lists of folders: one item holding the folder's path.
#pragma once

#include <shlobj.h>

#include <optional>
#include <string>

namespace qw::commdlg {

// A new list in task memory (freed with CoTaskMemFree); null when the path
// is too long for an item.
PIDLIST_ABSOLUTE MakeIdList(const std::wstring& path);
// The path a list holds; nullopt for a malformed list.
std::optional<std::wstring> IdListPath(PCIDLIST_ABSOLUTE list);

}  // namespace qw::commdlg
