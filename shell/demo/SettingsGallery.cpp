// Shows the system settings window on each of its tabs in one language and
// writes one screenshot per tab: qorvi-settings <english|chinese> <out-prefix>
// (files <out-prefix>-<tab>.png), then the other-settings pop-up
// (<out-prefix>-other.png).
#include <afxwin.h>

#include <string>

#include "DlgSysCtrlMax.h"
#include "DlgSystemSet.h"
#include "DlgSystemSetMax.h"
#include "TrakonDlg.h"
#include "UserPrivilegeManger.h"
#include "qt/GalleryStart.h"
#include "qt/Pump.h"
#include "qw/BackBuffer.h"

namespace {

// Calls CDialog::OnInitDialog directly, so the start-up work in CTrakonDlg's own override is
// skipped; the window serves as parent of the settings window and opens the pop-up.
class CGalleryMainWindow : public CTrakonDlg {
 protected:
  BOOL OnInitDialog() override { return CDialog::OnInitDialog(); }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  qt::StartGallery(argv[1], 900, 720);
  CWinApp app(L"QorviClient");
  CGalleryMainWindow main;
  main.Create(CTrakonDlg::IDD);
  app.m_pMainWnd = &main;
  AfxSetThread(&app);
  CUserPrivilegeManger::GetInstance()->SetPrivilege(0, "");
  CDlgSystemSet settings(&main);
  settings.Create(CDlgSystemSet::IDD, &main);
  settings.SetWindowPos(nullptr, 20, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  settings.ShowWindow(SW_SHOW);
  bool written = true;
  CDlgSystemSetMax* container = settings.GetContainer();
  // The key is both the tab to select and the file suffix: with prefix "out", key 2 is written to
  // out-2.png.
  for (int key = 0; key < container->GetPageCount(); ++key) {
    container->GetStrip()->SelectTab(key);
    for (int i = 0; i < 10; ++i) qt::PumpUntilIdle();
    const std::string path = std::string(argv[2]) + "-" + std::to_string(key) + ".png";
    // The screenshot call stands left of &&, so one failed file still lets the later tabs be
    // written, while the failure sticks until the exit code.
    written = qw::ScreenshotDesktopPng(path.c_str()) && written;
  }
  // Hidden first so that the desktop picture of the pop-up does not include this window.
  settings.ShowWindow(SW_HIDE);
  main.ShowOtherSet();
  for (int i = 0; i < 10; ++i) qt::PumpUntilIdle();
  written = qw::ScreenshotDesktopPng((std::string(argv[2]) + "-other.png").c_str()) && written;
  AfxSetThread(nullptr);
  // Goes before main, its parent, whose destruction would otherwise take this window down with it.
  settings.DestroyWindow();
  main.DestroyWindow();
  qt::PumpUntilIdle();
  return written ? 0 : 1;
}
