/*
 * Runs a modal folder browser built from an in-memory dialog template. RunFolderDialog keeps the
 * state on its stack and passes its address to Init, which stores it in the dialog's DWLP_USER
 * slot for the later messages. Double-clicking a row or a BFFM_SETSELECTIONW message goes through
 * Select, which updates the path edit and the list and then notifies the caller's callback. Accept
 * checks the typed path and records the result before the dialog ends with IDOK.
 */
#include "FolderDialogWindow.h"

#include <commdlg.h>
#include <windows.h>

#include "FolderListing.h"
#include "ItemIdList.h"

namespace qw::commdlg {
namespace {

struct FolderDialogState {
  explicit FolderDialogState(const BROWSEINFOW& record) : info(&record) {}

  // Points at the caller's record, which must outlive the dialog; the modal call guarantees that.
  const BROWSEINFOW* info;
  // The folder whose sub-folders are listed, and the base for a relative path typed in the edit.
  std::wstring selection;
  std::vector<std::wstring> subFolders;  // the list's rows after the ".." row
  // Set by Accept only, so it has a meaning only when the dialog ended with IDOK.
  std::wstring chosen;
};

// Must stay the index of the "[..]" row, which FillList adds first.
constexpr int kUpRow = 0;

// The browser speaks the language the program set for the system's windows.
struct FolderDialogTexts {
  const wchar_t* caption;
  const wchar_t* folderLabel;
  const wchar_t* ok;
  const wchar_t* cancel;
  const wchar_t* missing;
};

const FolderDialogTexts& Texts() {
  static constexpr FolderDialogTexts kEnglish{L"Browse For Folder", L"F&older:", L"OK", L"Cancel",
                                              L"The folder does not exist."};
  static constexpr FolderDialogTexts kChinese{L"浏览文件夹", L"文件夹(&O):", L"确定", L"取消", L"文件夹不存在。"};
  // Read at each call, so the language follows the thread's setting at that moment.
  return PRIMARYLANGID(GetThreadUILanguage()) == LANG_CHINESE ? kChinese : kEnglish;
}

qw::DialogTemplate FolderDialogTemplate(const BROWSEINFOW& info) {
  const bool status = info.ulFlags & BIF_STATUSTEXT;
  qw::DialogTemplate dialog;
  const FolderDialogTexts& texts = Texts();
  dialog.caption = texts.caption;
  dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_SETFONT;
  dialog.rect = {0, 0, 240, 196};
  dialog.fontFace = L"MS Sans Serif";
  dialog.fontPointSize = 8;
  dialog.controls = {
      {L"STATIC", stc2, WS_VISIBLE, 0, {7, 6, 226, 20}, info.lpszTitle ? info.lpszTitle : L""},
      {L"STATIC", stc3, static_cast<DWORD>(status ? WS_VISIBLE : 0), 0, {7, 28, 226, 10}, L""},
      {L"LISTBOX", lst1, WS_VISIBLE | WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY, 0, {7, 40, 226, 104}, L""},
      {L"STATIC", -1, WS_VISIBLE, 0, {7, 150, 44, 10}, texts.folderLabel},
      {L"EDIT", edt1, WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0, {54, 148, 179, 12}, L""},
      {L"BUTTON", IDOK, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, {129, 175, 50, 14}, texts.ok},
      {L"BUTTON", IDCANCEL, WS_VISIBLE | WS_TABSTOP, 0, {183, 175, 50, 14}, texts.cancel},
  };
  return dialog;
}

FolderDialogState* StateOf(HWND dialog) {
  return reinterpret_cast<FolderDialogState*>(GetWindowLongPtrW(dialog, DWLP_USER));
}

void Notify(HWND dialog, const FolderDialogState& state, UINT message, LPARAM lParam) {
  if (state.info->lpfn) state.info->lpfn(dialog, message, lParam, state.info->lParam);
}

// Keeps the list box and subFolders in step: row r shows subFolders[r - 1], as row 0 goes up. The
// list box has no LBS_SORT style, so rows stay in the order they are added; sorting there would
// make RowActivated open the wrong folder.
void FillList(HWND dialog, FolderDialogState& state) {
  HWND list = GetDlgItem(dialog, lst1);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"[..]"));
  state.subFolders.clear();
  for (const auto& item : ListFolder(state.selection)) {
    if (!item.isFolder) continue;
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.name.c_str()));
    state.subFolders.push_back(item.name);
  }
}

// Makes `folder` the selection, lists its sub-folders and tells the callback.
void Select(HWND dialog, FolderDialogState& state, const std::wstring& folder) {
  state.selection = folder;
  SetDlgItemTextW(dialog, edt1, folder.c_str());
  FillList(dialog, state);
  // Without a callback there is nobody to receive an id list, so none is made.
  if (!state.info->lpfn) return;
  PIDLIST_ABSOLUTE list = MakeIdList(folder);
  Notify(dialog, state, BFFM_SELCHANGED, reinterpret_cast<LPARAM>(list));
  // The list is valid only during the callback, which must copy what it wants to keep. It may be
  // null for a very long path, and CoTaskMemFree accepts null.
  CoTaskMemFree(list);
}

void RowActivated(HWND dialog, FolderDialogState& state) {
  const int row = static_cast<int>(SendMessageW(GetDlgItem(dialog, lst1), LB_GETCARETINDEX, 0, 0));
  if (row == kUpRow) {
    Select(dialog, state, ParentFolder(state.selection));
  } else if (row > kUpRow && static_cast<size_t>(row) <= state.subFolders.size()) {
    Select(dialog, state, JoinPath(state.selection, state.subFolders[static_cast<size_t>(row) - 1]));
  }
}

void Accept(HWND dialog, FolderDialogState& state) {
  wchar_t typed[4096]{};
  GetDlgItemTextW(dialog, edt1, typed, 4096);
  // An absolute text stands by itself, while "sub" typed under "/home" gives "/home/sub". An
  // emptied edit gives the selection with a separator at its end.
  const std::wstring folder = JoinPath(state.selection, typed);
  if (!IsFolder(folder)) {
    MessageBoxW(dialog, (folder + L"\n" + Texts().missing).c_str(), Texts().caption, MB_OK | MB_ICONEXCLAMATION);
    // The dialog stays open so that the user can correct the path.
    return;
  }
  state.chosen = folder;
  EndDialog(dialog, IDOK);
}

// BFFM_SETSELECTIONW carries a path when wParam is TRUE, else an id list.
void SetSelectionFromCaller(HWND dialog, FolderDialogState& state, WPARAM isPath, LPARAM value) {
  std::optional<std::wstring> folder;
  if (isPath && value) folder = std::wstring(reinterpret_cast<LPCWSTR>(value));
  if (!isPath) folder = IdListPath(reinterpret_cast<PCIDLIST_ABSOLUTE>(value));
  // A null or malformed value, or a path that is no folder, leaves the selection alone. Select
  // reports the change as BFFM_SELCHANGED, so the callback is entered again if it sent this
  // message itself.
  if (folder && IsFolder(*folder)) Select(dialog, state, *folder);
}

INT_PTR Init(HWND dialog, FolderDialogState* state) {
  // Stored before anything else: the callback run by Notify below may send messages whose handlers
  // read the state back through StateOf.
  SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(state));
  const auto root = IdListPath(state->info->pidlRoot);
  // The root only sets the starting folder; the ".." row can still move above it. Without a usable
  // root the browser starts in the working folder.
  state->selection = root && IsFolder(*root) ? *root : WorkingFolder();
  SetDlgItemTextW(dialog, edt1, state->selection.c_str());
  FillList(dialog, *state);
  // Sent last, once edit and list are filled, so a selection the callback makes now replaces the
  // initial one. The initial folder itself is not reported as BFFM_SELCHANGED.
  Notify(dialog, *state, BFFM_INITIALIZED, 0);
  return TRUE;
}

INT_PTR Command(HWND dialog, int id, int code) {
  FolderDialogState& state = *StateOf(dialog);
  if (id == IDOK) Accept(dialog, state);
  if (id == IDCANCEL) EndDialog(dialog, IDCANCEL);
  if (id == lst1 && code == LBN_DBLCLK) RowActivated(dialog, state);
  return TRUE;
}

INT_PTR CALLBACK FolderDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: return Init(dialog, reinterpret_cast<FolderDialogState*>(lParam));
    case WM_COMMAND: return Command(dialog, LOWORD(wParam), HIWORD(wParam));
    case BFFM_SETSELECTIONW: SetSelectionFromCaller(dialog, *StateOf(dialog), wParam, lParam); return TRUE;
    case BFFM_SETSTATUSTEXTW:
      // A null text clears the status line.
      SetDlgItemTextW(dialog, stc3, lParam ? reinterpret_cast<LPCWSTR>(lParam) : L"");
      return TRUE;
    case BFFM_ENABLEOK: EnableWindow(GetDlgItem(dialog, IDOK), lParam != 0); return TRUE;
    default: return FALSE;
  }
}

}  // namespace

std::optional<std::wstring> RunFolderDialog(const BROWSEINFOW& info) {
  // The dialog procedure works on this local through a pointer, which holds because the call below
  // returns only after the dialog has ended.
  FolderDialogState state(info);
  const qw::DialogTemplate dialog = FolderDialogTemplate(info);
  const INT_PTR result = DialogBoxIndirectParamW(nullptr, &dialog, info.hwndOwner, FolderDialogProc,
                                                 reinterpret_cast<LPARAM>(&state));
  // Cancelling and the -1 of a window that could not be made both end here, without telling them
  // apart.
  if (result != IDOK) return std::nullopt;
  return state.chosen;
}

}  // namespace qw::commdlg
