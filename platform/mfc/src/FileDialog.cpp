/*
 * Runs the system's open and save dialogs and takes the chosen paths apart. The constructor points
 * m_ofn at buffers inside the object, DoModal lets Windows fill them, and the getters then read
 * those buffers directly. HoldsSeveralFiles decides which of two buffer layouts applies: one full
 * path, or a folder followed by separate names.
 */
#include "FileDialog.h"

#include <cwchar>

namespace {

int NameStart(const CString& path) {
  const int slash = path.ReverseFind(L'/');
  const int backslash = path.ReverseFind(L'\\');
  return (slash > backslash ? slash : backslash) + 1;
}

int ExtensionDot(const CString& name) { return name.ReverseFind(L'.'); }

CString JoinFolder(const CString& folder, const CString& name) {
  if (folder.IsEmpty()) return name;
  const wchar_t last = folder[folder.GetLength() - 1];
  if (last == L'/' || last == L'\\') return folder + name;
  // Follows the separator style already used in the folder, with the backslash as the default.
  return folder + (folder.Find(L'/') >= 0 ? L"/" : L"\\") + name;
}

}  // namespace

CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt, LPCTSTR lpszFileName, DWORD dwFlags,
                         LPCTSTR lpszFilter, CWnd* pParentWnd, DWORD, BOOL)
    : CCommonDialog(pParentWnd), m_bOpenFileDialog(bOpenFileDialog) {
  m_ofn.lStructSize = sizeof(m_ofn);
  // These pointers lead into this object, so it must stay in place while m_ofn is in use.
  m_ofn.lpstrFile = fileName_;
  m_ofn.nMaxFile = MAX_PATH;
  m_ofn.lpstrFileTitle = fileTitle_;
  m_ofn.nMaxFileTitle = MAX_PATH;
  m_ofn.Flags = dwFlags | OFN_EXPLORER;
  if (lpszDefExt) {
    defaultExt_ = lpszDefExt;
    m_ofn.lpstrDefExt = defaultExt_;
  }
  if (lpszFileName) wcsncpy(fileName_, lpszFileName, MAX_PATH - 1);
  if (lpszFilter) {
    filter_ = lpszFilter;
    // Windows expects null-separated pairs ending in an empty string. "Text|*.txt||" becomes
    // "Text", "*.txt" and the double null that ends the list.
    filter_.Replace(L'|', L'\0');
    m_ofn.lpstrFilter = filter_;
  }
}

INT_PTR CFileDialog::DoModal() {
  m_ofn.hwndOwner = OwnerWindow();
  const BOOL chosen = m_bOpenFileDialog ? ::GetOpenFileNameW(&m_ofn) : ::GetSaveFileNameW(&m_ofn);
  // A failed dialog also gives IDCANCEL, just like a user who cancels.
  return chosen ? IDOK : IDCANCEL;
}

bool CFileDialog::HoldsSeveralFiles() const {
  // A null just before the file offset marks the multiple layout. In "C:\dir", null, "a.txt" the
  // offset is 7 and index 6 is null; in "C:\dir\a.txt" index 6 is the backslash.
  return (m_ofn.Flags & OFN_ALLOWMULTISELECT) && m_ofn.lpstrFile && m_ofn.nFileOffset > 0 &&
         m_ofn.lpstrFile[m_ofn.nFileOffset - 1] == L'\0';
}

// With several files chosen this is only their folder; use GetNextPathName for the full paths.
CString CFileDialog::GetPathName() const { return m_ofn.lpstrFile ? CString(m_ofn.lpstrFile) : CString(); }

CString CFileDialog::GetFileName() const {
  // Gives the first name of the selection.
  if (HoldsSeveralFiles()) return CString(m_ofn.lpstrFile + m_ofn.nFileOffset);
  const CString path = GetPathName();
  return path.Mid(NameStart(path));
}

CString CFileDialog::GetFileExt() const {
  const CString name = GetFileName();
  const int dot = ExtensionDot(name);
  return dot < 0 ? CString() : name.Mid(dot + 1);
}

CString CFileDialog::GetFileTitle() const {
  const CString name = GetFileName();
  const int dot = ExtensionDot(name);
  return dot < 0 ? name : name.Left(dot);
}

CString CFileDialog::GetFolderPath() const {
  const CString path = GetPathName();
  if (HoldsSeveralFiles()) return path;
  const int start = NameStart(path);
  if (start == 0) return CString();
  // Drops the separator, except when it is the whole folder: "/a.txt" gives "/", while
  // "C:\dir\a.txt" gives "C:\dir".
  return path.Left(start > 1 ? start - 1 : start);
}

POSITION CFileDialog::GetStartPosition() const {
  // The position is an address inside the file buffer, so it does not outlast a change to that
  // buffer.
  return m_ofn.lpstrFile && *m_ofn.lpstrFile ? reinterpret_cast<POSITION>(m_ofn.lpstrFile) : nullptr;
}

CString CFileDialog::GetNextPathName(POSITION& pos) const {
  const wchar_t* at = reinterpret_cast<const wchar_t*>(pos);
  if (!at) return CString();
  if (!HoldsSeveralFiles()) {
    pos = nullptr;
    return CString(at);
  }
  // The first call still points at the folder and skips to the first name.
  if (at == m_ofn.lpstrFile) at += m_ofn.nFileOffset;
  const CString name(at);
  // Steps over the name and its null. With "a.txt" at 7 the next name starts at 13; an empty
  // string there ends the list and sets pos to null.
  at += name.GetLength() + 1;
  pos = *at ? reinterpret_cast<POSITION>(const_cast<wchar_t*>(at)) : nullptr;
  return JoinFolder(CString(m_ofn.lpstrFile), name);
}
