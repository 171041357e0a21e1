// What a file or folder dialog lists: the entries of one folder, and the
// path arithmetic of moving between folders.
#pragma once

#include <string>
#include <vector>

namespace qw::commdlg {

struct FolderItem {
  std::wstring name;
  bool isFolder = false;
};

// Sub-folders first, then files, each sorted by name; hidden entries (".x")
// are left out. Empty when the folder cannot be read.
std::vector<FolderItem> ListFolder(const std::wstring& folder);

// `name` when it is absolute, else `folder` joined with it.
std::wstring JoinPath(const std::wstring& folder, const std::wstring& name);
// The folder above; the folder itself at the root.
std::wstring ParentFolder(const std::wstring& folder);
bool IsFolder(const std::wstring& path);
bool PathExists(const std::wstring& path);
// The calling process's working folder.
std::wstring WorkingFolder();

}  // namespace qw::commdlg
