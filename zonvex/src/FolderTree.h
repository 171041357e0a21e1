// Creation of a folder with its missing parents.
#pragma once

#include <string>

// True when the folder exists afterwards. Either separator is accepted.
bool CreateFolderTree(const std::wstring& folder);
bool FolderExists(const std::wstring& folder);
