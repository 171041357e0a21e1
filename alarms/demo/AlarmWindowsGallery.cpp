// Shows the alarm handling window with two queued alarms and the alarm
// picture window with a fetched picture (or, with "panes", the shield page
// and the ADAS pane; with "linkage", the alarm linkage table; with "setup",
// the alarm linkage set-up of a vehicle) in one language, and writes a
// screenshot of the desktop:
// qorvi-alarm-windows <english|chinese> <out.png> [panes|linkage|setup]
#include <afxwin.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "DlgAlarmDeal.h"
#include "DlgAlarmPic.h"
#include "DlgAlarmSetup.h"
#include "DlgAlarmShiledSet.h"
#include "DlgLinkageAlarm.h"
#include "DlgPaneAdas.h"
#include "ConfigSelvoINI.h"
#include "LayoutMgr.h"
#include "VMgrDeviceUserAlarmShield.h"
#include "Language.h"
#include "LogUtility.h"
#include "LoginInfo.h"
#include "MgrJsonSubscribe.h"
#include "PathManager.h"
#include "PluginAlarmMgr.h"
#include "VehicleBase.h"
#include "UIManager.h"
#include "DevCtrlMgr.h"
#include "qt/FleetFixture.h"
#include "qt/HttpStub.h"
#include "qt/Pump.h"
#include "qw/BackBuffer.h"
#include "qt/GalleryStart.h"

namespace {

// Date, hour and seconds are fixed and only the minute varies, so a row's time is the same on
// every run: GalleryTime(12) is 2026-12-15 09:12:30. The minute is cast to unsigned, so callers
// pass 0 to 59.
tagPackedTime GalleryTime(int minute) {
  tagPackedTime time{};
  time.SetYear(2026);
  time.SetMonth(12);
  time.SetDay(15);
  time.SetHour(9);
  time.SetMinute(static_cast<unsigned>(minute));
  time.SetSecond(30);
  return time;
}

xVirtualAlarmData GalleryRow(const char* idno, const char* guid, int minute, const wchar_t* vehicle, const wchar_t* alarm,
                        const wchar_t* address) {
  xVirtualAlarmData row;
  // Clears the whole alarm record first, so that every field not set below reads as zero.
  std::memset(&row.Alarm, 0, sizeof(row.Alarm));
  row.Alarm.sAlarmType = 11;
  std::strcpy(row.Alarm.szDevIDNO, idno);
  std::strcpy(row.Alarm.szGuid, guid);
  row.Alarm.AlarmTime = GalleryTime(minute);
  row.strVehicle = vehicle;
  row.strAlarm = alarm;
  // The text repeats by hand what GalleryTime put into AlarmTime; minute 12 gives "2026-12-15
  // 09:12:30" in both. Change the two together, or the row shows another time than its record
  // holds.
  row.strTime.Format(L"2026-12-15 09:%02d:30", minute);
  row.strAddress = address;
  row.strVehicleStatus = alarm;
  row.bTextsBuilt = 1;
  return row;
}

// The name is joined straight to the module folder, so that folder has to end with a separator. A
// file that can't be opened gives an empty string, not an error.
std::string ProgramFileBytes(const char* name) {
  std::ifstream file(std::string(CStringA(GetModuleFolder()).GetString()) + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// A plain top-level window that hosts a child page.
void MakeHost(CWnd& host, const CRect& rect) {
  // STATIC is a system window class, so nothing has to be registered. WS_BORDER costs one pixel on
  // each side, which is why pages are placed two pixels smaller than their host. WS_CLIPCHILDREN
  // keeps the host from painting over its page.
  host.CreateEx(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE | WS_BORDER | WS_CLIPCHILDREN, rect, nullptr, 0);
}

// Builds both halves of an ADAS pair: the alarm itself, with an empty file name, and the
// attachment that names the picture. Both halves carry the same key and minute.
_GPSVehicleAlarm GalleryAdas(int type, int key, int minute, const char* file) {
  _GPSVehicleAlarm record{};
  record.sAlarmType = static_cast<int16_t>(type);
  record.sAlarmInfo = 1;
  std::strcpy(record.szDevIDNO, "10003");
  record.nAttachKey = key;
  record.AlarmTime = GalleryTime(minute);
  record.FileTime = GalleryTime(minute);
  std::strcpy(record.szImgFile, file);
  return record;
}

// The shield page with some types shielded, and the ADAS pane with three
// alarms whose pictures were fetched.
bool ShowPanes(const char* out) {
  // Function flags, layout and shielded types are process-wide, so they are set before the page is
  // created and are already in place when it initialises.
  tagClientFuncFlags functions{};
  functions.flags[0] = 1;
  CLayoutMgr::GetInstance()->SetClientFuncFlags(functions);
  CLayoutMgr::GetInstance()->SetLayout(1, 0);
  CVMgrDeviceUserAlarmShield::GetInstance()->SetUserShield({11, 39, 17});
  CWnd shieldHost;
  MakeHost(shieldHost, CRect(20, 20, 400, 560));
  CDlgAlarmShiledSet shield(&shieldHost);
  shield.Create(CDlgAlarmShiledSet::IDD, &shieldHost);
  CRect page;
  shield.GetWindowRect(&page);
  // The host shrinks to the page plus its own border: a page 300 pixels wide gets a host of 302.
  shieldHost.SetWindowPos(nullptr, 0, 0, page.Width() + 2, page.Height() + 2, SWP_NOMOVE | SWP_NOZORDER);
  shield.ShowWindow(SW_SHOW);

  // The pane's download step is replaced by a local copy of a theme picture, so no server is
  // needed. FALSE lets the copy overwrite an earlier run's file, and a failed copy is reported as
  // IDCANCEL.
  CDlgPaneAdas::SetDownloader([](const RecordedFileInfo&, const CString& path) {
    return CopyFileW(CString(GetModuleFolder()) + L"Theme/Default/video_bk.jpg", path, FALSE) ? IDOK : IDCANCEL;
  });
  CWnd adasHost;
  MakeHost(adasHost, CRect(440, 20, 900, 620));
  CDlgPaneAdas adas(&adasHost);
  adas.Create(CDlgPaneAdas::IDD, &adasHost);
  // The host is 460 by 600 pixels; less one pixel of border on each side, that leaves 458 by 598.
  adas.MoveWindow(0, 0, 458, 598);
  adas.ShowWindow(SW_SHOW);
  for (int i = 0; i < 3; ++i) {
    const _GPSVehicleAlarm alarm = GalleryAdas(49, 500 + i, 20 + i, "");
    adas.AddToList(&alarm);
  }
  // The attachments follow once all three alarms are listed, each with the key of its alarm: for i
  // = 1 both records have key 501 and minute 21, and the file is adas/10003/frame1.jpg.
  for (int i = 0; i < 3; ++i) {
    const std::string file = "adas/10003/frame" + std::to_string(i) + ".jpg";
    const _GPSVehicleAlarm attachment = GalleryAdas(130, 500 + i, 20 + i, file.c_str());
    adas.AddAdasAlarm(&attachment);
  }
  // Several rounds, because handling one message can queue others. The screenshot takes whatever
  // is on the desktop, so the windows must have painted by then.
  for (int i = 0; i < 10; ++i) qt::PumpUntilIdle();
  const bool written = qw::ScreenshotDesktopPng(out);
  adas.DestroyWindow();
  shield.DestroyWindow();
  adasHost.DestroyWindow();
  shieldHost.DestroyWindow();
  // The downloader is static and would outlast this pane, so it is taken out again.
  CDlgPaneAdas::SetDownloader(nullptr);
  return written;
}

// An alarm plug-in offering four linkable types, the first with a stored linkage.
struct GalleryLinkPlugin {
  // The plug-in functions have no parameter for the language, so it is kept here and must be set
  // before a window asks for the types.
  static inline bool chinese = false;
  // Reports one type per callback, from the last to the first, so "Door opened" (17) arrives first
  // and "Emergency button" (2) last.
  static int GetLinkInfo(int, void* user, AlarmLinkItemCB callback) {
    const char16_t* english[] = {u"Emergency button", u"Overspeed", u"Fatigue driving", u"Door opened"};
    const char16_t* local[] = {u"紧急报警", u"超速报警", u"疲劳驾驶", u"开门报警"};
    const int types[] = {2, 11, 49, 17};
    for (int i = 3; i >= 0; --i) {
      tagAlarmLinkItem item = {};
      const std::u16string name = chinese ? local[i] : english[i];
      // The copy writes no terminator; the name ends properly because the item was zeroed, so a
      // name must stay shorter than szName.
      std::copy(name.begin(), name.end(), item.szName);
      item.nAlarmType = types[i];
      // The item lives only for this turn of the loop, so a receiver has to copy what it wants to
      // keep.
      callback(user, &item);
    }
    return 0;
  }
  static int GetDevAction(DevActionInfo* action) {
    // Type 2 gets the fuller set of switches: 0x5B has bits 0, 1, 3, 4 and 6 set, while 0x02 has
    // bit 1 alone.
    action->Settings.ucSwitches = action->nAlarmType == 2 ? 0x5B : 0x02;
    action->Settings.uPreviewChannels = 0x03;
    action->Settings.uSnapshotChannels = 0x01;
    action->Settings.nSoundCount = 2;
    action->Settings.sRecordSeconds = 120;
    action->Settings.sSnapshotCount = 4;
    action->Settings.sSnapshotInterval = 10;
    action->nEnable = 1;
    // Seconds after midnight: 28800 is 08:00 and 72000 is 20:00.
    action->nBeginSecond = 8 * 3600;
    action->nEndSecond = 20 * 3600;
    return 0;
  }
};

// The linkage table of one vehicle, with one type shielded.
bool ShowLinkage(const char* out, bool chinese) {
  GalleryLinkPlugin::chinese = chinese;
  auto plugin = std::make_unique<CPluginAlarmEntity>();
  plugin->PA_GetAlarmLinkInfo = GalleryLinkPlugin::GetLinkInfo;
  plugin->PA_GetDevAction = GalleryLinkPlugin::GetDevAction;
  CPluginAlarmMgr::GetInstance()->AddPlugin(L"libpluginalarm_gallery.dll", std::move(plugin));
  CVMgrDeviceUserAlarmShield::GetInstance()->SetUserShield({17});
  // Declared before the pages, which receive its address by message, so it outlives them.
  CVehicleBase vehicle;
  // The page twice, the second scrolled to the table's right end.
  CWnd hosts[2];
  CDlgLinkageAlarm pages[2] = {CDlgLinkageAlarm(&hosts[0]), CDlgLinkageAlarm(&hosts[1])};
  for (int i = 0; i < 2; ++i) {
    // The hosts stand one above the other, from y = 20 to 320 and from 330 to 630, ten pixels
    // apart.
    MakeHost(hosts[i], CRect(20, 20 + 310 * i, 1220, 320 + 310 * i));
    pages[i].Create(CDlgLinkageAlarm::IDD, &hosts[i]);
    pages[i].MoveWindow(0, 0, 1198, 298);
    pages[i].ShowWindow(SW_SHOW);
    // Sent, not posted, so the page has handled its vehicle before the table is scrolled below.
    pages[i].SendMessage(WM_LINKAGE_SET_VEHICLE, 0, reinterpret_cast<LPARAM>(&vehicle));
  }
  pages[1].GetTable().Scroll(CSize(2000, 0));
  for (int i = 0; i < 10; ++i) qt::PumpUntilIdle();
  const bool written = qw::ScreenshotDesktopPng(out);
  for (int i = 0; i < 2; ++i) {
    pages[i].DestroyWindow();
    hosts[i].DestroyWindow();
  }
  // Only after both pages are destroyed, so no window is left that could still call the plug-in.
  // The name must be the one given to AddPlugin.
  CPluginAlarmMgr::GetInstance()->RemovePlugin(L"libpluginalarm_gallery.dll");
  return written;
}

// The set-up window with a four-channel vehicle chosen in the tree.
bool ShowSetup(const char* out, bool chinese) {
  GalleryLinkPlugin::chinese = chinese;
  auto plugin = std::make_unique<CPluginAlarmEntity>();
  plugin->PA_GetAlarmLinkInfo = GalleryLinkPlugin::GetLinkInfo;
  plugin->PA_GetDevAction = GalleryLinkPlugin::GetDevAction;
  CPluginAlarmMgr::GetInstance()->AddPlugin(L"libpluginalarm_gallery.dll", std::move(plugin));
  qt::FleetVehicle wanted;
  wanted.online = 1;
  wanted.channels = 4;
  // The vehicle joins the fleet before the window is created, so it exists when the tree is
  // filled. Its id then finds its tree item.
  CVehicleBase* vehicle = qt::AddFleetVehicle("B12345", wanted);
  CDlgAlarmSetup setup;
  setup.Create(CDlgAlarmSetup::IDD, nullptr);
  setup.SetWindowPos(nullptr, 20, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  setup.ShowWindow(SW_SHOW);
  CWndTree& tree = setup.GetTree();
  // Selecting the item in code makes the tree notify the dialog as a user's click would, so the
  // vehicle is loaded by the normal path.
  tree.SelectItem(CDevCtrlMgr::GetInstance()->FindTreeItem(&tree, vehicle->GetId()));
  for (int i = 0; i < 10; ++i) qt::PumpUntilIdle();
  const bool written = qw::ScreenshotDesktopPng(out);
  setup.DestroyWindow();
  CPluginAlarmMgr::GetInstance()->RemovePlugin(L"libpluginalarm_gallery.dll");
  return written;
}

}  // namespace

// Returns 2 for a wrong number of arguments, 1 when the screenshot could not be written and 0
// otherwise. A third argument other than "linkage" or "setup" shows the panes.
int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) return 2;
  const std::string language = argv[1];
  const bool chinese = language == "chinese";
  qt::StartGallery(language, 1240, 640);
  CWinApp app(L"QorviClient");
  if (argc == 4) {
    CConfigSelvoINI::GetInstance()->SetDownPath(L"");
    if (std::string(argv[3]) == "linkage") return ShowLinkage(argv[2], chinese) ? 0 : 1;
    if (std::string(argv[3]) == "setup") return ShowSetup(argv[2], chinese) ? 0 : 1;
    return ShowPanes(argv[2]) ? 0 : 1;
  }

  const std::string picture = ProgramFileBytes("Theme/Default/video_bk.jpg");
  // Answers every request with the same picture, whatever its path. The handler holds the picture
  // by reference, so the picture is declared first and outlives the stub.
  qt::HttpStub web([&picture](const std::string&) {
    return "HTTP/1.1 200 OK\r\nContent-Type: image/jpeg\r\nContent-Length: " + std::to_string(picture.size()) +
           "\r\n\r\n" + picture;
  });
  _GPSAppInfo appInfo{};
  std::strcpy(appInfo.szWebHost, "127.0.0.1");
  // The port is known only once the stub exists, and the address has to be set before the picture
  // window fetches anything.
  appInfo.nWebPort = static_cast<int32_t>(web.Port());
  CLoginInfo::GetInstance()->SetAppInfo(&appInfo);

  CDlgAlarmDeal deal;
  deal.Create(CDlgAlarmDeal::IDD, nullptr);
  deal.SetWindowPos(nullptr, 20, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  deal.AddAlarm(GalleryRow("10001", "g-1", 12, chinese ? L"粤B-10001" : L"B-10001", chinese ? L"超速报警" : L"Overspeed",
                           chinese ? L"广州市天河区" : L"North gate, depot 3"));
  deal.AddAlarm(GalleryRow("10002", "g-2", 14, chinese ? L"粤B-10002" : L"B-10002",
                           chinese ? L"紧急报警" : L"Emergency button", chinese ? L"广州市越秀区" : L"Harbour road 12"));
  // Allocated here but not deleted, as the window frees it. Its GUID is that of the second alarm,
  // so the notice concerns "g-2" and leaves "g-1" waiting.
  auto* notice = new AlarmConfirmInfo{};
  std::strcpy(notice->szGuid, "g-2");
  std::strcpy(notice->szUserId, "7");
  std::strcpy(notice->szUserName, "operator");
  // The time is percent-encoded, %20 for the space and %3A for each colon: 2026-12-15 09:16:02.
  std::strcpy(notice->szHandleTime, "2026-12-15%2009%3A16%3A02");
  deal.SendMessage(WM_ALARM_CONFIRM_NOTIFY, reinterpret_cast<WPARAM>(notice), 0);
  deal.ShowWindow(SW_SHOW);

  CDlgAlarmPic pictures;
  pictures.Create(CDlgAlarmPic::IDD, nullptr);
  pictures.SetWindowPos(nullptr, 520, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  pictures.ShowWindow(SW_SHOW);
  _GPSVehicleAlarm alarm{};
  alarm.sAlarmType = 38;
  std::strcpy(alarm.szDevIDNO, "10001");
  alarm.Gps.nStatus[0] = 1;
  alarm.Gps.nLongitude = 113264385;
  alarm.Gps.nLatitude = 23129112;
  std::strcpy(alarm.szImgFile, "alarm/10001/cab.jpg;alarm/10001/door.jpg");
  pictures.ShowAlarm(alarm);
  // Keeps messages running while the pictures window downloads. The result isn't checked, so the
  // screenshot is taken even if the limit runs out first.
  qt::PumpUntil([&pictures] { return !pictures.IsDownloading(); }, 10000);

  for (int i = 0; i < 10; ++i) qt::PumpUntilIdle();
  const bool written = qw::ScreenshotDesktopPng(argv[2]);
  pictures.DestroyWindow();
  deal.DestroyWindow();
  qt::PumpUntilIdle();
  return written ? 0 : 1;
}
