#include "qt/GalleryStart.h"

#include <afxwin.h>

#include "Language.h"
#include "LogUtility.h"
#include "PathManager.h"
#include "UIManager.h"
#include "qt/Pump.h"
#include "qw/BackBuffer.h"
#include "qw/Desktop.h"

namespace qt {

void StartGallery(const std::string& language, int width, int height) {
  CLanguage::GetInstance()->SetLangFile(CString(GetModuleFolder()) + L"Language\\" + CString(language.c_str()));
  CUIManager::Instance().SetThemeFolder(GetCurThemeFolder());
  qw::SetVirtualDesktopSize(width, height);
  qw::SetMonitors({{{0, 0, width, height}}});
}

GalleryApp::GalleryApp(const std::string& language, int width, int height) : chinese_(language == "chinese") {
  StartGallery(language, width, height);
  app_ = std::make_unique<CWinApp>(L"QorviClient");
  AfxSetThread(app_.get());
}

GalleryApp::~GalleryApp() = default;

void SettleGallery() {
  for (int i = 0; i < 10; ++i) PumpUntilIdle();
}

bool ShotGalleryWindow(CWnd& window, const std::string& prefix, const char* name) {
  window.SetWindowPos(nullptr, 40, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  window.ShowWindow(SW_SHOW);
  SettleGallery();
  const bool written = qw::ScreenshotWindowPng(window.m_hWnd, (prefix + "-" + name + ".png").c_str());
  window.ShowWindow(SW_HIDE);
  return written;
}

}  // namespace qt
