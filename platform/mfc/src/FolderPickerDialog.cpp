/*
 * Shows the shell's folder browser behind the CFileDialog interface. DoModal hands its own pointer
 * to the static callback, which preselects the start folder, and leaves the chosen path in the
 * m_ofn.lpstrFile buffer.
 */
#include "FolderPickerDialog.h"

#include <shlobj.h>

CFolderPickerDialog::CFolderPickerDialog(LPCTSTR lpszFolder, DWORD dwFlags, CWnd* pParentWnd, DWORD, BOOL)
    : CFileDialog(TRUE, nullptr, nullptr, dwFlags, nullptr, pParentWnd) {
  if (lpszFolder) startFolder_ = lpszFolder;
}

int CALLBACK CFolderPickerDialog::SelectStartFolder(HWND hwnd, UINT message, LPARAM, LPARAM data) {
  const auto* self = reinterpret_cast<const CFolderPickerDialog*>(data);
  // The selection can be set only once the browser reports that its window is ready; TRUE marks
  // the last argument as a path string, not an item list.
  if (message == BFFM_INITIALIZED && !self->startFolder_.IsEmpty()) {
    ::SendMessageW(hwnd, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(static_cast<LPCTSTR>(self->startFolder_)));
  }
  return 0;
}

INT_PTR CFolderPickerDialog::DoModal() {
  wchar_t displayName[MAX_PATH]{};
  BROWSEINFOW info{};
  info.hwndOwner = OwnerWindow();
  info.pszDisplayName = displayName;
  info.lpszTitle = m_ofn.lpstrTitle;
  info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
  info.lpfn = SelectStartFolder;
  info.lParam = reinterpret_cast<LPARAM>(this);
  PIDLIST_ABSOLUTE chosen = ::SHBrowseForFolderW(&info);
  if (!chosen) return IDCANCEL;
  const BOOL found = ::SHGetPathFromIDListW(chosen, m_ofn.lpstrFile);
  ::CoTaskMemFree(chosen);
  // A chosen item without a file system path counts as a cancel.
  if (!found) return IDCANCEL;
  m_ofn.nFileOffset = 0;
  return IDOK;
}
