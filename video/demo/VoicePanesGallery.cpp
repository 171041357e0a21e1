// Shows the camera side pane four times (its status tab, its voice tab with
// two talk-back requests waiting, its PTZ tab and its colour tab), the
// call-status pane, the audio encoding chooser and the push-to-talk window on
// the desktop, in one language, and writes a screenshot:
// qorvi-voice-panes <english|chinese> <out.png>
#include <afxwin.h>

#include <string>

#include "DlgPaneCallStatus.h"
#include "DlgPaneCam.h"
#include "DlgSelectAudioEncoder.h"
#include "DlgVoIP.h"
#include "DlgZephTalkBack.h"
#include "Language.h"
#include "LogUtility.h"
#include "PathManager.h"
#include "ProgramResources.h"
#include "UIManager.h"
#include "qt/Pump.h"
#include "qw/BackBuffer.h"
#include "qt/GalleryStart.h"
#include "qw/Paths.h"

namespace {

void PlaceCamPane(CDlgPaneCam& pane, CWnd* desk, int x) {
  pane.Create(CDlgPaneCam::IDD, desk);
  pane.SetWindowPos(nullptr, x, 10, 280, 204, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  pane.LayoutSubPanes();
  pane.GetVoIP()->ConfigureModes();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const std::string language = argv[1];
  qt::StartGallery(language, 1280, 680);
  CWinApp app(L"QorviClient");
  AfxSetThread(&app);
  RegisterProgramResources();

  CWnd desk;
  desk.CreateEx(0, AfxRegisterWndClass(0, nullptr, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH))), L"",
                WS_POPUP | WS_VISIBLE, CRect(0, 0, 1280, 680), nullptr, 0);
  CDlgPaneCam status(&desk);
  PlaceCamPane(status, &desk, 10);
  CDlgPaneCam voice(&desk);
  PlaceCamPane(voice, &desk, 300);
  voice.ShowSubPane(CDlgPaneCam::IDC_TAB_VOICE);
  voice.GetVoIP()->ShowWaitingRequests(2);
  CDlgPaneCam ptz(&desk);
  PlaceCamPane(ptz, &desk, 590);
  ptz.ShowSubPane(CDlgPaneCam::IDC_TAB_PTZ);
  CDlgPaneCam color(&desk);
  PlaceCamPane(color, &desk, 880);
  color.ShowSubPane(CDlgPaneCam::IDC_TAB_COLOR);

  CDlgPaneCallStatus call(&desk);
  call.Create(CDlgPaneCallStatus::IDD, &desk);
  call.SetWindowPos(nullptr, 900, 450, 280, 204, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  CDlgSelectAudioEncoder chooser(&desk);
  chooser.Create(CDlgSelectAudioEncoder::IDD, &desk);
  CDlgZephTalkBack pushToTalk(&desk);
  pushToTalk.Create(CDlgZephTalkBack::IDD, &desk);
  pushToTalk.SetWindowPos(nullptr, 10, 230, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  chooser.SetWindowPos(nullptr, 900, 230, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  for (int i = 0; i < 10; ++i) qt::PumpUntilIdle();
  const bool ok = qw::ScreenshotDesktopPng(argv[2]);

  chooser.DestroyWindow();
  pushToTalk.DestroyWindow();
  call.DestroyWindow();
  color.DestroyWindow();
  ptz.DestroyWindow();
  voice.DestroyWindow();
  status.DestroyWindow();
  desk.DestroyWindow();
  AfxSetThread(nullptr);
  qt::PumpUntilIdle();
  return ok ? 0 : 1;
}
