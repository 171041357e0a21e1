// SHBrowseForFolderW: a scripted answer ends the browser at once; otherwise
// the browser window runs.
#include <windows.h>

#include <algorithm>

#include "FileSelection.h"
#include "FolderDialogWindow.h"
#include "ItemIdList.h"
#include "qw/ModalAnswers.h"

using namespace qw::commdlg;

namespace {

// Hands back the last component only: "/home/docs/" gives "docs". Trailing separators go first, or
// the name after the last one would be empty. The root "/" keeps its only character and gives an
// empty name.
void StoreDisplayName(const BROWSEINFOW& info, const std::wstring& folder) {
  if (!info.pszDisplayName) return;
  std::wstring trimmed = folder;
  while (trimmed.size() > 1 && (trimmed.back() == L'/' || trimmed.back() == L'\\')) trimmed.pop_back();
  const std::wstring name = trimmed.substr(NameOffset(trimmed));
  // The record has no field for the buffer's size, so the caller must provide MAX_PATH characters;
  // longer names are cut.
  const size_t count = std::min<size_t>(name.size(), MAX_PATH - 1);
  std::copy_n(name.begin(), count, info.pszDisplayName);
  info.pszDisplayName[count] = L'\0';
}

// The returned list belongs to the caller. It is null for an empty folder, and also when
// MakeIdList fails, by which time the display name has been written.
PIDLIST_ABSOLUTE Deliver(const BROWSEINFOW& info, const std::wstring& folder) {
  if (folder.empty()) return nullptr;
  StoreDisplayName(info, folder);
  return MakeIdList(folder);
}

}  // namespace

WIN_EXTERN_C_BEGIN

PIDLIST_ABSOLUTE WINAPI SHBrowseForFolderW(LPBROWSEINFOW lpbi) {
  if (!lpbi) return nullptr;
  qw::ModalRequest request;
  request.kind = qw::ModalKind::FolderDialog;
  request.owner = lpbi->hwndOwner;
  request.text = lpbi->lpszTitle ? lpbi->lpszTitle : L"";
  request.caption = L"Browse For Folder";
  request.style = lpbi->ulFlags;
  if (const auto answer = qw::TakeModalAnswer(request)) {
    // An answer without a path counts as a cancel, and null is what the caller sees for both.
    if (answer->cancel || answer->paths.empty()) return nullptr;
    return Deliver(*lpbi, answer->paths.front());
  }
  const auto chosen = RunFolderDialog(*lpbi);
  return chosen ? Deliver(*lpbi, *chosen) : nullptr;
}

WIN_EXTERN_C_END
