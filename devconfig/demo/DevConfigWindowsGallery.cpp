// Shows the device login prompt (with "use for the other vehicles"), the GPS
// report interval window and the deviation time window in one language and
// writes one screenshot per window:
// qorvi-devconfig-windows <english|chinese> <out-prefix>
// gives <out-prefix>-devuser.png, -gpsinterval.png and -deviatime.png.
#include <afxwin.h>

#include <string>

#include "DlgDevGpsIntervalSet.h"
#include "DlgDevUserInfo.h"
#include "DlgDeviaTimeSetup.h"
#include "Language.h"
#include "LogUtility.h"
#include "PathManager.h"
#include "UIManager.h"
#include "qt/Pump.h"
#include "qw/BackBuffer.h"
#include "qw/Desktop.h"

namespace {

bool ShotDevConfig(CWnd& window, const std::string& prefix, const char* name) {
  window.SetWindowPos(nullptr, 40, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  window.ShowWindow(SW_SHOW);
  for (int i = 0; i < 10; ++i) qt::PumpUntilIdle();
  const bool written = qw::ScreenshotWindowPng(window.m_hWnd, (prefix + "-" + name + ".png").c_str());
  window.ShowWindow(SW_HIDE);
  return written;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const std::string language = argv[1];
  const std::string prefix = argv[2];
  CLanguage::GetInstance()->SetLangFile(CString(GetModuleFolder()) + L"Language\\" + CString(language.c_str()));
  CUIManager::Instance().SetThemeFolder(GetCurThemeFolder());
  qw::SetVirtualDesktopSize(1280, 800);
  qw::SetMonitors({{{0, 0, 1280, 800}}});
  CWinApp app(L"QorviClient");
  AfxSetThread(&app);
  bool written = true;

  CDlgDevUserInfo user;
  user.SetInfo(7, L"", L"");
  user.SetShowApplyAll(true);
  user.Create(CDlgDevUserInfo::IDD, nullptr);
  user.CheckDlgButton(CDlgDevUserInfo::IDC_REMEMBER, BST_CHECKED);
  user.SetDlgItemText(CDlgDevUserInfo::IDC_PASSWORD, L"123456");
  written &= ShotDevConfig(user, prefix, "devuser");

  CDlgDevGpsIntervalSet interval(30);
  interval.Create(CDlgDevGpsIntervalSet::IDD, nullptr);
  written &= ShotDevConfig(interval, prefix, "gpsinterval");

  CDlgDeviaTimeSetup deviation;
  deviation.SetDevIdno("T5001");
  deviation.Create(CDlgDeviaTimeSetup::IDD, nullptr);
  written &= ShotDevConfig(deviation, prefix, "deviatime");
  return written ? 0 : 1;
}
