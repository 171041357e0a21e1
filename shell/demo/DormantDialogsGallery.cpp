// Shows the dialogs the client carries without opening them, side by side in
// one language, and writes three screenshots of the desktop:
// qorvi-dormant-dialogs <english|chinese> <out-prefix> (files <out-prefix>-1.png
// to <out-prefix>-3.png).
#include <afxwin.h>

#include <commctrl.h>

#include <cstring>
#include <initializer_list>
#include <string>

#include "DlgLogoSetupNew.h"
#include "DlgPathSet.h"
#include "DlgPicPreview.h"
#include "DlgPlayback.h"
#include "DlgRelogin.h"
#include "DlgSearchDev.h"
#include "DlgSelectDev.h"
#include "DlgSetDevFixGPS.h"
#include "Language.h"
#include "NotifyGroupChange.h"
#include "TrakonDlg.h"
#include "qt/GalleryStart.h"
#include "qt/Pump.h"
#include "qw/BackBuffer.h"
#include "PathManager.h"
#include "strell.h"
#include "wirox_testhook.h"

namespace {

// Stands as parent of the dialogs shown here. Its OnInitDialog goes straight to CDialog's, so what
// CTrakonDlg does in its own override is not run, and nothing set up there can be counted on.
class CGalleryMainWindow : public CTrakonDlg {
 protected:
  BOOL OnInitDialog() override { return CDialog::OnInitDialog(); }
};

// Creates the dialog modeless from its own template, so Dialog needs a static IDD. The caller
// keeps the object and has to destroy its window before it goes out of scope.
template <class Dialog>
void ShowAt(Dialog& dialog, CWnd* parent, int x, int y) {
  dialog.Create(Dialog::IDD, parent);
  // SWP_NOSIZE makes the call ignore the two zeros, so the template's size stays.
  dialog.SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  dialog.ShowWindow(SW_SHOW);
}

// Pumps in ten rounds, so that work posted during one round can still be drawn in a later one
// before the capture.
bool Screenshot(const std::string& path) {
  for (int i = 0; i < 10; ++i) qt::PumpUntilIdle();
  return qw::ScreenshotDesktopPng(path.c_str());
}

}  // namespace

// Returns 2 on a wrong argument count, 1 when a screenshot failed and 0 otherwise.
int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const bool chinese = std::string(argv[1]) == "chinese";
  const std::string prefix = argv[2];
  qt::StartGallery(argv[1], 1400, 880);
  CWinApp app(L"QorviClient");
  CGalleryMainWindow main;
  main.Create(CTrakonDlg::IDD);
  app.m_pMainWnd = &main;
  AfxSetThread(&app);

  CDlgPathSet path(&main);
  path.SetFileName(L"CH1_20260512_083000.mp4");
  ShowAt(path, &main, 790, 10);
  CNotifyGroupChange notice(&main);
  ShowAt(notice, &main, 790, 200);
  // The re-login window's login stays unanswered.
  wiroxhook::SetResult("WIROX_LoginDirSvr", 0);
  CDlgRelogin relogin(&main);
  ShowAt(relogin, &main, 790, 360);
  CDlgSelectDev select(&main);
  select.SetCaption(LangText(16109));
  ShowAt(select, &main, 10, 500);
  CDlgSetDevFixGPS fix(&main);
  ShowAt(fix, &main, 380, 500);
  CDlgSearchDev search(&main);
  ShowAt(search, &main, 20, 20);
  search.AddVehicle(1, chinese ? L"粤B-12345" : L"A-12345");
  search.AddVehicle(2, chinese ? L"粤B-67890" : L"B-67890");
  bool written = Screenshot(prefix + "-1.png");
  // Hidden only, to clear the desktop for the next picture; the windows are destroyed together at
  // the end.
  for (CWnd* dialog : std::initializer_list<CWnd*>{&path, &notice, &relogin, &select, &fix, &search}) {
    dialog->ShowWindow(SW_HIDE);
  }

  // The picture viewer on a picture already downloaded, and the logo variant.
  RecFileInfo file = {};
  strcpy(file.name, "/pictures/CH1_20260512_083000.png");
  // The start counts seconds from midnight: 8 * 3600 + 30 * 60 = 30600, or 08:30:00, matching the
  // 083000 in the name. The record is filled before LocalFileOf derives the copy's target from it.
  file.year = 2026, file.month = 5, file.day = 12, file.beginSecond = 8 * 3600 + 30 * 60;
  ::CopyFileW(GetCurThemeFolder() + L"login_bg.png", CDlgPicPreview::LocalFileOf(file), FALSE);
  CListCtrl results;
  results.Create(LVS_REPORT, CRect(0, 0, 10, 10), &main, 1);
  for (int column = 0; column < 3; ++column) results.InsertColumn(column, L"", LVCFMT_LEFT, 60);
  results.InsertItem(0, chinese ? L"粤B-12345" : L"A-12345");
  results.SetItemText(0, 1, chinese ? L"通道1" : L"CH1");
  results.SetItemText(0, 2, chinese ? L"抓拍" : L"Snapshot");
  // The row carries a bare pointer to the local record, which must outlive the list's use. Both
  // rows point to the same one.
  results.SetItemData(0, reinterpret_cast<DWORD_PTR>(&file));
  results.InsertItem(1, L"");
  results.SetItemData(1, reinterpret_cast<DWORD_PTR>(&file));
  CDlgPicPreview preview(&main);
  ShowAt(preview, &main, 10, 10);
  preview.SetResultList(&results);
  preview.ShowEntry(0);
  CDlgLogoSetupNew logo(&main);
  ShowAt(logo, &main, 600, 10);
  // The call stands before "&& written", so this picture is taken even when an earlier one failed.
  written = Screenshot(prefix + "-2.png") && written;
  preview.ShowWindow(SW_HIDE);
  logo.ShowWindow(SW_HIDE);

  CDlgPlayback playback(&main);
  ShowAt(playback, &main, 10, 10);
  written = Screenshot(prefix + "-3.png") && written;

  AfxSetThread(nullptr);
  // Windows go while their objects still live, children ahead of main, and the list after the
  // preview that was given it.
  for (CWnd* dialog : std::initializer_list<CWnd*>{&playback, &path, &notice, &relogin, &select, &fix, &search,
                                                  &preview, &logo, &results}) {
    dialog->DestroyWindow();
  }
  main.DestroyWindow();
  qt::PumpUntilIdle();
  return written ? 0 : 1;
}
