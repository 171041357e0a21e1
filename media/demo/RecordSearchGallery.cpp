// The record search pane after a day's search on the sim's device, in one
// language, with the results on the timeline (the time cursor on channel 2)
// or in the file list, and writes a screenshot:
// qorvi-rec-search <english|chinese> <timeline|files|range|options|playback|single|downloads|local|pictures> <out.png>
// ("range": the file list with the time-range picker of its first file, the
// JT/T 1078 playback choices shown, over it; "options": the JT/T 1078
// search options over the file list; "playback": the first four files of the
// list, one per channel, playing in the playback window with the JT/T 1078
// bar; "single": the 04:00 recording of channel 2 picked on the timeline and
// playing in the plain bar; "downloads": the download tab with three files
// downloaded, one running, one waiting, one stopped and one failed; "local":
// the first file downloaded, played from the disk and paused; "pictures":
// the vehicle's snapshots of the day kept on this computer, with the JT/T
// 1078 menus on)
#include <afxwin.h>

#include <unistd.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../tests/RecordFleet.h"
#include "DlgRecSearch.h"
#include "DlgRecSearchCondition.h"
#include "DlgRecPlayback.h"
#include "DlgRecPlaybackControl.h"
#include "DlgRecSearchInfo.h"
#include "ConfigSelvoINI.h"
#include "DlgTimeRange.h"
#include "MenuCommandIds.h"
#include "RecDownloadItem.h"
#include "Language.h"
#include "LogUtility.h"
#include "MediaServer.h"
#include "RecordArchive.h"
#include "PathManager.h"
#include "RecSearchMsg.h"
#include "UIManager.h"
#include "VehicleBase.h"
#include "WndRecordInfo.h"
#include "qt/ConfigSetting.h"
#include "qt/FleetFixture.h"
#include "qt/ModalCloser.h"
#include "qt/Pump.h"
#include "qw/BackBuffer.h"
#include "qt/GalleryStart.h"
#include "qw/Paths.h"
#include "strell_testhook.h"

namespace {

// Queues the file-list row whole, confirming its time range.
void QueueWhole(CDlgRecSearchInfo* results, int row) {
  CListCtrl& files = results->GetFileList();
  files.SetItemState(-1, 0, LVIS_SELECTED);
  files.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
  qt::ModalCloser closer;
  closer.CloseNext(CDlgTimeRange::IDC_CONFIRM);
  results->DownloadSelected(0);
}

// Three files downloaded, then three more queued of which the last is
// stopped and a file of a device the client does not know; shown at once,
// with the running one's progress, before its download reports.
void ShowDownloads(CDlgRecSearchInfo* results, const CString& folder) {
  CConfigSelvoINI::GetInstance()->SetDownPath(folder);
  for (int row = 0; row < 3; ++row) {
    QueueWhole(results, row);
    qt::PumpUntil([&] { return !results->IsDownloading(); });
  }
  RecFileItem stranger = *results->GetRowItem(6);
  std::snprintf(stranger.info.devIdno, sizeof(stranger.info.devIdno), "%s", "42999");
  std::vector<RecFileItem*> duplicates;
  qt::ModalCloser closer;
  closer.CloseNext(CDlgTimeRange::IDC_CONFIRM);
  results->AddDownload(&stranger, folder, 0, duplicates);
  for (int row = 3; row < 6; ++row) QueueWhole(results, row);
  CRecDownloadList& list = results->GetDownloadList();
  list.SetItemState(-1, 0, LVIS_SELECTED);
  list.SetItemState(6, LVIS_SELECTED, LVIS_SELECTED);
  results->OnDownListCommand(ID_REC_DOWN_STOP);
  list.SetItemState(-1, 0, LVIS_SELECTED);
  const RecDownloadItem* running = results->GetCurrentDownload();
  results->SendMessage(CDlgRecSearchInfo::WM_REC_DOWNLOAD_MSG, 4, running->file.info.fileSize * 3 / 8);
  list.SetRate(running, 1536);
  results->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

// Two snapshots of today in the vehicle's folder, one carrying a text in
// its pixels, and the local picture query for them.
void ShowPictures(CDlgRecSearch& pane, CVehicleBase* vehicle, const std::filesystem::path& folder) {
  CConfigSelvoINI::GetInstance()->SetImgPath(CString(folder.wstring().c_str()) + L"/");
  SYSTEMTIME today;
  GetLocalTime(&today);
  char day[48];
  std::snprintf(day, sizeof(day), "%04d-%02d-%02d", today.wYear, today.wMonth, today.wDay);
  const std::filesystem::path pictures = folder / "B-42001(42001)" / day;
  std::filesystem::create_directories(pictures);
  const std::string text = "Gate 3";
  constexpr uint32_t kPixels = 54;
  std::vector<char> bytes(kPixels + 4 * 64, 0);
  bytes[0] = 'B';
  bytes[1] = 'M';
  std::memcpy(bytes.data() + 10, &kPixels, sizeof(kPixels));
  for (size_t i = 0; i < text.size(); ++i) bytes[kPixels + 4 * i + 3] = text[i];
  char name[64];
  std::snprintf(name, sizeof(name), "CH1-%04d%02d%02d-081502.BMP", today.wYear, today.wMonth, today.wDay);
  std::ofstream(pictures / name, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  std::snprintf(name, sizeof(name), "CH3-%04d%02d%02d-093010.BMP", today.wYear, today.wMonth, today.wDay);
  std::ofstream(pictures / name, std::ios::binary).write(bytes.data(), kPixels);
  auto* query = new RecPictureQuery{};
  query->stBegin = query->stEnd = today;
  query->nDevId = vehicle->GetId();
  pane.SendMessage(WM_REC_PICTURE_QUERY, reinterpret_cast<WPARAM>(query), 0);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  const std::string language = argv[1];
  const bool single = std::string(argv[2]) == "single";
  const bool timeline = std::string(argv[2]) == "timeline" || single;
  const bool playback = std::string(argv[2]) == "playback";
  qt::StartGallery(language, 1040, 660);
  const bool pictures = std::string(argv[2]) == "pictures";
  qt::ConfigValue dbMenu(L"CUSTOM", L"IS_OPEN_DB_MENU", playback || pictures ? 1 : 0, 0);
  qorvisim::MediaSettings settings;
  settings.mainWidth = 352;
  settings.mainHeight = 288;
  settings.clipFrames = 25;
  settings.startTime = qorvisim::EndOfDay(std::time(nullptr));  // the whole day's files shown
  const bool local = std::string(argv[2]) == "local";
  if (std::string(argv[2]) == "downloads") {
    // Only the list shows: small pictures keep the downloads short.
    settings.mainWidth = 96;
    settings.mainHeight = 64;
  }
  qorvisim::MediaServer server(RecordFleet("B-42001"), settings);
  std::string error;
  if (!server.Start(&error)) return 1;
  server.Passes()->Grant("media-test", 0);
  StrellHookSetServer("127.0.0.1", server.Port(), server.Fingerprint().c_str(), "media-test");
  CWinApp app(L"QorviClient");
  AfxSetThread(&app);
  qt::FleetVehicle wanted;
  wanted.idno = "42001";
  wanted.channels = 4;
  CVehicleBase* vehicle = qt::AddFleetVehicle("B-42001", wanted);
  CWnd desk;
  desk.CreateEx(0, AfxRegisterWndClass(0, nullptr, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH))), L"",
                WS_POPUP | WS_VISIBLE, CRect(0, 0, 1040, 660), nullptr, 0);
  CDlgRecSearch pane(&desk);
  pane.Create(CDlgRecSearch::IDD, &desk);
  pane.MoveWindow(0, 0, 1040, 660);
  pane.ShowWindow(SW_SHOW);
  CDlgRecSearchCondition* conditions = pane.GetCondition();
  conditions->SelectVehicle(vehicle->GetMainDevId(), -1);
  conditions->SendMessage(WM_COMMAND, MAKEWPARAM(CDlgRecSearchCondition::IDC_SEARCH, BN_CLICKED), 0);
  qt::PumpUntil([&] { return !conditions->IsSearching(); });
  CDlgRecSearchInfo* results = pane.GetSearchInfo();
  results->ShowView(timeline ? CDlgRecSearchInfo::VIEW_TIMELINE : CDlgRecSearchInfo::VIEW_FILES);
  if (timeline) {
    CWndRecordInfo* graph = results->GetTimeline();
    const CRect area = graph->GetGraphRect();
    const int rowHeight = (area.Height() - 16) / graph->GetRowCount();
    const int x = area.left + area.Width() * (8 * 3600 + 300) / 86400;
    graph->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, area.top + 2 * rowHeight + rowHeight / 2));
  }
  CDlgTimeRange range(&desk);
  int mode = 0, speed = 0;
  if (std::string(argv[2]) == "range") {
    const RecFileInfo& first = results->GetRowItem(0)->info;
    range.SetFile(&first, static_cast<unsigned>(first.beginSecond), static_cast<unsigned>(first.endSecond));
    range.SetPlaybackOptions(&mode, &speed);
    range.Create(CDlgTimeRange::IDD, &desk);
    range.SetWindowPos(nullptr, 300, 180, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
  }
  if (std::string(argv[2]) == "options") {
    conditions->SendMessage(WM_COMMAND, MAKEWPARAM(CDlgRecSearchCondition::IDC_OPTIONS_1078, BN_CLICKED), 0);
  }
  if (playback) {
    auto* files = new std::vector<RecFileItem*>;
    for (int row = 0; row < 4; ++row) files->push_back(results->GetRowItem(row));
    pane.SendMessage(WM_REC_PLAY_FILES, reinterpret_cast<WPARAM>(files), 0);
    qt::PumpFor(3000);
  }
  if (single) {
    results->SendMessage(WM_REC_TIMELINE_PICK, 4 * 3600 + 150, 2);
    qt::PumpFor(3000);
  }
  const std::filesystem::path downFolder =
      std::filesystem::temp_directory_path() / ("qorvi-rec-downloads-" + std::to_string(::getpid()));
  const bool downloads = std::string(argv[2]) == "downloads";
  if (downloads) ShowDownloads(results, CString(downFolder.wstring().c_str()) + L"/");
  if (local) {
    CConfigSelvoINI::GetInstance()->SetDownPath(CString(downFolder.wstring().c_str()) + L"/");
    QueueWhole(results, 0);
    qt::PumpUntil([&] { return !results->IsDownloading(); });
    results->GetDownloadList().SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    results->OnDownListCommand(ID_REC_PLAY_LOCAL);
    qt::PumpFor(2500);
    CDlgRecPlaybackControl* bar = pane.GetPlayback()->GetControl();
    bar->SendMessage(WM_TIMER, CDlgRecPlaybackControl::TIMER_POSITION, 0);
    bar->SendMessage(WM_COMMAND, MAKEWPARAM(CDlgRecPlaybackControl::IDC_PLAY, BN_CLICKED), 0);
  }
  const std::filesystem::path imgFolder =
      std::filesystem::temp_directory_path() / ("qorvi-rec-pictures-" + std::to_string(::getpid()));
  if (pictures) ShowPictures(pane, vehicle, imgFolder);
  if (!downloads) {
    for (int i = 0; i < 10; ++i) qt::PumpUntilIdle();
  }
  const bool ok = qw::ScreenshotDesktopPng(argv[3]);
  std::filesystem::remove_all(downFolder);
  std::filesystem::remove_all(imgFolder);
  if (range.GetSafeHwnd()) range.DestroyWindow();
  pane.DestroyWindow();
  desk.DestroyWindow();
  AfxSetThread(nullptr);
  qt::PumpUntilIdle();
  return ok ? 0 : 1;
}
