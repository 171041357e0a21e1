#include "XTPBrowseDialog.h"

#include <shlobj.h>

CXTPBrowseDialog::CXTPBrowseDialog(CWnd* pParent) : m_pParent(pParent) {}

int CALLBACK CXTPBrowseDialog::OnBrowseEvent(HWND hwnd, UINT message, LPARAM, LPARAM data) {
  const auto* dialog = reinterpret_cast<const CXTPBrowseDialog*>(data);
  if (message == BFFM_INITIALIZED && !dialog->m_strSelPath.IsEmpty()) {
    ::SendMessageW(hwnd, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(dialog->m_strSelPath.GetString()));
  }
  return 0;
}

INT_PTR CXTPBrowseDialog::DoModal() {
  wchar_t name[MAX_PATH] = {};
  BROWSEINFOW info{};
  info.hwndOwner = m_pParent != nullptr ? m_pParent->GetSafeHwnd() : nullptr;
  info.pszDisplayName = name;
  info.lpszTitle = m_strTitle;
  info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
  info.lpfn = &CXTPBrowseDialog::OnBrowseEvent;
  info.lParam = reinterpret_cast<LPARAM>(this);
  PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
  if (chosen == nullptr) return IDCANCEL;
  wchar_t path[MAX_PATH] = {};
  const BOOL ok = SHGetPathFromIDListW(chosen, path);
  ILFree(chosen);
  if (!ok) return IDCANCEL;
  m_strSelPath = path;
  return IDOK;
}
