// The event pane's export button: the current tab's rows, read back from the
// written spreadsheet by an independent reader.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "DlgPaneEvent.h"
#include "EventPaneFixture.h"
#include "ExportAddressLookup.h"
#include "GpsRecords.h"
#include "Language.h"
#include "LayoutMgr.h"
#include "../../plugins/tests/ReadBook.h"
#include "LogUtility.h"
#include "VehicleBase.h"
#include "qt/ConfigSetting.h"
#include "qt/ModalCloser.h"
#include "qt/ModalScript.h"
#include "qt/Pump.h"

namespace {

namespace fs = std::filesystem;

using Sheet = std::vector<std::vector<std::string>>;

// Ends the tip that tells the export's outcome (the first top-level window
// without a caption made while the object lives: the address look-up's
// window has one) with OK.
class OutcomeTipCloser {
 public:
  // A hook procedure gets no user pointer, so the object is reached through s_self, which is set
  // before the hook can fire. Only one such object can be in use at a time. The hook is limited to
  // the current thread.
  OutcomeTipCloser() {
    s_self = this;
    hook_ = SetWindowsHookExW(WH_CBT, &OutcomeTipCloser::Proc, nullptr, GetCurrentThreadId());
  }
  // The hook is removed first, so the procedure is not called for an object that is going away.
  ~OutcomeTipCloser() {
    UnhookWindowsHookEx(hook_);
    s_self = nullptr;
  }
  OutcomeTipCloser(const OutcomeTipCloser&) = delete;
  OutcomeTipCloser& operator=(const OutcomeTipCloser&) = delete;
  int Closed() const { return closer_.Closed(); }

 private:
  static LRESULT CALLBACK Proc(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_CREATEWND && s_self != nullptr && !s_self->armed_) {
      const auto* cbt = reinterpret_cast<const CBT_CREATEWNDW*>(lParam);
      // WS_CAPTION is made of two border bits, so a window with either of them is passed over too,
      // as are child windows.
      if ((cbt->lpcs->style & (WS_CHILD | WS_CAPTION)) == 0) {
        // Set before the closer is armed, so that later windows, including any made while the tip
        // is open, are left alone.
        s_self->armed_ = true;
        s_self->closer_.CloseNext(IDOK);
      }
    }
    // The result is passed on, as a nonzero return here would stop the window from being created.
    return CallNextHookEx(nullptr, code, wParam, lParam);
  }

  static inline OutcomeTipCloser* s_self = nullptr;
  HHOOK hook_ = nullptr;
  bool armed_ = false;
  qt::ModalCloser closer_;
};

class DlgPaneEventExportTest : public EventPaneFixture {
 protected:
  void SetUp() override {
    EventPaneFixture::SetUp();
    CLanguage::GetInstance()->SetLangFile(CString(GetModuleFolder()) + L"Language\\english");
    folder_ = fs::temp_directory_path() / ("qorvi-event-export-" + std::to_string(::GetCurrentProcessId()));
    // Removes what an earlier run may have left. The folder is not created here, which lets the
    // test of the empty tab check that it is still absent.
    fs::remove_all(folder_);
    pane_ = std::make_unique<CDlgPaneEvent>(&main_);
    ASSERT_TRUE(pane_->Create(CDlgPaneEvent::IDD, &main_));
    pane_->MoveWindow(0, 0, 900, 260);
    pane_->SendMessage(WM_PANE_EVENT_RELOAD);
  }
  void TearDown() override {
    pane_->DestroyWindow();
    pane_.reset();
    // Runs the work still queued after the pane is gone, before the folder is deleted.
    qt::PumpUntilIdle();
    fs::remove_all(folder_);
    EventPaneFixture::TearDown();
  }
  // Presses the export button on the tab and reads the file back.
  Sheet Export(CDlgPaneEvent::PaneList list, std::string* sheetName) {
    // The export writes the current tab, so the tab has to be chosen first.
    pane_->SelectTab(list);
    const fs::path file = folder_ / "events.xls";
    {
      // The script answers the file dialog and the closer ends the tip after it. Both live only in
      // this block, so they are gone before the file is read.
      qt::ModalScript script;
      script.AnswerFileDialog(file.wstring());
      OutcomeTipCloser outcome;
      CWnd* button = pane_->GetDlgItem(CDlgPaneEvent::IDC_BTN_EXPORT);
      // Sent, not posted: when it returns, the dialogs are closed and the export is over.
      pane_->SendMessage(WM_COMMAND, MAKEWPARAM(CDlgPaneEvent::IDC_BTN_EXPORT, BN_CLICKED),
                         reinterpret_cast<LPARAM>(button->GetSafeHwnd()));
      EXPECT_EQ(outcome.Closed(), 1);
    }
    ReadBook book = ReadBook::Open(file);
    // A file without sheets gives an empty result and leaves the sheet name as it was, so the size
    // checks in the tests fail first.
    if (book.sheets.empty()) return {};
    *sheetName = book.sheets[0].name;
    return std::move(book.sheets[0].cells);
  }
  // The list's own texts, headings first, without its hidden columns.
  Sheet Shown(CDlgPaneEvent::PaneList which, int columns) {
    // Builds the expected sheet from the list control itself, taking the first columns up to the
    // given number. The hidden ones come after these, so a smaller count leaves them out.
    CXListCtrl& list = pane_->GetList(which);
    Sheet cells(1);
    for (int c = 0; c < columns; ++c) {
      wchar_t text[100] = {};
      LVCOLUMN info = {};
      info.mask = LVCF_TEXT;
      info.pszText = text;
      info.cchTextMax = 100;
      list.GetColumn(c, &info);
      cells[0].push_back(ReadBook::Utf8(text));
    }
    for (int r = 0; r < list.GetItemCount(); ++r) {
      cells.emplace_back();
      for (int c = 0; c < columns; ++c) cells.back().push_back(ReadBook::Utf8(list.GetItemText(r, c)));
    }
    return cells;
  }

  fs::path folder_;
  std::unique_ptr<CDlgPaneEvent> pane_;
  // A member, so the setting is in place before SetUp creates the pane.
  qt::ConfigValue passenger_{L"CUSTOM", L"IS_SHOW_PASSENGER", 1, 0};
};

// The alarm list draws its texts on demand; the file has them all.
TEST_F(DlgPaneEventExportTest, TheAlarmTabIsExportedWithItsTexts) {
  for (const char* name : {"export van", "export truck"}) {
    CVehicleBase* vehicle = eventtest::AddVehicle(name);
    _GPSVehicleAlarm alarm = {};
    std::strncpy(alarm.szDevIDNO, vehicle->GetMainDevice()->GetIdno(), sizeof(alarm.szDevIDNO) - 1);
    alarm.sAlarmType = 2;
    pane_->AddVehiAlarm(&alarm, 0);
  }
  pane_->RefreshAlarmList();
  std::string sheet;
  const Sheet written = Export(CDlgPaneEvent::LIST_ALARM, &sheet);
  CString caption = LangText(20042);
  // The sheet is named after the tab's caption, with underscores for spaces.
  caption.Replace(L' ', L'_');
  EXPECT_EQ(sheet, ReadBook::Utf8(caption));
  // One row of headings and one for each of the two alarms.
  ASSERT_EQ(written.size(), 3u);
  ASSERT_EQ(written[0].size(), 6u) << "the hidden relation and status columns are left out";
  EXPECT_EQ(written, Shown(CDlgPaneEvent::LIST_ALARM, 6));
  // The alarm added last is in the first row, so the truck comes before the van.
  EXPECT_EQ(written[1][0], "export truck");
}

// The passenger-flow list's last columns (time and position) are data too.
TEST_F(DlgPaneEventExportTest, ThePassengerTabKeepsItsTimeAndPosition) {
  _GPSVehicleAlarm alarm = {};
  std::strcpy(alarm.szDevIDNO, "20086");
  alarm.sAlarmType = 113;
  alarm.sAlarmInfo = 15;
  std::strcpy(alarm.szDesc, "0,12,3,door1,front,0,41");
  // Positions are in millionths of a degree: 113250000 is written as 113.250000.
  alarm.Gps.nLongitude = 113250000;
  alarm.Gps.nLatitude = 23120000;
  pane_->AddPassengerRow(alarm);
  std::string sheet;
  const Sheet written = Export(CDlgPaneEvent::LIST_PASSENGER, &sheet);
  ASSERT_EQ(written.size(), 2u);
  ASSERT_EQ(written[0].size(), 6u);
  EXPECT_EQ(written[0][5], "GPS");
  EXPECT_EQ(written[1][5], "113.250000, 23.120000");
  EXPECT_EQ(written, Shown(CDlgPaneEvent::LIST_PASSENGER, 6));
}

// The monitored vehicles are written with their addresses, looked up before
// the file is written: a position the geocoder knows gets its street, one it
// does not is marked; nothing is written with bare coordinates unmarked.
TEST_F(DlgPaneEventExportTest, TheMonitoredVehiclesAreWrittenWithTheirAddresses) {
  // The monitored tab is there when the map is.
  tagClientFuncFlags withMap{};
  withMap.flags[5] = 1;
  CLayoutMgr::GetInstance()->SetClientFuncFlags(withMap);
  CLayoutMgr::GetInstance()->SetPrivilegeCheck([](int) { return 1; });
  ASSERT_NE(CLayoutMgr::GetInstance()->IsMapEnabled(), 0);
  // The pane made in SetUp was built while the map was off. It has to be created again for the
  // monitored tab to be there.
  pane_->DestroyWindow();
  pane_ = std::make_unique<CDlgPaneEvent>(&main_);
  ASSERT_TRUE(pane_->Create(CDlgPaneEvent::IDD, &main_));
  pane_->MoveWindow(0, 0, 900, 260);
  pane_->SendMessage(WM_PANE_EVENT_RELOAD);
  const struct {
    const char* name;
    int longitude;
  } vehicles[] = {{"address van", 113000000}, {"address truck", 113500000}};
  for (const auto& v : vehicles) {
    CVehicleBase* vehicle = eventtest::AddVehicle(v.name);
    _GPSVehicleState state = {};
    std::strncpy(state.szDevIDNO, vehicle->GetIdno(), sizeof(state.szDevIDNO) - 1);
    state.Gps.nStatus[0] = 1;
    state.Gps.nLongitude = v.longitude;
    state.Gps.nLatitude = 22000000;
    state.Gps.Time.SetYear(2026);
    state.Gps.Time.SetMonth(3);
    state.Gps.Time.SetDay(4);
    vehicle->UpdateStatus(&state, 0);
    pane_->AddVehiRunning(vehicle, 0, 0);
  }
  ASSERT_EQ(pane_->GetMonitorCount(), 2);
  // The list draws its rows on demand, so it is told here how many there are.
  pane_->GetList(CDlgPaneEvent::LIST_MONITOR).SetItemCountEx(pane_->GetMonitorCount());
  int asked = 0;
  // Replaces the geocoder for all exports and answers at once, inside the call. It knows only the
  // van's longitude; for the truck it reports 0 and an empty address.
  CExportAddressLookup::SetGeocoder(
      [&asked](int longitude, int, GPSAddressResultCB callback, void* user, void* context) {
        ++asked;
        const bool known = longitude == 113000000;
        callback(known ? 1 : 0, known ? L"8 Harbour Road" : L"", 0, user, context);
        return true;
      });
  std::string sheet;
  const Sheet written = Export(CDlgPaneEvent::LIST_MONITOR, &sheet);
  // Takes the geocoder out while the counter it refers to still exists. This and the two resets
  // below come before the next ASSERT, which would leave the test early and keep the changed
  // settings for the tests after it.
  CExportAddressLookup::SetGeocoder({});
  CLayoutMgr::GetInstance()->SetClientFuncFlags(tagClientFuncFlags{});
  CLayoutMgr::GetInstance()->SetPrivilegeCheck(nullptr);
  EXPECT_EQ(asked, 2);
  ASSERT_EQ(written.size(), 3u);
  EXPECT_EQ(written[1][0], "address truck");
  EXPECT_EQ(written[2][0], "address van");
  EXPECT_EQ(written[2][2], "8 Harbour Road");
  // The truck's cell has to hold both the mark for an address that was not found and the
  // coordinates.
  EXPECT_NE(written[1][2].find(ReadBook::Utf8(LangText(39672))), std::string::npos) << written[1][2];
  EXPECT_NE(written[1][2].find("113.5"), std::string::npos) << "with its coordinates: " << written[1][2];
}

// An empty tab asks for no file.
TEST_F(DlgPaneEventExportTest, AnEmptyTabWritesNothing) {
  pane_->SelectTab(CDlgPaneEvent::LIST_SNAPSHOT);
  // No answer is prepared, as no dialog may open; the script only records what is shown.
  qt::ModalScript script;
  pane_->SendMessage(WM_COMMAND, MAKEWPARAM(CDlgPaneEvent::IDC_BTN_EXPORT, BN_CLICKED),
                     reinterpret_cast<LPARAM>(pane_->GetDlgItem(CDlgPaneEvent::IDC_BTN_EXPORT)->GetSafeHwnd()));
  EXPECT_TRUE(script.Shown().empty());
  EXPECT_FALSE(fs::exists(folder_));
}

}  // namespace
