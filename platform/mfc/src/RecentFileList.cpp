/*
 * Keeps a fixed number of recently used paths, newest first, with empty strings in unused slots.
 * Add and Remove shift entries within those slots, and ReadList and WriteList exchange them with
 * the application's profile under numbered entry names. GetDisplayName makes a shortened copy for
 * display and leaves the stored path whole. Changes reach the profile only when WriteList is
 * called.
 */
#include "RecentFileList.h"

#include <algorithm>
#include <cwctype>
#include <string>

#include "WinApp.h"

namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// Compares text alone, ignoring case and treating both slashes as equal, without asking the file
// system.
bool SamePath(const CString& a, const CString& b) {
  if (a.GetLength() != b.GetLength()) return false;
  for (int i = 0; i < a.GetLength(); ++i) {
    const wchar_t ca = a[i];
    const wchar_t cb = b[i];
    if (IsSeparator(ca) && IsSeparator(cb)) continue;
    if (std::towlower(ca) != std::towlower(cb)) return false;
  }
  return true;
}

bool HasFolder(const CString& path) {
  if (path.GetLength() >= 2 && std::iswalpha(path[0]) && path[1] == L':') return true;  // a drive
  for (int i = 0; i < path.GetLength(); ++i) {
    if (IsSeparator(path[i])) return true;
  }
  return false;
}

CString Qualified(LPCTSTR path) {
  CString qualified(path);
  // Only a bare file name is joined to the current directory; anything with a drive or separator
  // stays as given.
  if (qualified.IsEmpty() || HasFolder(qualified)) return qualified;
  WCHAR folder[MAX_PATH] = {};
  const DWORD length = GetCurrentDirectoryW(MAX_PATH, folder);
  // Zero means failure, and MAX_PATH or more means the buffer was too small; the bare name is kept
  // in both cases.
  if (length == 0 || length >= MAX_PATH) return qualified;
  CString result(folder);
  if (!IsSeparator(result[result.GetLength() - 1])) result += L'\\';
  return result + qualified;
}

int LastSeparator(const CString& path) {
  for (int i = path.GetLength() - 1; i >= 0; --i) {
    if (IsSeparator(path[i])) return i;
  }
  return -1;
}

// The part that must stay in front: "C:\", "\\server\share\" or a leading separator.
int RootLength(const CString& path) {
  // "C:\a" gives 3 and "C:a" gives 2. For "\\srv\pub\f" the count runs past the second separator
  // after the server name, giving 10.
  if (path.GetLength() >= 2 && path[1] == L':') {
    return path.GetLength() >= 3 && IsSeparator(path[2]) ? 3 : 2;
  }
  if (path.GetLength() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
    int separators = 0;
    for (int i = 2; i < path.GetLength(); ++i) {
      if (IsSeparator(path[i]) && ++separators == 2) return i + 1;
    }
    return path.GetLength();
  }
  return !path.IsEmpty() && IsSeparator(path[0]) ? 1 : 0;
}

// Shortens "root\a\b\c\name" to "root\...\c\name" with as many trailing
// folders as fit in `limit` characters.
CString Abbreviated(const CString& path, int limit, bool atLeastName) {
  // A limit of zero or less means no shortening. Cutting from the left keeps as many trailing
  // folders as fit: "C:\alpha\beta\name.txt" has 22 characters, so a limit of 20 gives
  // "C:\...\beta\name.txt" and 15 gives "C:\...\name.txt". At 10 just the name fits, and it is
  // returned if atLeastName is set, otherwise an empty string.
  if (limit <= 0 || path.GetLength() <= limit) return path;
  const int nameStart = LastSeparator(path) + 1;
  const CString name = path.Mid(nameStart);
  if (name.GetLength() > limit) return atLeastName ? name : CString();
  const int root = RootLength(path);
  const CString prefix = path.Left(root) + L"...";
  for (int cut = root; cut < nameStart; ++cut) {
    if (!IsSeparator(path[cut])) continue;
    const CString candidate = prefix + path.Mid(cut);
    if (candidate.GetLength() <= limit) return candidate;
  }
  const CString shortest = prefix + L"\\" + name;
  if (shortest.GetLength() <= limit) return shortest;
  return atLeastName ? name : CString();
}

}  // namespace

CRecentFileList::CRecentFileList(UINT nStart, LPCTSTR lpszSection, LPCTSTR lpszEntryFormat, int nSize,
                                 int nMaxDispLen)
    : m_strSectionName(lpszSection),
      m_strEntryFormat(lpszEntryFormat),
      m_nStart(nStart),
      m_nSize(std::max(nSize, 0)),
      m_nMaxDisplayLength(nMaxDispLen),
      m_arrNames(static_cast<size_t>(std::max(nSize, 0))) {}

CString& CRecentFileList::operator[](int nIndex) {
  // Gives a bad index something to refer to. It is shared by all lists and emptied on each such
  // access, so text written to it doesn't last.
  static CString outside;
  if (nIndex < 0 || nIndex >= m_nSize) {
    outside.Empty();
    return outside;
  }
  return m_arrNames[static_cast<size_t>(nIndex)];
}

void CRecentFileList::Add(LPCTSTR lpszPathName) {
  if (!lpszPathName || !*lpszPathName || m_nSize == 0) return;
  const CString path = Qualified(lpszPathName);
  // Starts at the last slot, so a new path pushes out the oldest entry. With A, B, C, adding D
  // gives D, A, B, while adding B again gives B, A, C.
  int found = m_nSize - 1;
  for (int i = 0; i < m_nSize; ++i) {
    if (SamePath(m_arrNames[i], path)) {
      found = i;
      break;
    }
  }
  for (int i = found; i > 0; --i) m_arrNames[i] = m_arrNames[i - 1];
  m_arrNames[0] = path;
}

void CRecentFileList::Remove(int nIndex) {
  if (nIndex < 0 || nIndex >= m_nSize) return;
  for (int i = nIndex; i < m_nSize - 1; ++i) m_arrNames[i] = m_arrNames[i + 1];
  // After the shift the last slot still repeats its neighbour, so it is cleared.
  m_arrNames[m_nSize - 1].Empty();
}

// Returns FALSE for a bad index or an empty slot. TRUE can still come with an empty strName, when
// even the bare name exceeds the display limit and bAtLeastName is FALSE.
BOOL CRecentFileList::GetDisplayName(CString& strName, int nIndex, LPCTSTR lpszCurDir, int nCurDir,
                                     BOOL bAtLeastName) const {
  strName.Empty();
  if (nIndex < 0 || nIndex >= m_nSize || m_arrNames[nIndex].IsEmpty()) return FALSE;
  CString path = m_arrNames[nIndex];
  if (lpszCurDir && nCurDir > 0 && nCurDir < path.GetLength() && SamePath(path.Left(nCurDir), CString(lpszCurDir).Left(nCurDir))) {
    int start = nCurDir;
    if (IsSeparator(path[start])) ++start;
    if (LastSeparator(path) < start) path = path.Mid(start);
  }
  strName = Abbreviated(path, m_nMaxDisplayLength, bAtLeastName != FALSE);
  return TRUE;
}

// The number replaces the format's first "%d"; the rest is taken literally,
// so a format with other conversions cannot read arguments that are not there.
CString CRecentFileList::EntryName(int index) const {
  // The start number is added to the index, so "File%d" with a start of 1 names slot 0 "File1".
  // Without a "%d" the number goes at the end, which keeps the entry names distinct.
  const CString number(std::to_wstring(static_cast<long long>(index) + m_nStart).c_str());
  const int at = m_strEntryFormat.Find(L"%d");
  if (at < 0) return m_strEntryFormat + number;
  return m_strEntryFormat.Left(at) + number + m_strEntryFormat.Mid(at + 2);
}

void CRecentFileList::ReadList() {
  CWinApp* app = AfxGetApp();
  // Without an application object there is no profile to read, and the list stays as it was.
  if (!app) return;
  for (int i = 0; i < m_nSize; ++i) {
    m_arrNames[i] = app->GetProfileString(m_strSectionName, EntryName(i), L"");
  }
}

void CRecentFileList::WriteList() {
  CWinApp* app = AfxGetApp();
  if (!app) return;
  for (int i = 0; i < m_nSize; ++i) {
    const CString entry = EntryName(i);
    if (m_arrNames[i].IsEmpty()) {
      // A null value deletes the entry, so a path removed from the list doesn't return at the next
      // ReadList.
      app->WriteProfileString(m_strSectionName, entry, nullptr);
    } else {
      app->WriteProfileString(m_strSectionName, entry, m_arrNames[i]);
    }
  }
}
