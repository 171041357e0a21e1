// The snapshot viewer: captures filed by vehicle and day and stored as JPEG,
// the picture description kept inside a filed BMP, the display modes, the
// notes and title, the folder opened in the file manager, printing to the
// PDF printer, and the description editor.
#include <gtest/gtest.h>

#include <atlconv.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "ConfigSelvoINI.h"
#include "DlgDBPicDesc.h"
#include "DlgSnapshot.h"
#include "ImgBase.h"
#include "PrintWnd.h"
#include "VehicleBase.h"
#include "qt/ConfigSetting.h"
#include "qt/FleetFixture.h"
#include "qt/ModalScript.h"
#include "qt/ProcessRecorder.h"
#include "qt/Screenshot.h"
#include "qt/Pump.h"
#include "qt/WindowLookup.h"
#include "qw/ImageCodec.h"
#include "qw/Input.h"

namespace {

namespace fs = std::filesystem;

// A 32-bit BMP of `width` x `height` pixels, all one colour (not quite
// opaque, so that each pixel has a fourth byte); the pixel data starts at
// byte 54.
std::vector<BYTE> MakeBmp(int width, int height) {
  const std::vector<uint8_t> bytes = qw::EncodeBmp(qw::ArgbImage::Filled(width, height, 0xFE3070C0u));
  return std::vector<BYTE>(bytes.begin(), bytes.end());
}

// The temporary stream closes at the end of the statement, so the viewer can read the whole file
// as soon as this returns.
void WriteBytes(const fs::path& path, const std::vector<BYTE>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened gives an empty vector, so callers that index into the result rely
// on the file being there.
std::vector<BYTE> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<BYTE>(std::istreambuf_iterator<char>(in), {});
}

// The viewer hands out paths with backslashes, which the file system library here would take for
// ordinary characters of a name; with slashes the parts can be compared one by one.
fs::path ToPath(const CString& path) {
  CString slashed = path;
  slashed.Replace(L'\\', L'/');
  return fs::path(CStringA(slashed).GetString());
}

// The replacement works on the whole text, not just on the end, and knows exactly three spellings:
// .bmp, .Bmp and .BMP. That is why a folder named old.bmp changes as well, while .bMp is left
// alone.
TEST(SnapshotNames, JpegPathReplacesEveryBmpExtension) {
  const struct {
    const wchar_t* path;
    const wchar_t* jpeg;
  } cases[] = {
      {L"C:\\pics\\a.bmp", L"C:\\pics\\a.jpg"},
      {L"C:\\pics\\a.Bmp", L"C:\\pics\\a.jpg"},
      {L"C:\\pics\\a.BMP", L"C:\\pics\\a.jpg"},
      {L"C:\\old.bmp\\a.BMP", L"C:\\old.jpg\\a.jpg"},  // a folder's part too
      {L"C:\\pics\\a.bMp", L"C:\\pics\\a.bMp"},        // other spellings stay
      {L"C:\\pics\\a.jpg", L"C:\\pics\\a.jpg"},
  };
  for (const auto& c : cases) EXPECT_EQ(CDlgSnapshot::MakeJpegPath(c.path), CString(c.jpeg)) << c.path;
}

TEST(SnapshotNames, FiledPathIsByVehicleAndDayAndRefusesNamesThatLeaveTheFolder) {
  // The third value is the day of the week, which the path does not use; the rest reads 7 March
  // 2026, 09:05:04. Month, day and time are padded to two digits in the expected path.
  const SYSTEMTIME time{2026, 3, 0, 7, 9, 5, 4, 0};
  EXPECT_EQ(CDlgSnapshot::MakeFiledPath(L"D:\\shots\\", L"粤B12345", L"10001", L"CH1", time),
            CString(L"D:\\shots\\粤B12345(10001)\\2026-03-07\\CH1-20260307-090504.BMP"));
  // Each name is tried once as the vehicle and once as the channel, since both become parts of the
  // path. An empty result is the refusal, and an empty name is refused too.
  for (const wchar_t* name : {L"..\\..\\etc", L"a/b", L"a:b", L"a*b", L"a?b", L"a|b", L"a\"b", L"a<b", L""}) {
    EXPECT_TRUE(CDlgSnapshot::MakeFiledPath(L"D:\\shots\\", name, L"1", L"CH1", time).IsEmpty()) << name;
    EXPECT_TRUE(CDlgSnapshot::MakeFiledPath(L"D:\\shots\\", L"van", L"1", name, time).IsEmpty()) << name;
  }
}

TEST(SnapshotNames, DescriptionGoesIntoTheFourthBytesWithinTheFile) {
  struct Case {
    const char* name;
    uint32_t offset;
    uint32_t statedSize;
    size_t fileSize;
    const char* text;
    std::vector<size_t> written;  // where the text's bytes and the end mark land
  };
  // Character n belongs at offset + 3 + 4n, followed by a zero in the next slot, and writing stops
  // at the smaller of the stated and the real size. With offset 20 the slots are 23, 27, 31 and so
  // on: a stated size of 30 leaves out 31, while a file of 32 bytes still takes it. The last case
  // would wrap round to small positions if the sums were kept in 32 bits.
  const Case cases[] = {
      {"whole text and its end", 20, 64, 64, "ab", {23, 27, 31}},
      {"empty text: only the end", 20, 64, 64, "", {23}},
      {"cut at the stated size", 20, 30, 64, "abcdef", {23, 27}},
      {"cut at the file's end", 20, 200, 32, "abcdef", {23, 27, 31}},
      {"pixel data past the end", 80, 200, 64, "ab", {}},
      {"offset near the top of 32 bits", 0xFFFFFFF0u, 0xFFFFFFFFu, 64, "ab", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The filler 0xEE occurs neither in the texts nor as the end mark, so every byte written shows
    // up as a change.
    std::vector<BYTE> bytes(c.fileSize, 0xEE);
    // A BMP header keeps the file size at byte 2 and the start of the pixel data at byte 10. Both
    // are patched before the copy is taken, so they do not count as changes.
    std::memcpy(bytes.data() + 2, &c.statedSize, 4);
    std::memcpy(bytes.data() + 10, &c.offset, 4);
    const std::vector<BYTE> before = bytes;
    CDlgSnapshot::EmbedDescription(bytes, c.text);
    std::vector<size_t> changed;
    for (size_t i = 0; i < bytes.size(); ++i) {
      if (bytes[i] != before[i]) changed.push_back(i);
    }
    EXPECT_EQ(changed, c.written);
    for (size_t n = 0; n < c.written.size(); ++n) {
      // The slot after the last character holds the zero end mark. In the cut cases the slots run
      // out before the text does, so no end mark is expected there.
      const char expected = n < std::strlen(c.text) ? c.text[n] : 0;
      EXPECT_EQ(bytes[c.written[n]], static_cast<BYTE>(expected));
    }
  }
  // Ten bytes end just before the field with the pixel offset, so there is nothing to read a
  // position from.
  std::vector<BYTE> tiny(10, 0);
  CDlgSnapshot::EmbedDescription(tiny, "x");
  EXPECT_EQ(tiny, std::vector<BYTE>(10, 0)) << "no header, nothing written";
}

TEST(SnapshotNames, OriginalProportionsAreCentredInTheArea) {
  const CRect area(10, 30, 480, 330);  // 470 x 300
  // 940 x 300 is halved to 470 x 150; the 150 rows left over are split into 75 above and below,
  // giving 105 to 255. The square below grows to 300 x 300 and leaves 85 columns on either side,
  // giving 95 to 395.
  EXPECT_EQ(CDlgSnapshot::FitPicture(area, 940, 300), CRect(10, 105, 480, 255)) << "wide: full width";
  EXPECT_EQ(CDlgSnapshot::FitPicture(area, 100, 100), CRect(95, 30, 395, 330)) << "square: full height";
  EXPECT_EQ(CDlgSnapshot::FitPicture(area, 0, 100), area) << "no picture: the area";
}

// Runs the viewer against a picture folder of its own. The configuration is shared by the whole
// process, so SetUp keeps the values the tests change and TearDown puts them back. A typical test
// sets its options, calls OpenViewer, places a file with Capture and then lets SaveCapture file
// it.
class SnapshotViewerTest : public qt::MainWindowFixture {
 protected:
  void SetUp() override {
    qt::MainWindowFixture::SetUp();
    config_ = CConfigSelvoINI::GetInstance();
    root_ = fs::temp_directory_path() / ("snapshots-" + std::to_string(::getpid()));
    // Clears what an earlier run with the same process id may have left behind.
    fs::remove_all(root_);
    fs::create_directories(root_ / "in");
    savedRoot_ = config_->GetImgPath();
    // The path ends in a separator because the vehicle's folder name is put directly behind it.
    config_->SetImgPath(CString((root_.string() + "/shots/").c_str()));
    savedFormat_ = config_->GetSnapshotPictureFormat();
    savedCtrl_ = config_->GetSnapshotCtrlBtn();
    savedNotes_ = config_->GetPrintNotes();
    SetDbMenu(0);
    vehicle_ = qt::AddFleetVehicle("snap van", {0, 1, 1, 2});
  }
  void TearDown() override {
    // The window goes first, while its settings, its folder and the main window still exist.
    if (viewer_.GetSafeHwnd()) viewer_.DestroyWindow();
    SetDbMenu(0);
    config_->SetImgPath(savedRoot_);
    config_->SetSnapshotPictureFormat(savedFormat_);
    config_->SetSnapshotCtrlBtn(savedCtrl_);
    config_->SetPrintNotes(savedNotes_);
    fs::remove_all(root_);
    qt::MainWindowFixture::TearDown();
  }
  void SetDbMenu(int on) {
    // An empty optional means that no override is in force. Resetting it ends the earlier one, so
    // switching off needs nothing more.
    dbMenu_.reset();
    if (on) dbMenu_.emplace(L"CUSTOM", L"IS_OPEN_DB_MENU", 1, 0);
  }
  void OpenViewer() {
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_TRUE(viewer_.Create(CDlgSnapshot::IDD, &main_));
    viewer_.ShowWindow(SW_SHOW);
    qt::PumpUntilIdle();
  }
  // A capture of the test vehicle's channel 0 waiting to be filed.
  CString Capture(const char* name, int width = 64, int height = 32) {
    // Only prepares: the file is written and named to the viewer, but nothing is filed until
    // SaveCapture. The path is returned so that a test can check whether the file was moved,
    // copied or left.
    const fs::path file = root_ / "in" / name;
    WriteBytes(file, MakeBmp(width, height));
    viewer_.SetChannel(vehicle_->GetId(), 0);
    viewer_.SetCapturePath(CString(file.string().c_str()));
    return CString(file.string().c_str());
  }
  fs::path DayFolder() {
    // Builds the expected folder independently of MakeFiledPath: vehicle name with the device's
    // IDNO in brackets, then the local date, such as 2026-03-07.
    SYSTEMTIME now;
    GetLocalTime(&now);
    char day[32];
    std::snprintf(day, sizeof(day), "%04d-%02d-%02d", now.wYear, now.wMonth, now.wDay);
    const CStringA name(vehicle_->GetName() + L"(" + vehicle_->GetMainDevIdnoText() + L")");
    return root_ / "shots" / name.GetString() / day;
  }

  CConfigSelvoINI* config_ = nullptr;
  fs::path root_;
  CString savedRoot_;
  int savedFormat_ = 1;
  int savedCtrl_ = 1;
  int savedNotes_ = 0;
  CVehicleBase* vehicle_ = nullptr;
  CDlgSnapshot viewer_;
  std::optional<qt::ConfigValue> dbMenu_;
};

TEST_F(SnapshotViewerTest, ACaptureIsFiledUnderItsVehicleAndDayAndStoredAsConfigured) {
  OpenViewer();
  const struct {
    int format;
    const char* extension;
  } cases[] = {{1, ".jpg"}, {0, ".BMP"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    config_->SetSnapshotPictureFormat(c.format);
    const CString capture = Capture(c.format ? "a.bmp" : "b.bmp");
    ASSERT_TRUE(viewer_.SaveCapture());
    const fs::path shown = ToPath(viewer_.GetCurrentPath());
    EXPECT_EQ(shown.parent_path(), DayFolder());
    EXPECT_EQ(shown.extension(), c.extension);
    // Searching backwards from position 0 can only match at the start, so this asks whether the
    // file name begins with the channel's name.
    EXPECT_EQ(shown.filename().string().rfind(CStringA(vehicle_->GetChannelName(0)).GetString(), 0), 0u);
    EXPECT_TRUE(fs::exists(shown));
    EXPECT_FALSE(fs::exists(ToPath(capture))) << "the capture was moved";
    // The format test makes this matter for JPEG only; with format 0 the BMP is the filed picture
    // itself and has to exist.
    EXPECT_FALSE(fs::exists(ToPath(CDlgSnapshot::MakeJpegPath(viewer_.GetCurrentPath())).replace_extension(".BMP")) &&
                 c.format == 1)
        << "the BMP is gone once the JPEG is written";
    ASSERT_NE(viewer_.GetImage(), nullptr);
    EXPECT_TRUE(viewer_.GetImage()->IsValid());
    // File names are exact only to the second, so the next round may well get the same name apart
    // from the extension.
    fs::remove(shown);
  }
}

TEST_F(SnapshotViewerTest, ACaptureThatCannotBeFiledStaysWhereItIs) {
  OpenViewer();
  config_->SetSnapshotPictureFormat(0);
  Capture("first.bmp");
  ASSERT_TRUE(viewer_.SaveCapture());
  const CString filed = viewer_.GetCurrentPath();
  const CString unknown = Capture("unknown.bmp");
  // Has to follow Capture, which sets the channel back to the test vehicle.
  viewer_.SetChannel(-77, 0);
  EXPECT_FALSE(viewer_.SaveCapture()) << "no vehicle owns the device";
  EXPECT_TRUE(fs::exists(ToPath(unknown)));
  EXPECT_EQ(viewer_.GetCurrentPath(), filed) << "nothing new is shown";
  // A second capture of the channel within the same second finds its
  // target taken (the targets of this second and the next are made here).
  SYSTEMTIME now;
  GetLocalTime(&now);
  // Two seconds are blocked because the clock may move on between reading it here and filing the
  // capture below.
  for (int extra : {0, 1}) {
    SYSTEMTIME at = now;
    FILETIME file;
    SystemTimeToFileTime(&at, &file);
    ULARGE_INTEGER ticks{{file.dwLowDateTime, file.dwHighDateTime}};
    // FILETIME counts in steps of 100 ns, so 10,000,000 make a second. Adding there lets the
    // conversion back carry over into the minute, the hour or the day.
    ticks.QuadPart += static_cast<ULONGLONG>(extra) * 10000000ULL;
    file = {ticks.LowPart, ticks.HighPart};
    FileTimeToSystemTime(&file, &at);
    const CString taken = CDlgSnapshot::MakeFiledPath(config_->GetImgPath(), vehicle_->GetName(),
                                                      vehicle_->GetMainDevIdnoText(), vehicle_->GetChannelName(0), at);
    // The next second may belong to a new day, whose folder does not exist yet.
    fs::create_directories(ToPath(taken).parent_path());
    // The first picture of this test may already occupy the target; it is left as it is, since a
    // taken name is all that is needed.
    if (!fs::exists(ToPath(taken))) WriteBytes(ToPath(taken), MakeBmp(2, 2));
  }
  const CString second = Capture("second.bmp");
  EXPECT_FALSE(viewer_.SaveCapture());
  EXPECT_TRUE(fs::exists(ToPath(second)));
  EXPECT_EQ(viewer_.GetCurrentPath(), filed);
}

TEST_F(SnapshotViewerTest, WithTheDatabaseMenuTheCaptureStaysAndTheFiledBmpKeepsTheDescription) {
  // The override is set before the viewer is created, which then shows the description row.
  SetDbMenu(1);
  OpenViewer();
  EXPECT_TRUE(viewer_.GetDlgItem(CDlgSnapshot::IDC_EDIT_DESC)->IsWindowVisible());
  const CString capture = Capture("db.bmp", 4, 2);  // 8 pixels: room for 7 characters and the end mark
  ASSERT_TRUE(viewer_.SaveCapture());
  const fs::path filed = ToPath(viewer_.GetCurrentPath());
  EXPECT_EQ(filed.extension(), ".BMP") << "kept as BMP";
  EXPECT_TRUE(fs::exists(ToPath(capture))) << "the capture is copied, not moved";
  // Byte 57 is the fourth byte of the first pixel, 54 + 3. MakeBmp filled it with 0xFE, so a zero
  // proves that the viewer rewrote the filed copy.
  EXPECT_EQ(ReadBytes(filed)[57], 0) << "showing clears the description";

  const struct {
    const wchar_t* text;
    std::string stored;  // the fourth bytes of the 8 pixels
  } cases[] = {
      {L"gate", std::string("gate\0", 5)},
      {L"abcdefghij", std::string("abcdefgh", 8)},  // cut where the file ends
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(CStringA(c.text).GetString());
    // The message carries a bare pointer to the text, which is enough because SendMessage returns
    // only after the viewer has handled it.
    viewer_.SendMessage(WM_SNAPSHOT_DESC_CHANGED, 0, reinterpret_cast<LPARAM>(c.text));
    CString shown;
    viewer_.GetDlgItemText(CDlgSnapshot::IDC_DESC, shown);
    EXPECT_EQ(shown, CString(c.text));
    const std::vector<BYTE> bytes = ReadBytes(filed);
    // The header's 54 bytes and 8 pixels of 4 bytes: a description overwrites bytes and must never
    // lengthen the file.
    ASSERT_EQ(bytes.size(), 54u + 32u);
    std::string stored;
    // Steps from one fourth byte to the next and stops at the length expected. For "gate" that is
    // 5 of the 8 slots; the ten characters of the second text fill all 8, with no room for an end
    // mark.
    for (size_t at = 57; at < bytes.size() && stored.size() < c.stored.size(); at += 4) {
      stored.push_back(static_cast<char>(bytes[at]));
    }
    EXPECT_EQ(stored, c.stored);
  }
  // Showing the picture again clears it.
  viewer_.ShowSnapshot(viewer_.GetCurrentPath());
  EXPECT_EQ(ReadBytes(filed)[57], 0);
}

// With no picture loaded there is nothing to embed the text in, and handling the message must not
// create the missing file.
TEST_F(SnapshotViewerTest, WithoutPictureBytesADescriptionIsOnlyShown) {
  SetDbMenu(1);
  OpenViewer();
  viewer_.ShowSnapshot(CString((root_ / "missing.BMP").string().c_str()));
  EXPECT_TRUE(viewer_.GetPictureBytes().empty());
  viewer_.SendMessage(WM_SNAPSHOT_DESC_CHANGED, 0, reinterpret_cast<LPARAM>(L"x"));
  EXPECT_FALSE(fs::exists(root_ / "missing.BMP"));
}

TEST_F(SnapshotViewerTest, NotesTitleDisplayModesAndOptions) {
  OpenViewer();
  EXPECT_FALSE(viewer_.GetDlgItem(CDlgSnapshot::IDC_DESC)->IsWindowVisible()) << "no description row";
  viewer_.SetChannel(vehicle_->GetId(), 1);
  const CString name = vehicle_->GetName();
  const CString channel = vehicle_->GetChannelName(1);
  // Without a suffix the title is just vehicle and channel; with one it is added after a space in
  // square brackets, as in "snap van-CH2 [Snapshot 2/3]" for a channel called CH2.
  for (const wchar_t* suffix : {L"", L"Snapshot 2/3"}) {
    viewer_.SetTitleSuffix(suffix);
    viewer_.UpdateInfo();
    CString title;
    viewer_.GetWindowText(title);
    EXPECT_EQ(title, *suffix ? name + L"-" + channel + L" [" + suffix + L"]" : name + L"-" + channel);
  }
  CString notes;
  viewer_.GetDlgItemText(CDlgSnapshot::IDC_NOTES, notes);
  EXPECT_NE(notes.Find(name), -1);
  EXPECT_NE(notes.Find(vehicle_->GetMainDevIdnoText()), -1);
  EXPECT_NE(notes.Find(channel), -1);

  config_->SetSnapshotPictureFormat(0);
  // 200 x 50 is much flatter than the area of 470 x 300, so filling it and keeping the proportions
  // give different rectangles: full width, but only about 117 rows high in the original mode.
  Capture("wide.bmp", 200, 50);
  ASSERT_TRUE(viewer_.SaveCapture());
  EXPECT_EQ(viewer_.GetPictureRect(), CRect(10, 30, 480, 330)) << "fill the area";
  viewer_.SendMessage(WM_COMMAND, CDlgSnapshot::ID_DISPLAY_ORIGINAL);
  EXPECT_EQ(viewer_.GetDisplayMode(), CDlgSnapshot::DISPLAY_ORIGINAL);
  EXPECT_EQ(viewer_.GetPictureRect(), CDlgSnapshot::FitPicture(CRect(10, 30, 480, 330), 200, 50));
  viewer_.SendMessage(WM_COMMAND, CDlgSnapshot::ID_DISPLAY_FILL);
  EXPECT_EQ(viewer_.GetPictureRect(), CRect(10, 30, 480, 330));

  // The check boxes write their options; the control buttons follow theirs.
  for (int on : {0, 1}) {
    // CheckDlgButton changes the box without telling the dialog, so the click's message is sent by
    // hand for the handler to store the option.
    viewer_.CheckDlgButton(CDlgSnapshot::IDC_CTRL_BUTTONS, on);
    viewer_.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgSnapshot::IDC_CTRL_BUTTONS, BN_CLICKED));
    EXPECT_EQ(config_->GetSnapshotCtrlBtn(), on);
    // The comparison with FALSE turns the BOOL into a bool, so that any value other than zero
    // counts as visible.
    EXPECT_EQ(viewer_.GetDlgItem(CDlgSnapshot::IDC_NEXT)->IsWindowVisible() != FALSE, on == 1);
    viewer_.CheckDlgButton(CDlgSnapshot::IDC_PRINT_NOTES, on);
    viewer_.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgSnapshot::IDC_PRINT_NOTES, BN_CLICKED));
    EXPECT_EQ(config_->GetPrintNotes(), on);
  }
}

// The title bar draws the viewer's title: a picture of another channel shown
// while the viewer is up is named there at once, not after the next redraw.
TEST_F(SnapshotViewerTest, TheShownTitleBarFollowsTheTitle) {
  OpenViewer();
  // Waits for pending painting and then reads the bar pixel by pixel. The window text alone would
  // not show whether the bar was drawn again.
  const auto drawnTitle = [&] {
    qt::PumpUntilIdle();
    CRect bar;
    viewer_.GetTitleBar().GetClientRect(&bar);
    std::vector<COLORREF> pixels;
    for (int y = 0; y < bar.Height(); ++y) {
      for (int x = 0; x < bar.Width(); ++x) pixels.push_back(qt::PixelAt(viewer_.GetTitleBar().GetSafeHwnd(), x, y));
    }
    return pixels;
  };
  viewer_.SetChannel(vehicle_->GetId(), 0);
  viewer_.SetTitleSuffix(L"Snapshot 1/1");
  viewer_.UpdateInfo();
  const std::vector<COLORREF> first = drawnTitle();
  viewer_.SetChannel(vehicle_->GetId(), 1);
  viewer_.SetTitleSuffix(L"Snapshot 2/2");
  viewer_.UpdateInfo();
  EXPECT_NE(drawnTitle(), first);
}

// The viewer has no OK button: Return leaves it up; Esc hides it, kept for
// the next picture.
TEST_F(SnapshotViewerTest, EscHidesTheViewerAndReturnLeavesItUp) {
  OpenViewer();
  // Puts the focus inside the viewer so that the injected keys reach it.
  viewer_.GotoDlgCtrl(viewer_.GetDlgItem(CDlgSnapshot::IDC_PRINT_NOTES));
  const auto press = [&](UINT vk) {
    qw::InjectKey(vk, true);
    qw::InjectKey(vk, false);
    MSG msg;
    // Stands in for the program's message loop. The dialog handles Return and Esc while messages
    // are pre-translated, so that step comes before dispatching; a message it consumes goes no
    // further. PeekMessage ends the loop once the queue is empty instead of waiting.
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (CWnd::WalkPreTranslateTree(viewer_.m_hWnd, &msg)) continue;
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
  };
  press(VK_RETURN);
  EXPECT_TRUE(viewer_.IsWindowVisible());
  press(VK_ESCAPE);
  EXPECT_FALSE(viewer_.IsWindowVisible());
  EXPECT_TRUE(::IsWindow(viewer_.m_hWnd));
}

TEST_F(SnapshotViewerTest, BrowseOpensTheShownPicturesFolderInTheFileManager) {
  OpenViewer();
  // Made before the first click so that both launches are recorded: one with no picture shown and
  // one after filing.
  qt::ProcessRecorder launches;
  viewer_.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgSnapshot::IDC_BROWSE, BN_CLICKED));
  config_->SetSnapshotPictureFormat(0);
  Capture("browse.bmp");
  ASSERT_TRUE(viewer_.SaveCapture());
  viewer_.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgSnapshot::IDC_BROWSE, BN_CLICKED));
  const auto started = launches.Launches();
  ASSERT_EQ(started.size(), 2u);
  auto joined = [](const qw::LaunchRequest& launch) {
    std::string all;
    for (const std::string& arg : launch.argv) all += arg + " ";
    return all;
  };
  const std::string root = CStringA(CW2A(config_->GetImgPath(), CP_UTF8)).GetString();
  // The last character, the separator, is dropped because the launched command may name the folder
  // without it.
  EXPECT_NE(joined(started[0]).find(root.substr(0, root.size() - 1)), std::string::npos) << "nothing shown: the root";
  const std::string shown = CStringA(CW2A(viewer_.GetCurrentPath(), CP_UTF8)).GetString();
  // The file manager opens the folder that holds the shown picture.
  const std::string folder = shown.substr(0, shown.rfind('\\'));
  const std::string all = joined(started[1]);
  // Compares only the folder's last part, the date, so the way the rest of the path is written
  // does not matter.
  EXPECT_NE(all.find(folder.substr(folder.rfind('\\') + 1)), std::string::npos) << all;
  // The folder itself is opened, rather than its parent with an entry selected.
  EXPECT_EQ(all.find("/select,"), std::string::npos) << all;
}

TEST_F(SnapshotViewerTest, PrintingWritesAOnePagePdfAndACancelWritesNothing) {
  OpenViewer();
  config_->SetSnapshotPictureFormat(0);
  Capture("print.bmp", 160, 90);
  ASSERT_TRUE(viewer_.SaveCapture());
  viewer_.SetChannel(vehicle_->GetId(), 0);
  viewer_.UpdateInfo();
  // Only ticks the box; no click is sent, so the stored option does not change here.
  viewer_.CheckDlgButton(CDlgSnapshot::IDC_PRINT_NOTES, BST_CHECKED);
  const fs::path pdf = root_ / "page.pdf";
  {
    qt::ModalScript script;
    script.CancelNext();
    viewer_.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgSnapshot::IDC_PRINT, BN_CLICKED));
    EXPECT_FALSE(fs::exists(pdf));
  }
  // A new script after the cancelled one has gone out of scope, so the single dialog counted below
  // is the one that was answered.
  qt::ModalScript script;
  script.AnswerPrintDialog(CString(pdf.string().c_str()).GetString());
  viewer_.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgSnapshot::IDC_PRINT, BN_CLICKED));
  ASSERT_EQ(script.Shown().size(), 1u);
  // Masking with the flags and comparing with the same flags demands that all of them are set,
  // whatever other style bits the dialog has.
  EXPECT_EQ(script.Shown()[0].style & CPrintWnd::kPrintDialogFlags, CPrintWnd::kPrintDialogFlags);
  ASSERT_TRUE(fs::exists(pdf));
  std::ifstream in(pdf, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(text.rfind("%PDF", 0), 0u);
  EXPECT_NE(text.find("/Count 1"), std::string::npos) << "one page";
  // The notes were read line by line for the page.
  ASSERT_GE(viewer_.GetNoteLines().size(), 3u);
  EXPECT_NE(viewer_.GetNoteLines()[0].Find(vehicle_->GetName()), -1);
  CPrintWnd* printer = viewer_.GetPrintWnd();
  EXPECT_GT(printer->GetPrinterDpiX(), printer->GetScreenDpiX());
}

TEST_F(SnapshotViewerTest, TheDescriptionEditorCountsWarnsAndHandsOverTheText) {
  SetDbMenu(1);
  OpenViewer();
  struct Case {
    CString text;
    bool warned;
  };
  // 1025 characters is one more than the 1024 the counter allows, the shortest text that must
  // bring up the warning.
  const Case cases[] = {{L"front door", false}, {CString(L'x', 1025), true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.GetLength());
    qt::ModalScript script;
    CDlgDBPicDesc editor(L"", &viewer_);
    ASSERT_TRUE(editor.Create(CDlgDBPicDesc::IDD, &viewer_));
    CString counter;
    editor.GetDlgItemText(CDlgDBPicDesc::IDC_COUNTER, counter);
    EXPECT_EQ(counter, L"(0/1024)");
    // The answer is prepared before the text is set, because the warning opens during that call.
    if (c.warned) script.AnswerMessageBox(IDOK);
    editor.SetDlgItemText(CDlgDBPicDesc::IDC_DESC, c.text);
    editor.GetDlgItemText(CDlgDBPicDesc::IDC_COUNTER, counter);
    CString expected;
    expected.Format(L"(%d/1024)", c.text.GetLength());
    EXPECT_EQ(counter, expected);
    // Checked before OK is pressed: the warning belongs to the change of the text, not to handing
    // it over.
    EXPECT_EQ(script.Shown().size(), c.warned ? 1u : 0u);
    editor.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgDBPicDesc::IDC_OK, BN_CLICKED));
    CString shown;
    viewer_.GetDlgItemText(CDlgSnapshot::IDC_DESC, shown);
    EXPECT_EQ(shown, c.text) << "sent whole, also past the limit";
    // OK may already have destroyed the editor's window, so it is destroyed here only if it still
    // exists.
    if (editor.GetSafeHwnd()) editor.DestroyWindow();
  }
}

}  // namespace
