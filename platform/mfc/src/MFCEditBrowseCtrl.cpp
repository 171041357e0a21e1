#include "MFCEditBrowseCtrl.h"

#include <objidl.h>

#include <vector>

namespace {

constexpr size_t kPathBuffer = 4096;
constexpr const wchar_t* kIllegalFileNameCharacters = L"<>\"|?*";

// "label|pattern|label|pattern||" as the file dialog wants it: "label\0pattern\0...\0\0".
std::vector<wchar_t> DialogFilter(const CString& filter) {
  std::vector<wchar_t> result;
  for (int i = 0; i < filter.GetLength(); ++i) result.push_back(filter[i] == L'|' ? L'\0' : filter[i]);
  result.push_back(L'\0');
  result.push_back(L'\0');
  return result;
}

}  // namespace

CMFCEditBrowseCtrl::~CMFCEditBrowseCtrl() { SetBrowseButtonImage(nullptr); }

void CMFCEditBrowseCtrl::SetBrowseButtonImage(HICON hIcon, BOOL bAutoDestroy) {
  if (m_bOwnsButtonIcon && m_hButtonIcon != nullptr && m_hButtonIcon != hIcon) ::DestroyIcon(m_hButtonIcon);
  m_hButtonIcon = hIcon;
  m_bOwnsButtonIcon = hIcon != nullptr && bAutoDestroy;
  if (m_hWnd) RedrawButton();
}

void CMFCEditBrowseCtrl::EnableBrowseButton(BOOL bEnable, LPCTSTR szLabel) {
  m_Mode = bEnable ? BrowseMode_Default : BrowseMode_None;
  m_strLabel = szLabel ? szLabel : _T("...");
  OnChangeLayout();
}

void CMFCEditBrowseCtrl::EnableFileBrowseButton(LPCTSTR lpszDefExt, LPCTSTR lpszFilter, DWORD dwFlags) {
  m_Mode = BrowseMode_File;
  m_strDefFileExt = lpszDefExt ? lpszDefExt : _T("");
  m_strFileFilter = lpszFilter ? lpszFilter : _T("All Files (*.*)|*.*||");
  m_dwFileDialogFlags = dwFlags;
  OnChangeLayout();
}

void CMFCEditBrowseCtrl::EnableFolderBrowseButton(LPCTSTR szTitle, UINT ulFlags) {
  m_Mode = BrowseMode_Folder;
  m_strFolderBrowseTitle = szTitle ? szTitle : _T("");
  m_ulBrowseFolderFlags = ulFlags;
  OnChangeLayout();
}

void CMFCEditBrowseCtrl::OnChangeLayout() {
  if (!m_hWnd) return;
  ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CMFCEditBrowseCtrl::OnBrowse() {
  if (m_Mode == BrowseMode_File) BrowseForFile();
  if (m_Mode == BrowseMode_Folder) BrowseForFolder();
}

BOOL CMFCEditBrowseCtrl::OnIllegalFileName(CString& strFileName) {
  MessageBox(_T("The file name is not valid:\n") + strFileName, nullptr, MB_OK | MB_ICONEXCLAMATION);
  return FALSE;
}

void CMFCEditBrowseCtrl::BrowseForFile() {
  CString current;
  GetWindowText(current);
  if (current.FindOneOf(kIllegalFileNameCharacters) >= 0 && !OnIllegalFileName(current)) {
    SetFocus();
    return;
  }
  std::vector<wchar_t> file(kPathBuffer, L'\0');
  if (current.FindOneOf(kIllegalFileNameCharacters) < 0) {
    wcsncpy(file.data(), current.GetString(), kPathBuffer - 1);
  }
  const std::vector<wchar_t> filter = DialogFilter(m_strFileFilter);
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof(ofn);
  ofn.hwndOwner = ::GetParent(m_hWnd);
  ofn.lpstrFilter = filter.data();
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = static_cast<DWORD>(kPathBuffer);
  ofn.lpstrDefExt = m_strDefFileExt.IsEmpty() ? nullptr : m_strDefFileExt.GetString();
  ofn.Flags = m_dwFileDialogFlags | OFN_EXPLORER;
  if (GetOpenFileNameW(&ofn)) TakeBrowsedText(file.data());
}

void CMFCEditBrowseCtrl::BrowseForFolder() {
  wchar_t name[MAX_PATH] = {};
  BROWSEINFOW info{};
  info.hwndOwner = ::GetParent(m_hWnd);
  info.pszDisplayName = name;
  info.lpszTitle = m_strFolderBrowseTitle.IsEmpty() ? nullptr : m_strFolderBrowseTitle.GetString();
  info.ulFlags = m_ulBrowseFolderFlags;
  PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
  if (!chosen) return;
  wchar_t path[MAX_PATH] = {};
  const BOOL found = SHGetPathFromIDListW(chosen, path);
  CoTaskMemFree(chosen);
  if (found) TakeBrowsedText(path);
}

void CMFCEditBrowseCtrl::TakeBrowsedText(const CString& path) {
  SetWindowText(path);
  SetModify(TRUE);
  OnAfterUpdate();
}

void CMFCEditBrowseCtrl::OnDrawBrowseButton(CDC* pDC, CRect rect, BOOL bIsButtonPressed, BOOL) {
  HDC dc = CDC::SafeHdcOf(pDC);
  RECT face = rect;
  FillRect(dc, &face, GetSysColorBrush(COLOR_BTNFACE));
  DrawEdge(dc, &face, bIsButtonPressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
  if (bIsButtonPressed) OffsetRect(&face, 1, 1);
  if (m_hButtonIcon != nullptr) {
    ICONINFO info{};
    BITMAP bits{};
    int cx = 16;
    int cy = 16;
    if (::GetIconInfo(m_hButtonIcon, &info)) {
      if (info.hbmColor != nullptr && ::GetObjectW(info.hbmColor, sizeof(bits), &bits) != 0) {
        cx = bits.bmWidth;
        cy = bits.bmHeight;
      }
      if (info.hbmColor != nullptr) ::DeleteObject(info.hbmColor);
      if (info.hbmMask != nullptr) ::DeleteObject(info.hbmMask);
    }
    ::DrawIconEx(dc, (face.left + face.right - cx) / 2, (face.top + face.bottom - cy) / 2, m_hButtonIcon, cx, cy, 0,
                 nullptr, DI_NORMAL);
    return;
  }
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(IsWindowEnabled() ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
  HGDIOBJ old = SelectObject(dc, GetFont() ? GetFont()->GetSafeHandle() : GetStockObject(DEFAULT_GUI_FONT));
  DrawTextW(dc, m_strLabel.GetString(), m_strLabel.GetLength(), &face, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  SelectObject(dc, old);
}

BOOL CMFCEditBrowseCtrl::ButtonHitFromScreen(CPoint screen) const {
  if (m_Mode == BrowseMode_None) return FALSE;
  RECT window{};
  ::GetWindowRect(m_hWnd, &window);
  const POINT relative{screen.x - window.left, screen.y - window.top};
  return PtInRect(&m_rectBtn, relative);
}

void CMFCEditBrowseCtrl::RedrawButton() { ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE); }

void CMFCEditBrowseCtrl::EndButtonCapture() {
  m_bIsButtonCaptured = FALSE;
  m_bIsButtonPressed = FALSE;
  RedrawButton();
}

LRESULT CMFCEditBrowseCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCCALCSIZE: {
      const RECT before = *reinterpret_cast<RECT*>(lParam);
      const LRESULT result = CEdit::WindowProc(message, wParam, lParam);
      if (m_Mode == BrowseMode_None) {
        m_rectBtn.SetRectEmpty();
        return result;
      }
      RECT& client = *reinterpret_cast<RECT*>(lParam);
      const int width = std::min<int>(m_nBrowseButtonWidth, client.right - client.left);
      client.right -= width;
      m_rectBtn = CRect(client.right - before.left, client.top - before.top, client.right + width - before.left,
                        client.bottom - before.top);
      return result;
    }
    case WM_NCPAINT: {
      const LRESULT result = CEdit::WindowProc(message, wParam, lParam);
      if (m_Mode != BrowseMode_None) {
        CDC* dc = GetWindowDC();
        OnDrawBrowseButton(dc, m_rectBtn, m_bIsButtonPressed, FALSE);
        ReleaseDC(dc);
      }
      return result;
    }
    case WM_NCHITTEST:
      if (ButtonHitFromScreen(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)))) return HTCAPTION;
      break;
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
      if (!ButtonHitFromScreen(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)))) break;
      if (!IsWindowEnabled()) return 0;
      m_bIsButtonPressed = TRUE;
      m_bIsButtonCaptured = TRUE;
      SetCapture();
      RedrawButton();
      return 0;
    case WM_MOUSEMOVE:
      if (m_bIsButtonCaptured) {
        CPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        ClientToScreen(&point);
        const BOOL over = ButtonHitFromScreen(point);
        if (over != m_bIsButtonPressed) {
          m_bIsButtonPressed = over;
          RedrawButton();
        }
        return 0;
      }
      break;
    case WM_LBUTTONUP:
      if (m_bIsButtonCaptured) {
        const BOOL pressed = m_bIsButtonPressed;
        EndButtonCapture();
        ReleaseCapture();
        if (pressed) OnBrowse();
        return 0;
      }
      break;
    case WM_CAPTURECHANGED:
    case WM_CANCELMODE:
      if (m_bIsButtonCaptured) EndButtonCapture();
      break;
    case WM_SYSKEYDOWN:
    case WM_KEYDOWN:
      if (wParam == VK_DOWN && (GetKeyState(VK_MENU) & 0x8000) && m_Mode != BrowseMode_None) {
        OnBrowse();
        return 0;
      }
      break;
    default: break;
  }
  return CEdit::WindowProc(message, wParam, lParam);
}
