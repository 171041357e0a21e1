#include "WinApp.h"

#include <qw/RegistryProfile.h>

#include <cstring>
#include <vector>

#include "afx.h"

namespace {

CWinApp* g_app = nullptr;

// The executable's name without folder and extension.
std::wstring ExecutableTitle() {
  wchar_t path[MAX_PATH] = {};
  ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring name(path);
  size_t slash = name.find_last_of(L"\\/");
  if (slash != std::wstring::npos) name.erase(0, slash + 1);
  size_t dot = name.rfind(L'.');
  if (dot != std::wstring::npos && dot > 0) name.erase(dot);
  return name;
}

}  // namespace

CWinApp::CWinApp(LPCTSTR appName) : exeName_(ExecutableTitle()), appName_(appName ? appName : exeName_) {
  g_app = this;
  m_bAutoDelete = FALSE;
  m_pszExeName = exeName_.c_str();
  m_pszAppName = appName_.c_str();
  profileName_ = appName_ + L".INI";
  m_pszProfileName = profileName_.c_str();
}

CWinApp::~CWinApp() {
  if (g_app == this) g_app = nullptr;
}

int CWinApp::ExitInstance() { return static_cast<int>(m_msgCur.wParam); }

void CWinApp::SetRegistryKey(LPCTSTR registryKey) {
  registryKey_ = registryKey;
  m_pszRegistryKey = registryKey_.c_str();
  registry_ = std::make_unique<qw::RegistryProfile>(registryKey_, appName_);
}

void CWinApp::SetRegistryKey(UINT nIDRegistryKey) {
  CString key(MAKEINTRESOURCEW(nIDRegistryKey));
  SetRegistryKey(key.GetString());
}

CString CWinApp::GetProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR defaultText) {
  const wchar_t* fallback = defaultText ? defaultText : L"";
  if (registry_) return CString(registry_->GetString(section, entry, fallback).c_str());
  std::vector<wchar_t> buffer(4096);
  ::GetPrivateProfileStringW(section, entry, fallback, buffer.data(), static_cast<DWORD>(buffer.size()),
                             m_pszProfileName);
  return CString(buffer.data());
}

UINT CWinApp::GetProfileInt(LPCTSTR section, LPCTSTR entry, int defaultValue) {
  if (registry_) return registry_->GetInt(section, entry, defaultValue);
  return ::GetPrivateProfileIntW(section, entry, defaultValue, m_pszProfileName);
}

BOOL CWinApp::WriteProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR value) {
  if (registry_) return registry_->WriteString(section, entry, value);
  return ::WritePrivateProfileStringW(section, entry, value, m_pszProfileName);
}

BOOL CWinApp::WriteProfileInt(LPCTSTR section, LPCTSTR entry, int value) {
  if (registry_) return registry_->WriteInt(section, entry, value);
  return WriteProfileString(section, entry, std::to_wstring(value).c_str());
}

BOOL CWinApp::GetProfileBinary(LPCTSTR section, LPCTSTR entry, LPBYTE* data, UINT* size) {
  *data = nullptr;
  *size = 0;
  std::vector<BYTE> bytes;
  if (!registry_ || !registry_->GetBinary(section, entry, bytes)) return FALSE;
  *data = new BYTE[bytes.size()];
  std::memcpy(*data, bytes.data(), bytes.size());
  *size = static_cast<UINT>(bytes.size());
  return TRUE;
}

BOOL CWinApp::WriteProfileBinary(LPCTSTR section, LPCTSTR entry, LPBYTE data, UINT size) {
  return registry_ ? registry_->WriteBinary(section, entry, data, size) : FALSE;
}

HICON CWinApp::LoadIcon(LPCTSTR resourceName) const {
  return static_cast<HICON>(::LoadImageW(AfxGetResourceHandle(), resourceName, IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
}

HICON CWinApp::LoadStandardIcon(LPCTSTR iconName) const {
  return static_cast<HICON>(::LoadImageW(nullptr, iconName, IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
}

HCURSOR CWinApp::LoadCursor(LPCTSTR resourceName) const {
  return static_cast<HCURSOR>(::LoadImageW(AfxGetResourceHandle(), resourceName, IMAGE_CURSOR, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
}

CWinApp* AFXAPI AfxGetApp() { return g_app; }

int AFXAPI AfxWinMain(HINSTANCE instance, HINSTANCE, LPTSTR cmdLine, int cmdShow) {
  CWinApp* app = AfxGetApp();
  if (app == nullptr) return -1;
  app->m_hInstance = instance;
  app->m_lpCmdLine = cmdLine;
  app->m_nCmdShow = cmdShow;
  app->m_hThread = nullptr;
  app->m_nThreadID = ::GetCurrentThreadId();
  AfxSetThread(app);
  int result = app->InitInstance() ? app->Run() : app->ExitInstance();
  AfxSetThread(nullptr);
  return result;
}
