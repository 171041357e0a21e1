// Shows the main window with one of its pop-ups, the hot-key window and a
// passing notice in one language and writes a screenshot of the desktop:
// qorvi-main-popups <english|chinese> <out.png> [control]
// With "control" the notice is a refused alarm clear's instead of a
// recording's.
#include <afxwin.h>

#include <cstring>
#include <string>

#include "DlgAreaUpload.h"
#include "DlgDoDevStatus.h"
#include "DlgHotkeySet.h"
#include "DlgPaneDev.h"
#include "HotKeyList.h"
#include "Language.h"
#include "McMessageText.h"
#include "MyMapInfo.h"
#include "TrakonDlg.h"
#include "qt/FleetFixture.h"
#include "qt/GalleryStart.h"
#include "qt/Pump.h"
#include "qw/BackBuffer.h"
#include "wirox.h"
#include "wirox_testhook.h"

namespace {

// The main window without the start-up handshake and its panes.
class CGalleryMainWindow : public CTrakonDlg {
 protected:
  // Calls CDialog's version directly, passing over CTrakonDlg's; main therefore brings up each
  // pop-up itself.
  BOOL OnInitDialog() override { return CDialog::OnInitDialog(); }
};

// The record starts zeroed and each copy stops one byte short of its field, so both texts stay
// terminated. An empty text, as for "Yard 7", leaves the description empty.
_tagMyMapInfo Area(int id, int type, const char* name, const char* text) {
  _tagMyMapInfo area{};
  area.Info.nId = id;
  area.Info.nAreaType = type;
  strncpy(area.Info.szName, name, sizeof(area.Info.szName) - 1);
  strncpy(area.Info.szDesc, text, sizeof(area.Info.szDesc) - 1);
  return area;
}

}  // namespace

// Returns 2 on a wrong argument count, 1 when the screenshot failed and 0 otherwise. A third
// argument other than "control" gives the recording's notice.
int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) return 2;
  const std::string language = argv[1];
  const bool chinese = language == "chinese";
  qt::StartGallery(language, 1100, 660);

  CWinApp app(L"QorviClient");
  CGalleryMainWindow main;
  main.Create(CTrakonDlg::IDD);
  main.MoveWindow(0, 0, 1100, 620);
  main.ShowWindow(SW_SHOW);
  app.m_pMainWnd = &main;
  AfxSetThread(&app);

  // Comes before the rows and before GetAreaUploadDlg, whose result is used directly to place the
  // window.
  main.ShowAreaUploadDlg();
  const _tagMyMapInfo depot = Area(41, 2, "Depot", "North gate");
  const _tagMyMapInfo yard = Area(42, 3, "Yard 7", "");
  main.AddAreaUploadRow(&depot);
  main.AddAreaUploadRow(&yard);
  main.GetAreaUploadDlg()->SetWindowPos(nullptr, 380, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  SetupSnapshotHotKey(main.GetSafeHwnd());
  CDlgHotkeySet hotKeys(&main);
  hotKeys.Create(CDlgHotkeySet::IDD, &main);
  hotKeys.SetWindowPos(nullptr, 20, 455, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  hotKeys.ShowWindow(SW_SHOW);
  CDlgDoDevStatus status(&main);
  status.Create(CDlgDoDevStatus::IDD, &main);
  status.SetWindowPos(nullptr, 20, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  status.ShowWindow(SW_SHOW);
  // The count is tested first because argv[3] is null when only two arguments are given.
  if (argc == 4 && std::string(argv[3]) == "control") {
    qt::FleetVehicle wanted;
    wanted.idno = "10000156";
    wanted.online = 1;
    // The vehicle is registered under the idno that the message carries below, "10000156", which
    // ties the refusal to A-12345.
    qt::AddFleetVehicle("A-12345", wanted);
    wiroxhook::MCMessage refused;
    refused.type = 4;
    refused.result = 3;
    refused.idno = wanted.idno;
    refused.value0 = CDlgPaneDev::CTRL_CLEAR_ALARM;
    void* message = wiroxhook::MakeMCMessage(refused);
    CString command;
    // The tip appears only if the message yields a command text; the message is released either
    // way, and only after the tip has been given it.
    if (McDevControlCommandText(message, &command)) main.ShowDevControlTip(message, command);
    WIROX_MCReleaseMsg(message);
  } else {
    CString line;
    // The 60 is passed as an int, so text 39708 must have a matching placeholder in each language.
    line.Format(LangText(39708), 60);
    main.ShowPopupTip(LangText(39782) + (chinese ? L":粤B-12345\n通道1:" : L":A-12345\nCH1:") + line, LangText(39707));
  }
  // Several rounds let windows that post further work finish drawing before the capture.
  for (int i = 0; i < 10; ++i) qt::PumpUntilIdle();
  const bool written = qw::ScreenshotDesktopPng(argv[2]);
  AfxSetThread(nullptr);
  // The two dialogs are children of main, so their windows are destroyed ahead of it, while their
  // objects are still alive.
  hotKeys.DestroyWindow();
  status.DestroyWindow();
  main.DestroyWindow();
  qt::PumpUntilIdle();
  return written ? 0 : 1;
}
