// The alarm picture window: the picture list made from the alarm, the
// fetching of each picture from the web server and the navigation.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "DevBase.h"
#include "DlgAlarmPic.h"
#include "GPSAddreeParseManager.h"
#include "EventPaneFixture.h"
#include "Language.h"
#include "LogUtility.h"
#include "LoginInfo.h"
#include "qt/HttpStub.h"
#include "qt/Pump.h"
#include "qt/SilentGeocoder.h"
#include "vuzedar.h"
#include "vuzedar_testhook.h"
#include "win/httppins.h"

namespace {

// Reads the whole file in binary, so the bytes can go out unchanged as an HTTP body. A file that
// can't be opened gives an empty string, which SetUp asserts against.
std::string ProgramFile(const char* name) {
  std::ifstream file(std::string(CStringA(GetModuleFolder()).GetString()) + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The path at which the window is expected to keep a fetched picture. GetTempPathW returns a
// folder ending in a backslash, so the name is appended directly.
CString TempFile(const wchar_t* name) {
  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  return CString(temp) + name;
}

// The record starts zeroed and the copy stops one byte short of the field, so szImgFile stays
// terminated even when the list is cut. Pieces in files are separated by semicolons.
_GPSVehicleAlarm PictureAlarm(const char* files) {
  _GPSVehicleAlarm alarm{};
  alarm.sAlarmType = 38;
  std::strcpy(alarm.szDevIDNO, "PIC-1");
  std::strncpy(alarm.szImgFile, files, sizeof(alarm.szImgFile) - 1);
  return alarm;
}

class DlgAlarmPicTest : public EventPaneFixture {
 protected:
  DlgAlarmPicTest() : EventPaneFixture(REAL_CLOCK) {}
  void SetUp() override {
    EventPaneFixture::SetUp();
    CLanguage::GetInstance()->SetLangFile(CString(GetModuleFolder()) + L"Language\\english");
    picture_ = ProgramFile("picture/loading.jpg");
    ASSERT_FALSE(picture_.empty()) << "the program folder's placeholder picture";
    // The reply is built per request from picture_, which must therefore be loaded before the
    // first fetch. A target containing "missing" gets a 404; any other gets the same JPEG whatever
    // its name, so a test picks success or failure by the file names in its alarm.
    stub_ = std::make_unique<qt::HttpStub>([this](const std::string& target) {
      return target.find("missing") != std::string::npos ? qt::HttpStub::Reply(404, "")
                                                         : "HTTP/1.1 200 OK\r\nContent-Type: image/jpeg\r\nContent-Length: " +
                                                               std::to_string(picture_.size()) + "\r\n\r\n" + picture_;
    }, qt::HttpStub::Scheme::Https);
    // The temporary stream closes at the end of this statement, so the pin line is on disk before
    // the next line names the file to the HTTP layer.
    std::ofstream(pinFile_) << stub_->PinLine();
    qw::SetHttpPinFile(pinFile_);
    _GPSAppInfo app{};
    std::strcpy(app.szWebHost, "127.0.0.1");
    app.nWebPort = static_cast<int32_t>(stub_->Port());
    // The picture URLs are built from this host and port, so it has to be set before a test shows
    // its first alarm.
    CLoginInfo::GetInstance()->SetAppInfo(&app);
    dlg_ = std::make_unique<CDlgAlarmPic>(&main_);
    ASSERT_TRUE(dlg_->Create(CDlgAlarmPic::IDD, &main_));
  }
  // The window goes before the stub it may be fetching from. The pin file setting and the login
  // info are process-wide, and the pin setting is emptied before its file is deleted.
  void TearDown() override {
    dlg_->DestroyWindow();
    dlg_.reset();
    stub_.reset();
    qw::SetHttpPinFile(std::string());
    std::remove(pinFile_.c_str());
    EventPaneFixture::TearDown();
  }
  // Fetches finish through the message loop, so the test has to pump to see one end. A failed
  // ASSERT leaves just this helper; the calling test carries on.
  void WaitForDownload() {
    ASSERT_TRUE(qt::PumpUntil([this] { return !dlg_->IsDownloading(); }));
  }
  CString Counter() {
    CString text;
    dlg_->GetDlgItemText(CDlgAlarmPic::IDC_COUNTER, text);
    return text;
  }
  bool Enabled(int id) { return dlg_->GetDlgItem(id)->IsWindowEnabled() != FALSE; }
  CString Base() {
    CString base;
    base.Format(L"https://127.0.0.1:%u/", stub_->Port());
    return base;
  }

  // Declared before stub_, whose reply function reads it, so it is destroyed after the stub.
  std::string picture_;
  std::unique_ptr<qt::HttpStub> stub_;
  std::unique_ptr<CDlgAlarmPic> dlg_;
  std::string pinFile_ = "/tmp/qvpicpins-" + std::to_string(::getpid());
};

TEST_F(DlgAlarmPicTest, PictureListFromTheAlarmsFiles) {
  // A piece counts only when it has a folder and a usable name: "x.jpg" has no slash, the text
  // after the last semicolon may be empty, and "a/.." names no file. For "e/..\\..\\4.jpg" the URL
  // keeps the piece as sent, while the local name is what follows the last slash of either kind,
  // "4.jpg".
  struct Case {
    const char* files;
    int count;
    const wchar_t* counter;
    const wchar_t* firstPiece;
    const wchar_t* firstFile;
  } cases[] = {
      {"a/1.jpg;b/2.jpg", 2, L"1/2", L"a/1.jpg", L"1.jpg"},
      {"x.jpg;a/1.jpg", 1, L"1/1", L"a/1.jpg", L"1.jpg"},
      {"c/d/3.jpg;", 1, L"1/1", L"c/d/3.jpg", L"3.jpg"},
      // The server's name stays a plain name in the temporary folder.
      {"a/..;e/..\\..\\4.jpg", 1, L"1/1", L"e/..\\..\\4.jpg", L"4.jpg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.files);
    dlg_->ShowAlarm(PictureAlarm(c.files));
    WaitForDownload();
    ASSERT_EQ(c.count, dlg_->GetPictureCount());
    EXPECT_EQ(Base() + c.firstPiece, dlg_->GetPictureUrl(0));
    EXPECT_EQ(TempFile(c.firstFile), dlg_->GetPictureFile(0));
    EXPECT_EQ(c.counter, Counter());
  }
  // An alarm without pictures shows none of the alarm before; the buttons do
  // nothing.
  dlg_->ShowAlarm(PictureAlarm(""));
  EXPECT_EQ(0, dlg_->GetPictureCount());
  EXPECT_EQ(L"0/0", Counter());
  EXPECT_TRUE(dlg_->GetShownFile().IsEmpty());
  EXPECT_FALSE(Enabled(CDlgAlarmPic::IDC_PREV));
  // IDOK is the Next button of this window. With no pictures there is no index to wrap to, so the
  // counter must stay as it is.
  dlg_->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  EXPECT_EQ(L"0/0", Counter());
}

// Each alarm names its own vehicle: one whose device the account does not
// know is named by its IDNO, not by the vehicle of the alarm before.
TEST_F(DlgAlarmPicTest, TheVehicleIsTheAlarmsOwn) {
  CVehicleBase* known = eventtest::AddVehicle("Picture bus");
  _GPSVehicleAlarm alarm = PictureAlarm("");
  // strncpy fills the rest of the field with zeros, so nothing of "PIC-1" is left behind a shorter
  // IDNO.
  std::strncpy(alarm.szDevIDNO, known->GetMainDevice()->GetIdno(), sizeof(alarm.szDevIDNO) - 1);
  const auto vehicle = [this] {
    CString text;
    dlg_->GetDlgItemText(CDlgAlarmPic::IDC_VEHICLE, text);
    return text;
  };
  dlg_->ShowAlarm(alarm);
  EXPECT_EQ(L"Picture bus", vehicle());
  dlg_->ShowAlarm(PictureAlarm(""));
  EXPECT_EQ(L"PIC-1", vehicle());
}

TEST_F(DlgAlarmPicTest, PicturesAreFetchedOnceAndNavigationWraps) {
  // Three pictures, of which the middle one (index 1) is answered with a 404.
  dlg_->ShowAlarm(PictureAlarm("a/p1.jpg;b/missing.jpg;c/p3.jpg"));
  // Read before any pumping, so the first fetch is still under way and the buttons are locked.
  EXPECT_TRUE(dlg_->IsDownloading());
  EXPECT_FALSE(Enabled(CDlgAlarmPic::IDC_PREV));
  EXPECT_FALSE(Enabled(IDCANCEL));
  WaitForDownload();
  EXPECT_TRUE(dlg_->IsDownloaded(0));
  EXPECT_EQ(TempFile(L"p1.jpg"), dlg_->GetShownFile());
  EXPECT_TRUE(Enabled(CDlgAlarmPic::IDC_PREV));
  EXPECT_TRUE(Enabled(IDOK));

  dlg_->SendMessage(WM_COMMAND, MAKEWPARAM(CDlgAlarmPic::IDC_PREV, BN_CLICKED), 0);  // first to last
  EXPECT_EQ(2, dlg_->GetCurrentIndex());
  EXPECT_EQ(L"3/3", Counter());
  WaitForDownload();
  EXPECT_TRUE(dlg_->IsDownloaded(2));

  // From index 2 back to 0. That picture was fetched at the start, so no download begins and the
  // file is shown at once, without pumping.
  dlg_->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);  // last to first, already fetched
  EXPECT_EQ(0, dlg_->GetCurrentIndex());
  EXPECT_FALSE(dlg_->IsDownloading());
  EXPECT_EQ(TempFile(L"p1.jpg"), dlg_->GetShownFile());

  dlg_->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  WaitForDownload();
  // A failed fetch leaves the picture unmarked and the placeholder in view, and Refresh becomes
  // the way to ask again.
  EXPECT_FALSE(dlg_->IsDownloaded(1));
  EXPECT_EQ(CString(GetModuleFolder()) + L"picture/loading.jpg", dlg_->GetShownFile());
  EXPECT_TRUE(Enabled(CDlgAlarmPic::IDC_REFRESH));
  // Taken before Refresh, so the comparison below shows that one press sends exactly one more
  // request.
  const size_t requests = stub_->Targets().size();
  dlg_->SendMessage(WM_COMMAND, MAKEWPARAM(CDlgAlarmPic::IDC_REFRESH, BN_CLICKED), 0);  // a failed one is tried again
  WaitForDownload();
  EXPECT_EQ(requests + 1, stub_->Targets().size());
}

// With one picture, wrapping would lead back to itself, so both navigation buttons stay disabled
// even after the fetch, while IDCANCEL comes back.
TEST_F(DlgAlarmPicTest, OnePictureKeepsPreviousAndNextDisabled) {
  dlg_->ShowAlarm(PictureAlarm("a/only.jpg"));
  WaitForDownload();
  EXPECT_FALSE(Enabled(CDlgAlarmPic::IDC_PREV));
  EXPECT_FALSE(Enabled(IDOK));
  EXPECT_TRUE(Enabled(IDCANCEL));
}

TEST_F(DlgAlarmPicTest, AServerWhoseCertificateIsNotPinnedGivesNoPicture) {
  // Nothing is written under this name, so the stub's certificate matches no pin. The connection
  // is given up before the request goes out, which is why the stub has seen no target.
  qw::SetHttpPinFile(pinFile_ + ".other");
  dlg_->ShowAlarm(PictureAlarm("a/secret.jpg"));
  WaitForDownload();
  EXPECT_FALSE(dlg_->IsDownloaded(0));
  EXPECT_TRUE(stub_->Targets().empty()) << "no request was sent";
  EXPECT_EQ(CString(GetModuleFolder()) + L"picture/loading.jpg", dlg_->GetShownFile());
}

}  // namespace

namespace {

// A geocoder that takes the connection and never answers: the window shows
// the alarm's coordinates at once and asks for the address in the background.
TEST_F(DlgAlarmPicTest, APositionShowsAtOnceWhateverTheGeocoder) {
  qt::SilentGeocoder silent;
  ASSERT_TRUE(silent.Listening());
  CGPSAddreeParseManager* geocoder = CGPSAddreeParseManager::GetInstance();
  geocoder->SetMapTypeOverride(1);
  ASSERT_EQ(1, geocoder->OpenGeocoder());
  // Clears what opening the geocoder recorded, so the counts below cover ShowAlarm alone.
  vuzhook::ClearCalls();
  _GPSVehicleAlarm alarm = PictureAlarm("");
  alarm.Gps.nStatus[0] = 1;
  // Positions are in millionths of a degree: 39909000 / 1000000 = 39.909, the latitude looked for
  // in the text.
  alarm.Gps.nLongitude = 116397000;
  alarm.Gps.nLatitude = 39909000;
  dlg_->ShowAlarm(alarm);
  CString position;
  dlg_->GetDlgItemText(CDlgAlarmPic::IDC_POSITION, position);
  EXPECT_NE(-1, position.Find(L"39.909")) << position.GetString();
  const std::vector<std::string> calls = vuzhook::Calls();
  // rfind from position 0 is a prefix test, so a recorded call matches by its name whatever
  // arguments follow it.
  const auto named = [&](const char* name) {
    return std::count_if(calls.begin(), calls.end(), [&](const std::string& call) { return call.rfind(name, 0) == 0; });
  };
  EXPECT_EQ(0, named("MAP_GetCeoAddress")) << "the window never waits for the geocoder";
  EXPECT_EQ(1, named("MAP_GeocoderAddress"));
  // The manager is a singleton that outlives the test, so the connection and the map type override
  // are both undone here.
  geocoder->CloseGeocoder();
  geocoder->SetMapTypeOverride(-1);
}

}  // namespace
