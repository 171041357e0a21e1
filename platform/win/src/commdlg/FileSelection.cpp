/*
 * Writes chosen paths into the caller's OPENFILENAMEW and does the name, folder and extension
 * arithmetic for that. StoreFileSelection checks the paths, builds the complete text, compares its
 * length with the buffer, and only then fills the buffer, offsets, title and extension flag.
 * NameOffset is the base of the other helpers: folder and extension are both found relative to it.
 * Each outcome also sets the extended error, with 0 for success.
 */
#include "FileSelection.h"

#include <algorithm>
#include <cwctype>

#include "CommDlgError.h"

namespace qw::commdlg {
namespace {

// Index of the extension's first character within `path`, npos when none.
size_t ExtensionOffset(const std::wstring& path) {
  const size_t nameStart = NameOffset(path);
  const size_t dot = path.rfind(L'.');
  // A dot in the folder part is no extension: in "a.d/file" the dot is at 1 and the name starts at
  // 4.
  if (dot == std::wstring::npos || dot < nameStart) return std::wstring::npos;
  return dot + 1;
}

bool SameText(std::wstring a, std::wstring b) {
  auto lower = [](std::wstring& s) { for (auto& c : s) c = static_cast<wchar_t>(std::towlower(c)); };
  lower(a);
  lower(b);
  return a == b;
}

// The folder part without its last separator, except for a root ("/", "X:\").
std::wstring FolderOf(const std::wstring& path) {
  const size_t offset = NameOffset(path);
  if (offset == 0) return std::wstring();
  const std::wstring folder = path.substr(0, offset - 1);
  // For "X:\a" the cut leaves "X:", and for "/a" it leaves nothing. Both get their separator back,
  // since without it they no longer name the root.
  const bool isRoot = folder.empty() || (folder.size() == 2 && folder[1] == L':');
  return isRoot ? path.substr(0, offset) : folder;
}

// The text to write, "\0"-separated, with its terminators.
std::wstring ResultText(const std::vector<std::wstring>& paths, bool multiple) {
  // The null is appended as a character, so it counts in size() and in the buffer check of
  // StoreFileSelection. For "/d/a" and "/d/b" the multiple form is "/d\0a\0b\0\0", 8 characters.
  if (!multiple) return paths.front() + L'\0';
  std::wstring text = FolderOf(paths.front()) + L'\0';
  for (const auto& path : paths) text += path.substr(NameOffset(path)) + L'\0';
  return text + L'\0';
}

// The multiple form holds the folder just once, so all paths must share it. Folders are compared
// as exact text, so a difference in case or separator counts as another folder. A path without a
// folder or without a name also fails.
bool OneFolder(const std::vector<std::wstring>& paths) {
  const std::wstring folder = FolderOf(paths.front());
  return !folder.empty() && std::all_of(paths.begin(), paths.end(), [&](const std::wstring& path) {
           return FolderOf(path) == folder && NameOffset(path) < path.size();
         });
}

void StoreTitle(OPENFILENAMEW& ofn, const std::wstring& name) {
  if (!ofn.lpstrFileTitle || ofn.nMaxFileTitle == 0) return;
  // A longer name is cut to leave room for the terminator; the zero size was ruled out above, so
  // the subtraction cannot wrap.
  const size_t count = std::min<size_t>(name.size(), ofn.nMaxFileTitle - 1);
  std::copy_n(name.begin(), count, ofn.lpstrFileTitle);
  ofn.lpstrFileTitle[count] = L'\0';
}

void StoreExtensionFlag(OPENFILENAMEW& ofn, const std::wstring& path) {
  // Cleared first, so a flag left from an earlier call does not survive when the extensions agree
  // or no default is given.
  ofn.Flags &= ~static_cast<DWORD>(OFN_EXTENSIONDIFFERENT);
  if (!ofn.lpstrDefExt || !*ofn.lpstrDefExt) return;
  const size_t extension = ExtensionOffset(path);
  // A path without an extension compares as empty text and so differs from a default such as
  // "txt".
  const std::wstring actual = extension == std::wstring::npos ? L"" : path.substr(extension);
  const wchar_t* expected = ofn.lpstrDefExt[0] == L'.' ? ofn.lpstrDefExt + 1 : ofn.lpstrDefExt;
  if (!SameText(actual, expected)) ofn.Flags |= OFN_EXTENSIONDIFFERENT;
}

}  // namespace

size_t NameOffset(const std::wstring& path) {
  const size_t separator = path.find_last_of(L"\\/");
  return separator == std::wstring::npos ? 0 : separator + 1;
}

std::wstring WithDefaultExtension(const std::wstring& path, const wchar_t* defaultExtension) {
  // A name ending in a dot counts as having an extension, an empty one, and is returned unchanged.
  if (!defaultExtension || !*defaultExtension || ExtensionOffset(path) != std::wstring::npos) return path;
  const wchar_t* extension = defaultExtension[0] == L'.' ? defaultExtension + 1 : defaultExtension;
  return path + L'.' + extension;
}

bool StoreFileSelection(OPENFILENAMEW& ofn, const std::vector<std::wstring>& paths) {
  if (paths.empty() || paths.front().empty()) {
    SetExtendedError(FNERR_INVALIDFILENAME);
    return false;
  }
  // Without the multi-select flag, only the first of several paths is written.
  const bool multiple = paths.size() > 1 && (ofn.Flags & OFN_ALLOWMULTISELECT);
  if (multiple && !OneFolder(paths)) {
    SetExtendedError(FNERR_INVALIDFILENAME);
    return false;
  }
  const std::wstring text = ResultText(paths, multiple);
  // The text's length already includes its terminators, so a buffer of exactly that size fits. On
  // failure nothing but the first character is touched.
  if (!ofn.lpstrFile || ofn.nMaxFile < text.size()) {
    if (ofn.lpstrFile && ofn.nMaxFile > 0) ofn.lpstrFile[0] = static_cast<wchar_t>(text.size());
    SetExtendedError(FNERR_BUFFERTOOSMALL);
    return false;
  }
  std::copy(text.begin(), text.end(), ofn.lpstrFile);
  const std::wstring& first = paths.front();
  const size_t extension = ExtensionOffset(first);
  // In the multiple form the first name follows the folder and its null: "/d" puts it at 3. The
  // folder's length is used because a root keeps its separator, so "/" gives 2 where NameOffset
  // would give 1.
  ofn.nFileOffset = static_cast<WORD>(multiple ? FolderOf(first).size() + 1 : NameOffset(first));
  ofn.nFileExtension = static_cast<WORD>(multiple || extension == std::wstring::npos ? 0 : extension);
  StoreTitle(ofn, first.substr(NameOffset(first)));
  StoreExtensionFlag(ofn, first);
  SetExtendedError(0);
  return true;
}

}  // namespace qw::commdlg
