// The media list with files the sim's device announced, in one language,
// and writes a screenshot:
// qorvi-media-list <english|chinese> <files|downloads|progress> <out.png>
// ("files": the file list; "downloads": a picture and a recording fetched
// from the sim's storage server and a file it lacks; "progress": the
// download window over the list)
#include <afxwin.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../tests/RecordFleet.h"
#include "../tests/TodaysFiles.h"
#include "ConfigSelvoINI.h"
#include "DlgDownload.h"
#include "DlgMediaList.h"
#include "DlgMediaListFile.h"
#include "DlgMediaListLoad.h"
#include "GpsRecords.h"
#include "MediaServer.h"
#include "RecordArchive.h"
#include "qt/FleetFixture.h"
#include "qt/GalleryStart.h"
#include "qt/Pump.h"
#include "qw/BackBuffer.h"
#include "strell_testhook.h"

namespace {

// Today's files of the device of that type, channel 0 and 1.
std::vector<RecFileInfo> TodaysFiles(int fileType) {
  std::vector<RecFileInfo> files = SearchTodaysFiles(fileType);
  files.erase(std::remove_if(files.begin(), files.end(), [](const RecFileInfo& file) { return file.channel >= 2; }),
              files.end());
  return files;
}

// Builds the alarm record that stands for one found file. The begin is a second of the day, split
// into clock parts: 14450 gives hour 4 (14450 / 3600), minute 0 (240 % 60) and second 50.
_GPSVehicleAlarm AnnouncedFile(const RecFileInfo& file, int fileType) {
  _GPSVehicleAlarm alarm{};
  std::strcpy(alarm.szDevIDNO, "42001");
  alarm.AlarmTime.SetYear(static_cast<unsigned>(file.year));
  alarm.AlarmTime.SetMonth(static_cast<unsigned>(file.month));
  alarm.AlarmTime.SetDay(static_cast<unsigned>(file.day));
  alarm.AlarmTime.SetHour(static_cast<unsigned>(file.beginSecond / 3600));
  alarm.AlarmTime.SetMinute(static_cast<unsigned>(file.beginSecond / 60 % 60));
  alarm.AlarmTime.SetSecond(static_cast<unsigned>(file.beginSecond % 60));
  alarm.nParam[1] = fileType;
  // A file without a positive size is announced with a fixed one, so the record's size is never
  // zero or negative.
  alarm.nParam[3] = file.fileSize > 0 ? file.fileSize : 734003;
  alarm.sSrcAlarmType = static_cast<int16_t>(file.recordType);
  // Copies at most one byte less than the field holds; the record was zeroed above, so even a name
  // cut short stays terminated.
  std::strncpy(alarm.szImgFile, file.name, sizeof(alarm.szImgFile) - 1);
  // The channel goes in by byte offset as a single byte, so this line depends on the record's
  // layout and must follow any change to it.
  reinterpret_cast<uint8_t*>(&alarm)[687] = static_cast<uint8_t>(file.channel);
  return alarm;
}

// Opens a row as a user would, by sending the file list the notification its list control gives on
// a double click. SendMessage returns only after the handler has run, so the local NMHDR lives
// long enough.
void DoubleClick(CDlgMediaList& list, int row) {
  CXListCtrl& files = list.GetFileList()->GetList();
  // Index -1 means every row: the old selection is cleared first because the action takes the
  // first selected row.
  files.SetItemState(-1, 0, LVIS_SELECTED);
  files.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
  NMHDR click{files.GetSafeHwnd(), CDlgMediaListFile::IDC_LIST, static_cast<UINT>(NM_DBLCLK)};
  list.GetFileList()->SendMessage(WM_NOTIFY, CDlgMediaListFile::IDC_LIST, reinterpret_cast<LPARAM>(&click));
  // The action is posted to the download list, so it has to be pumped through before the wait
  // below; otherwise that wait could end before the download has begun.
  qt::PumpUntilIdle();
  qt::PumpUntil([&] { return !list.GetLoadList()->IsDownloading(); });
}

}  // namespace

int main(int argc, char** argv) {
  // Exit codes: 2 for a wrong argument count, 1 when the server does not start or the screenshot
  // fails, 0 otherwise.
  if (argc != 4) return 2;
  const std::string language = argv[1];
  const std::string view = argv[2];
  qt::StartGallery(language, 1040, 560);
  qorvisim::MediaSettings settings;
  settings.mainWidth = 352;
  settings.mainHeight = 288;
  settings.clipFrames = 25;
  settings.startTime = qorvisim::EndOfDay(std::time(nullptr));  // the whole day's files shown
  qorvisim::MediaServer server(RecordFleet("B-42001"), settings);
  std::string error;
  if (!server.Start(&error)) return 1;
  server.Passes()->Grant("media-test", 0);
  StrellHookSetServer("127.0.0.1", server.Port(), server.Fingerprint().c_str(), "media-test");
  // The process id keeps runs apart, so the removal at the end takes only this run's files.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("qorvi-media-list-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  CConfigSelvoINI::GetInstance()->SetDownPath((folder.wstring() + L"/").c_str());
  // Replaces the default opener, which hands files to the shell, so no outside program starts
  // during the run.
  CDlgMediaListLoad::SetFileOpener([](const CString&, int) {});
  CWinApp app(L"QorviClient");
  AfxSetThread(&app);
  qt::FleetVehicle wanted;
  wanted.idno = "42001";
  wanted.channels = 4;
  qt::AddFleetVehicle("B-42001", wanted);
  CWnd desk;
  desk.CreateEx(0, AfxRegisterWndClass(0, nullptr, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH))), L"",
                WS_POPUP | WS_VISIBLE, CRect(0, 0, 1040, 560), nullptr, 0);
  CDlgMediaList list(&desk);
  list.Create(CDlgMediaList::IDD, &desk);
  list.SetWindowPos(nullptr, 20, 20, 1000, 420, SWP_NOZORDER | SWP_SHOWWINDOW);
  const std::vector<RecFileInfo> pictures = TodaysFiles(STRELL_FILE_PICTURE);
  const std::vector<RecFileInfo> recordings = TodaysFiles(STRELL_FILE_RECORDING);
  std::vector<_GPSVehicleAlarm> announced;
  for (size_t n = 0; n < 3 && n < pictures.size(); ++n) announced.push_back(AnnouncedFile(pictures[n], 1));
  for (size_t n = 0; n < 2 && n < recordings.size(); ++n) announced.push_back(AnnouncedFile(recordings[n], 2));
  // Borrows the first picture's date, time and channel and changes only the name; without pictures
  // the rest stays zero and AnnouncedFile fills in the size.
  RecFileInfo missing = pictures.empty() ? RecFileInfo{} : pictures.front();
  std::strcpy(missing.name, "/record/42001/2000-01-01/CH1_000000.264");
  announced.push_back(AnnouncedFile(missing, 2));
  // Each record becomes the new top row, so the list shows them in reverse: with all six
  // announced, the missing file is row 0 and the first picture row 5.
  for (const _GPSVehicleAlarm& alarm : announced) list.AddMediaFile(&alarm);
  if (view == "downloads") {
    for (int row : {5, 3, 0}) DoubleClick(list, row);
  }
  // Constructed for every view but given a window only for "progress", hence the handle check
  // before it is destroyed.
  CDlgDownload progress(&desk);
  if (view == "progress") {
    progress.Create(CDlgDownload::IDD, &desk);
    progress.CenterWindow();
    progress.ShowWindow(SW_SHOW);
  }
  for (int i = 0; i < 10; ++i) qt::PumpUntilIdle();
  // The result is kept rather than returned at once, so the windows and the folder are cleaned up
  // after a failed screenshot too.
  const bool ok = qw::ScreenshotDesktopPng(argv[3]);
  if (progress.GetSafeHwnd()) progress.DestroyWindow();
  list.DestroyWindow();
  desk.DestroyWindow();
  // The application object is a local of main, so it is detached before it goes out of scope.
  AfxSetThread(nullptr);
  qt::PumpUntilIdle();
  CConfigSelvoINI::GetInstance()->SetDownPath(L"");
  std::filesystem::remove_all(folder);
  return ok ? 0 : 1;
}
