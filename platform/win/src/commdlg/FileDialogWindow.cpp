/*
 * Runs the modal open and save dialog on one FileDialogState, which lives on RunFileDialog's stack
 * and is reached through DWLP_USER once Init has stored it. OpenFolder and FillList keep the
 * folder label, the list rows and state.items in step. Choosing a file goes through the name edit:
 * selecting rows writes names there, and a double click writes one and then calls Accept, as the
 * default button does. Accept reads the edit and either filters, changes folder, or checks the
 * paths, stores them in state.chosen and ends the dialog. The caller's record is only read here.
 */
#include "FileDialogWindow.h"

#include <windows.h>

#include "CommDlgError.h"
#include "FileFilter.h"
#include "FileSelection.h"
#include "FolderListing.h"

namespace qw::commdlg {
namespace {

struct FileDialogState {
  FileDialogState(const OPENFILENAMEW& record, bool isSave) : ofn(&record), save(isSave), filter(record.lpstrFilter) {}

  const OPENFILENAMEW* ofn;
  bool save;
  FileFilter filter;
  // Zero-based and set once by Init; the dialog has no control that changes it.
  size_t filterIndex = 0;
  std::wstring typedPattern;  // a wildcard typed as the name replaces the filter
  std::wstring folder;
  std::vector<FolderItem> items;  // the list's rows after the ".." row
  // Full paths, filled by Accept just before it ends the dialog with IDOK, so never empty on that
  // result.
  std::vector<std::wstring> chosen;
};

constexpr int kUpRow = 0;

// The dialog speaks the language the program set for the system's windows.
struct FileDialogTexts {
  const wchar_t* lookIn;
  const wchar_t* fileName;
  const wchar_t* fileType;
  const wchar_t* save;
  const wchar_t* open;
  const wchar_t* cancel;
  const wchar_t* saveTitle;
  const wchar_t* openTitle;
  // This text and the next two are appended to a path, hence the leading line break or space.
  const wchar_t* noPath;
  const wchar_t* noFile;
  const wchar_t* replace;
};

const FileDialogTexts& Texts() {
  // Both tables are filled by position, so a field added to FileDialogTexts needs its text at the
  // same place in each.
  static constexpr FileDialogTexts kEnglish{L"Look &in:",
                                            L"File &name:",
                                            L"Files of &type:",
                                            L"&Save",
                                            L"&Open",
                                            L"Cancel",
                                            L"Save As",
                                            L"Open",
                                            L"\nThe path does not exist.\nCheck the path and try again.",
                                            L"\nFile not found.\nCheck the file name and try again.",
                                            L" already exists.\nDo you want to replace it?"};
  static constexpr FileDialogTexts kChinese{L"查找范围(&I):",
                                            L"文件名(&N):",
                                            L"文件类型(&T):",
                                            L"保存(&S)",
                                            L"打开(&O)",
                                            L"取消",
                                            L"另存为",
                                            L"打开",
                                            L"\n路径不存在。\n请检查路径后重试。",
                                            L"\n找不到文件。\n请检查文件名后重试。",
                                            L" 已存在。\n要替换它吗?"};
  // Only the primary language is compared, so the regional forms of Chinese share one table.
  return PRIMARYLANGID(GetThreadUILanguage()) == LANG_CHINESE ? kChinese : kEnglish;
}

qw::DialogTemplate FileDialogTemplate(const FileDialogState& state, const std::wstring& title) {
  const bool multiple = state.ofn->Flags & OFN_ALLOWMULTISELECT;
  qw::DialogTemplate dialog;
  dialog.caption = title;
  dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_SETFONT;
  dialog.rect = {0, 0, 280, 172};
  dialog.fontFace = L"MS Sans Serif";
  dialog.fontPointSize = 8;
  // LBS_NOTIFY is needed for the selection and double-click messages that Command handles.
  // LBS_SORT must stay out, or the rows would no longer line up with state.items.
  const DWORD listStyle = WS_VISIBLE | WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY |
                          static_cast<DWORD>(multiple ? LBS_EXTENDEDSEL : 0);
  dialog.controls = {
      {L"STATIC", -1, WS_VISIBLE, 0, {7, 7, 40, 10}, Texts().lookIn},
      {L"STATIC", stc4, WS_VISIBLE, 0, {50, 7, 223, 10}, L""},
      {L"LISTBOX", lst1, listStyle, 0, {7, 20, 266, 108}, L""},
      {L"STATIC", -1, WS_VISIBLE, 0, {7, 136, 46, 10}, Texts().fileName},
      {L"EDIT", edt1, WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0, {55, 134, 160, 12}, L""},
      {L"STATIC", -1, WS_VISIBLE, 0, {7, 153, 46, 10}, Texts().fileType},
      {L"STATIC", stc2, WS_VISIBLE, 0, {55, 153, 160, 10}, L""},
      {L"BUTTON", IDOK, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, {223, 133, 50, 14},
       state.save ? Texts().save : Texts().open},
      {L"BUTTON", IDCANCEL, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, {223, 151, 50, 14}, Texts().cancel},
  };
  return dialog;
}

FileDialogState* StateOf(HWND dialog) {
  return reinterpret_cast<FileDialogState*>(GetWindowLongPtrW(dialog, DWLP_USER));
}

std::wstring ItemText(HWND dialog, int id) {
  HWND item = GetDlgItem(dialog, id);
  const int length = GetWindowTextLengthW(item);
  // One character more for the terminator GetWindowTextW writes; the resize below drops it.
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  GetWindowTextW(item, text.data(), length + 1);
  text.resize(static_cast<size_t>(length));
  return text;
}

bool Shows(const FileDialogState& state, const FolderItem& item) {
  // Folders are shown whatever the filter, so the user can still browse to matching files.
  if (item.isFolder) return true;
  if (!state.typedPattern.empty()) return FileFilter::WildcardMatch(state.typedPattern, item.name);
  return state.filter.Matches(state.filterIndex, item.name);
}

void FillList(HWND dialog, FileDialogState& state) {
  SetDlgItemTextW(dialog, stc4, state.folder.c_str());
  HWND list = GetDlgItem(dialog, lst1);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  // Takes row 0 (kUpRow), which is why state.items[0] is row 1.
  SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"[..]"));
  state.items.clear();
  for (auto& item : ListFolder(state.folder)) {
    if (!Shows(state, item)) continue;
    const std::wstring row = item.isFolder ? L"[" + item.name + L"]" : item.name;
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.c_str()));
    // The move comes last because the tests and the row text still read the item. Pushing exactly
    // one item per added row keeps ItemAt right.
    state.items.push_back(std::move(item));
  }
}

void ShowFilterLabel(HWND dialog, const FileDialogState& state) {
  const auto& entries = state.filter.Entries();
  std::wstring label = state.typedPattern;
  // filterIndex is 0 even when the filter has no entries, so the bound is checked here.
  if (label.empty() && state.filterIndex < entries.size()) label = entries[state.filterIndex].label;
  SetDlgItemTextW(dialog, stc2, label.c_str());
}

void OpenFolder(HWND dialog, FileDialogState& state, const std::wstring& folder) {
  state.folder = folder;
  FillList(dialog, state);
}

std::wstring InitialName(const OPENFILENAMEW& ofn) {
  if (!ofn.lpstrFile || !*ofn.lpstrFile) return L"";
  const std::wstring initial = ofn.lpstrFile;
  return initial.substr(NameOffset(initial));
}

// The names in the edit: one name, or several in double quotes.
std::vector<std::wstring> TypedNames(const std::wstring& text) {
  std::vector<std::wstring> names;
  // Without quotes the whole text is one name, spaces included.
  if (text.find(L'"') == std::wstring::npos) {
    if (!text.empty()) names.push_back(text);
    return names;
  }
  size_t open = text.find(L'"');
  while (open != std::wstring::npos) {
    // For "a.txt" "b.txt" the first pair is at 0 and 6 and gives a.txt; the search goes on at 7
    // and finds 8. An unclosed quote ends the scan, empty pairs are skipped and text outside
    // quotes is ignored.
    const size_t close = text.find(L'"', open + 1);
    if (close == std::wstring::npos) break;
    if (close > open + 1) names.push_back(text.substr(open + 1, close - open - 1));
    open = text.find(L'"', close + 1);
  }
  return names;
}

int Ask(HWND dialog, const std::wstring& text, UINT style) {
  wchar_t title[256]{};
  GetWindowTextW(dialog, title, 256);
  return MessageBoxW(dialog, text.c_str(), title, style);
}

// Whether `path` may be handed back; asks or warns as the flags say.
bool Acceptable(HWND dialog, const FileDialogState& state, const std::wstring& path) {
  const DWORD flags = state.ofn->Flags;
  const size_t offset = NameOffset(path);
  // Drops the last character of the folder part, except at offset 1, where cutting it would leave
  // an empty folder. The folder must exist for open and save alike.
  if (offset > 0 && !IsFolder(path.substr(0, offset > 1 ? offset - 1 : 1))) {
    Ask(dialog, path + Texts().noPath, MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  const bool exists = PathExists(path);
  if (!state.save && (flags & OFN_FILEMUSTEXIST) && !exists) {
    Ask(dialog, path + Texts().noFile, MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  if (state.save && (flags & OFN_OVERWRITEPROMPT) && exists) {
    return Ask(dialog, path + Texts().replace, MB_YESNO | MB_ICONEXCLAMATION) == IDYES;
  }
  return true;
}

// Open or Save pressed: a folder opens, a wildcard filters, files end the dialog.
void Accept(HWND dialog, FileDialogState& state) {
  const std::vector<std::wstring> names = TypedNames(ItemText(dialog, edt1));
  if (names.empty()) return;
  if (names.size() == 1) {
    if (FileFilter::HasWildcard(names.front())) {
      // The wildcard stays in force, in other folders too, until another one is typed.
      state.typedPattern = names.front();
      ShowFilterLabel(dialog, state);
      FillList(dialog, state);
      return;
    }
    const std::wstring path = JoinPath(state.folder, names.front());
    // Tested before the default extension is added, so typing docs opens a folder of that name
    // rather than becoming docs.txt.
    if (IsFolder(path)) {
      OpenFolder(dialog, state, path);
      SetDlgItemTextW(dialog, edt1, L"");
      return;
    }
  }
  const bool multiple = state.ofn->Flags & OFN_ALLOWMULTISELECT;
  std::vector<std::wstring> paths;
  for (const auto& name : names) {
    const std::wstring path = WithDefaultExtension(JoinPath(state.folder, name), state.ofn->lpstrDefExt);
    // One refused path leaves the dialog open with state.chosen untouched, since paths is still
    // local. OFN_NOVALIDATE skips the folder check as well as both file checks.
    if (!(state.ofn->Flags & OFN_NOVALIDATE) && !Acceptable(dialog, state, path)) return;
    paths.push_back(path);
    // Without OFN_ALLOWMULTISELECT only the first name counts.
    if (!multiple) break;
  }
  state.chosen = std::move(paths);
  EndDialog(dialog, IDOK);
}

std::vector<int> SelectedRows(HWND list, bool multiple) {
  if (!multiple) {
    const int row = static_cast<int>(SendMessageW(list, LB_GETCURSEL, 0, 0));
    return row == LB_ERR ? std::vector<int>{} : std::vector<int>{row};
  }
  const int count = static_cast<int>(SendMessageW(list, LB_GETSELCOUNT, 0, 0));
  // Covers both an empty selection and LB_ERR, which is negative.
  if (count <= 0) return {};
  std::vector<int> rows(static_cast<size_t>(count));
  SendMessageW(list, LB_GETSELITEMS, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(rows.data()));
  return rows;
}

const FolderItem* ItemAt(const FileDialogState& state, int row) {
  // Row 1 is items[0] and row items.size() is the last; the ".." row and LB_ERR give null.
  if (row <= kUpRow || static_cast<size_t>(row) > state.items.size()) return nullptr;
  return &state.items[static_cast<size_t>(row) - 1];
}

// Selecting files in the list puts their names in the edit.
void SelectionChanged(HWND dialog, FileDialogState& state) {
  const bool multiple = state.ofn->Flags & OFN_ALLOWMULTISELECT;
  std::vector<std::wstring> names;
  for (int row : SelectedRows(GetDlgItem(dialog, lst1), multiple)) {
    const FolderItem* item = ItemAt(state, row);
    if (item && !item->isFolder) names.push_back(item->name);
  }
  // Selecting only folders or the ".." row leaves the typed name alone.
  if (names.empty()) return;
  std::wstring text = names.front();
  if (names.size() > 1) {
    text.clear();
    // Two or more names are quoted so that TypedNames can split them again.
    for (const auto& name : names) text += (text.empty() ? L"\"" : L" \"") + name + L"\"";
  }
  SetDlgItemTextW(dialog, edt1, text.c_str());
}

// A double click opens a folder (or the one above) and chooses a file.
void RowActivated(HWND dialog, FileDialogState& state) {
  // The caret row is the one double-clicked, in single and in multiple selection alike.
  const int row = static_cast<int>(SendMessageW(GetDlgItem(dialog, lst1), LB_GETCARETINDEX, 0, 0));
  if (row == kUpRow) {
    OpenFolder(dialog, state, ParentFolder(state.folder));
    return;
  }
  const FolderItem* item = ItemAt(state, row);
  if (!item) return;
  if (item->isFolder) {
    // item points into state.items, which FillList clears, so it must not be used after this call.
    OpenFolder(dialog, state, JoinPath(state.folder, item->name));
    return;
  }
  SetDlgItemTextW(dialog, edt1, item->name.c_str());
  Accept(dialog, state);
}

INT_PTR Init(HWND dialog, FileDialogState* state) {
  SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(state));
  const size_t index = state->ofn->nFilterIndex > 0 ? state->ofn->nFilterIndex - 1 : 0;
  // nFilterIndex counts from 1; with two entries, 2 gives index 1, while 0 and 3 both fall back to
  // the first.
  state->filterIndex = index < state->filter.Entries().size() ? index : 0;
  state->folder = InitialFolder(*state->ofn);
  FillList(dialog, *state);
  ShowFilterLabel(dialog, *state);
  SetDlgItemTextW(dialog, edt1, InitialName(*state->ofn).c_str());
  SetFocus(GetDlgItem(dialog, edt1));
  // FALSE because the focus was set by hand; TRUE would let the dialog manager move it to the
  // first tab stop, the list.
  return FALSE;
}

INT_PTR Command(HWND dialog, int id, int code) {
  FileDialogState& state = *StateOf(dialog);
  if (id == IDOK) Accept(dialog, state);
  if (id == IDCANCEL) EndDialog(dialog, IDCANCEL);
  if (id == lst1 && code == LBN_SELCHANGE) SelectionChanged(dialog, state);
  if (id == lst1 && code == LBN_DBLCLK) RowActivated(dialog, state);
  return TRUE;
}

INT_PTR CALLBACK FileDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: return Init(dialog, reinterpret_cast<FileDialogState*>(lParam));
    case WM_COMMAND: return Command(dialog, LOWORD(wParam), HIWORD(wParam));
    default: return FALSE;
  }
}

}  // namespace

std::wstring InitialFolder(const OPENFILENAMEW& ofn) {
  if (ofn.lpstrInitialDir && IsFolder(ofn.lpstrInitialDir)) return ofn.lpstrInitialDir;
  // The folder of the name in lpstrFile counts only when lpstrInitialDir is missing or not a
  // folder; the working folder is the last resort.
  if (ofn.lpstrFile && *ofn.lpstrFile) {
    const std::wstring initial = ofn.lpstrFile;
    const size_t offset = NameOffset(initial);
    if (offset > 0 && IsFolder(initial.substr(0, offset))) return initial.substr(0, offset > 1 ? offset - 1 : 1);
  }
  return WorkingFolder();
}

std::wstring DefaultFileDialogTitle(bool save) { return save ? Texts().saveTitle : Texts().openTitle; }

std::optional<std::vector<std::wstring>> RunFileDialog(const OPENFILENAMEW& ofn, bool save) {
  FileDialogState state(ofn, save);
  const std::wstring title = ofn.lpstrTitle && *ofn.lpstrTitle ? ofn.lpstrTitle : DefaultFileDialogTitle(save);
  const qw::DialogTemplate dialog = FileDialogTemplate(state, title);
  const INT_PTR result =
      DialogBoxIndirectParamW(ofn.hInstance, &dialog, ofn.hwndOwner, FileDialogProc, reinterpret_cast<LPARAM>(&state));
  if (result == -1) {
    SetExtendedError(CDERR_INITIALIZATION);
    return std::nullopt;
  }
  // A cancel thus reports 0, which tells it from a failure to make the window.
  SetExtendedError(0);
  if (result != IDOK) return std::nullopt;
  return state.chosen;
}

}  // namespace qw::commdlg
