// CWinApp: the application, the class-library thread of the program's main
// thread. AfxWinMain runs its InitInstance, then its message loop in Run.
// Settings go to the registry once SetRegistryKey was called (below
// HKEY_CURRENT_USER\Software\<key>\<application>), else to the profile file
// m_pszProfileName.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "StringT.h"
#include "afx.h"
#include "WinThread.h"

// The file-profile functions of the window layer share the members' names.
#undef GetProfileString
#undef GetProfileInt
#undef WriteProfileString

namespace qw {
class RegistryProfile;
}

class CWinApp : public CWinThread {
  DECLARE_DYNAMIC(CWinApp)
 public:
  explicit CWinApp(LPCTSTR appName = nullptr);
  ~CWinApp() override;

  BOOL InitInstance() override { return TRUE; }
  int ExitInstance() override;

  void SetRegistryKey(LPCTSTR registryKey);
  void SetRegistryKey(UINT nIDRegistryKey);

  CString GetProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR defaultText = nullptr);
  UINT GetProfileInt(LPCTSTR section, LPCTSTR entry, int defaultValue);
  BOOL WriteProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR value);
  BOOL WriteProfileInt(LPCTSTR section, LPCTSTR entry, int value);
  // `*data` is allocated with new[]; the caller deletes it.
  BOOL GetProfileBinary(LPCTSTR section, LPCTSTR entry, LPBYTE* data, UINT* size);
  BOOL WriteProfileBinary(LPCTSTR section, LPCTSTR entry, LPBYTE data, UINT size);

  HICON LoadIcon(LPCTSTR resourceName) const;
  HICON LoadIcon(UINT nIDResource) const { return LoadIcon(MAKEINTRESOURCEW(nIDResource)); }
  HICON LoadStandardIcon(LPCTSTR iconName) const;
  HCURSOR LoadCursor(LPCTSTR resourceName) const;
  HCURSOR LoadCursor(UINT nIDResource) const { return LoadCursor(MAKEINTRESOURCEW(nIDResource)); }
  HCURSOR LoadStandardCursor(LPCTSTR cursorName) const { return ::LoadCursorW(nullptr, cursorName); }

  LPCTSTR m_pszAppName = nullptr;
  LPCTSTR m_pszRegistryKey = nullptr;
  LPCTSTR m_pszProfileName = nullptr;
  LPCTSTR m_pszExeName = nullptr;
  HINSTANCE m_hInstance = nullptr;
  LPTSTR m_lpCmdLine = nullptr;
  int m_nCmdShow = SW_SHOWNORMAL;

 private:
  std::wstring exeName_;
  std::wstring appName_;
  std::wstring registryKey_;
  std::wstring profileName_;
  std::unique_ptr<qw::RegistryProfile> registry_;
};

CWinApp* AFXAPI AfxGetApp();
// Loads the rich-edit control library (version 1); FALSE when it cannot be loaded.
inline BOOL AfxInitRichEdit() { return ::LoadLibraryW(L"RICHED32.DLL") != nullptr; }
// A message box owned by the thread's active window (else its main window),
// captioned with the application's name. Without an icon in `type`, OK and
// OK-Cancel boxes get the exclamation mark and yes-no boxes the question mark.
int AFXAPI AfxMessageBox(LPCTSTR text, UINT type = MB_OK, UINT nIDHelp = 0);
// The same with the text of string resource `nIDPrompt`.
int AFXAPI AfxMessageBox(UINT nIDPrompt, UINT type = MB_OK, UINT nIDHelp = static_cast<UINT>(-1));
// Runs the application object: InitInstance, then Run (or ExitInstance when
// InitInstance fails). Returns the exit code.
int AFXAPI AfxWinMain(HINSTANCE instance, HINSTANCE previous, LPTSTR cmdLine, int cmdShow);
