// Shows the pop-ups of the video cells and the grid's toolbar side by side
// on the desktop, in one language, and writes a screenshot:
// qorvi-cell-dialogs <english|chinese> <out.png>
// (colour, overlay, volume, cover question, stream choice and view manager)
#include <afxwin.h>

#include <initializer_list>
#include <string>

#include "DlgAvProperty.h"
#include "DlgDBColor.h"
#include "DlgDBSoundControl.h"
#include "DlgSubTitleOverLap.h"
#include "DlgVideoCoverTip.h"
#include "DlgViewMgr.h"
#include "Language.h"
#include "LogUtility.h"
#include "PathManager.h"
#include "UIManager.h"
#include "Language.h"
#include "qt/Pump.h"
#include "qw/BackBuffer.h"
#include "qt/GalleryStart.h"
#include "qw/Paths.h"

namespace {

// Places and shows a dialog that already has a window. Its size, stacking order and activation
// stay as they are, so the two zeros for width and height are ignored.
void ShowAt(CDialog& dialog, int x, int y) {
  dialog.SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

}  // namespace

int main(int argc, char** argv) {
  // Exit code 2 means wrong arguments, while 1 at the end means that the screenshot failed.
  if (argc != 3) return 2;
  const std::string language = argv[1];
  qt::StartGallery(language, 1040, 660);
  CWinApp app(L"QorviClient");
  // The application object is a local of main, so it is registered by hand and unregistered below
  // before it goes out of scope.
  AfxSetThread(&app);

  CWnd desk;
  desk.CreateEx(0, AfxRegisterWndClass(0, nullptr, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH))), L"",
                WS_POPUP | WS_VISIBLE, CRect(0, 0, 1040, 660), nullptr, 0);
  CDlgDBColor color(&desk);
  color.Create(CDlgDBColor::IDD, &desk);
  // The title can be set only once Create has made the window.
  color.SetWindowText(LangText(84611));
  ShowAt(color, 10, 10);
  CDlgSubTitleOverLap overlay(&desk);
  overlay.Create(CDlgSubTitleOverLap::IDD, &desk);
  overlay.SetWindowText(LangText(84612));
  ShowAt(overlay, 325, 10);
  CDlgDBSoundControl volume(60, &desk);
  volume.Create(CDlgDBSoundControl::IDD, &desk);
  ShowAt(volume, 585, 10);
  CDlgVideoCoverTip tip(&desk);
  tip.Create(CDlgVideoCoverTip::IDD, &desk);
  ShowAt(tip, 10, 270);
  CDlgAvProperty choice(&desk);
  choice.Create(CDlgAvProperty::IDD, &desk);
  ShowAt(choice, 705, 10);
  CDlgViewMgr manager(&desk);
  manager.Create(CDlgViewMgr::IDD, &desk);
  ShowAt(manager, 370, 260);
  // Painting one dialog can queue more messages, so several rounds run before the picture is
  // taken.
  for (int i = 0; i < 10; ++i) qt::PumpUntilIdle();
  const bool ok = qw::ScreenshotDesktopPng(argv[2]);

  // The dialogs close before the desk they were created on, as destroying that window first would
  // take its children along.
  for (CDialog* dialog : std::initializer_list<CDialog*>{&color, &overlay, &volume, &tip, &choice, &manager}) {
    dialog->DestroyWindow();
  }
  desk.DestroyWindow();
  AfxSetThread(nullptr);
  qt::PumpUntilIdle();
  return ok ? 0 : 1;
}
