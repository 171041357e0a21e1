// The vehicle search box and its whole-fleet search pop-up.
#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "DevBase.h"
#include "DevTreeFixture.h"
#include "DlgDBSearch.h"
#include "DlgDevCombobox.h"
#include "DlgPaneDev.h"
#include "FactoryDevice.h"
#include "VMgrDevice.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"
#include "qt/InputDriver.h"
#include "qt/MessageRecorder.h"
#include "qt/Pump.h"

using devtreetest::AddGroup;
using devtreetest::AddSecondDevice;
using devtreetest::AddVehicle;

namespace {

// The tests drive a real search box and its pop-up over vehicles added to the fleet, and read back
// the rows of both. The box is a child of a message recorder's window, which lets the tests check
// the select and locate messages sent to its host. Filling the drop-down takes both the loaded
// flag and a tick of the fixture's clock; LoadAndTick supplies the two, so vehicles meant for the
// drop-down are added before it. The tests of the pop-up alone search without that step.
void ExpireService(CVehicleBase* vehicle) {
  _GPSVehicleInfo info = *vehicle->GetVehicleInfo();
  info.ucPayEnable = 1;
  info.cPayMonth = 0;
  info.cPayDelayDay = 0;
  // Begun 30 days ago with zero months paid and zero days of delay, the service has run out
  // however the two are added up.
  info.nPayBegin = static_cast<int32_t>(std::time(nullptr)) - 30 * 86400;
  vehicle->SetVehicleInfo(&info);
}

// Works on a copy of the vehicle's record and writes it back whole, so the other fields keep their
// values. The copy leaves out the last byte, which the memset has made zero, so a long name is cut
// but terminated.
void SetDriver(CVehicleBase* vehicle, const char* driver) {
  _GPSVehicleInfo info = *vehicle->GetVehicleInfo();
  memset(info.szDriverName, 0, sizeof(info.szDriverName));
  strncpy(info.szDriverName, driver, sizeof(info.szDriverName) - 1);
  vehicle->SetVehicleInfo(&info);
}

// Filters first by a line break, which no text in these tests contains, so that the rows read do
// not stem from an earlier call with the same filter.
std::vector<std::wstring> Shown(CAutoCompleteComboBox& combo, const wchar_t* filter) {
  combo.FilterItems(L"\r\n");
  combo.FilterItems(filter);
  std::vector<std::wstring> texts;
  for (int row = 0; row < combo.GetShownCount(); ++row) texts.emplace_back(combo.GetShownText(row).GetString());
  return texts;
}

// A search box whose load stage the test sets.
class TestCombobox : public CDlgDevCombobox {
 public:
  using CDlgDevCombobox::CDlgDevCombobox;
  BOOL loaded = FALSE;

 protected:
  // Replaces the real load stage, so ticks find the list not yet loaded until a test sets the
  // flag.
  BOOL IsDeviceListLoaded() override { return loaded; }
};

class VehicleSearchTest : public DevTreeFixture {
 protected:
  void SetUp() override {
    DevTreeFixture::SetUp();
    // The recorder comes first because its window is the box's parent.
    recorder_ = std::make_unique<qt::MessageRecorder>(host_.m_hWnd, WS_CHILD | WS_VISIBLE);
    ::MoveWindow(recorder_->hwnd(), 0, 0, 300, 200, TRUE);
    box_ = std::make_unique<TestCombobox>(CWnd::FromHandle(recorder_->hwnd()));
    ASSERT_TRUE(box_->Create(CDlgDevCombobox::IDD, CWnd::FromHandle(recorder_->hwnd())));
    box_->MoveWindow(0, 0, 260, 20);
    box_->ShowWindow(SW_SHOW);
    qt::PumpUntilIdle();
  }
  void TearDown() override {
    // The child window goes before its parent, the reverse of SetUp.
    box_->DestroyWindow();
    box_.reset();
    recorder_.reset();
    DevTreeFixture::TearDown();
  }
  // The flag has to be set before the clock moves, since the tick reads it; the pump then lets the
  // due timer run. One period is enough for the fill.
  void LoadAndTick() {
    box_->loaded = TRUE;
    clock_->Advance(CDlgDevCombobox::kFillPeriodMs);
    qt::PumpUntilIdle();
  }

  std::unique_ptr<qt::MessageRecorder> recorder_;
  std::unique_ptr<TestCombobox> box_;
};

TEST_F(VehicleSearchTest, DropDownIsFilledOnceOnTheFirstTickAfterTheDeviceListArrived) {
  const int company = AddGroup(0, "FillCo")->GetInfo()->nID;
  CVehicleBase* early = AddVehicle(company, "fillzed-1");
  // Three periods pass with the flag still FALSE, so the vehicle is in the fleet but must not be
  // offered yet.
  clock_->Advance(3 * CDlgDevCombobox::kFillPeriodMs);
  qt::PumpUntilIdle();
  EXPECT_TRUE(Shown(box_->GetCombo(), L"fillzed").empty());

  LoadAndTick();
  const std::wstring earlyText = std::wstring(L"fillzed-1(") + early->GetMainDevIdnoText().GetString() + L")";
  // The filter is in capitals and the vehicle's name is not, so this also checks that case is
  // ignored.
  EXPECT_EQ(Shown(box_->GetCombo(), L"FILLZED"), std::vector<std::wstring>{earlyText});

  AddVehicle(company, "fillzed-2");
  clock_->Advance(3 * CDlgDevCombobox::kFillPeriodMs);
  qt::PumpUntilIdle();
  EXPECT_EQ(Shown(box_->GetCombo(), L"fillzed").size(), 1u) << "a later registry change does not refill";
}

TEST_F(VehicleSearchTest, OfferedTextsAndWhatTheDropDownLeavesOut) {
  const int company = AddGroup(0, "TextCo")->GetInfo()->nID;
  CVehicleBase* twoDevices = AddVehicle(company, "twodev");
  AddSecondDevice(twoDevices, "TWODEV-B");
  CVehicleBase* expired = AddVehicle(company, "expiredcar");
  ExpireService(expired);
  LoadAndTick();

  // The text is the name with the IDNOs of its devices in brackets, the main device first and a
  // comma between them.
  const std::wstring expected = std::wstring(L"twodev(") + twoDevices->GetMainDevIdnoText().GetString() + L",TWODEV-B)";
  EXPECT_EQ(Shown(box_->GetCombo(), L"twodev("), std::vector<std::wstring>{expected});
  EXPECT_TRUE(Shown(box_->GetCombo(), L"expiredcar").empty());

  // The search pop-up does not filter by service state.
  CDlgDBSearch* search = box_->GetSearchPopup();
  ASSERT_NE(search, nullptr);
  search->SetDlgItemTextW(CDlgDBSearch::IDC_NUMBER, L"EXPIREDCAR");
  search->Search();
  ASSERT_EQ(search->GetList().GetItemCount(), 1);
  EXPECT_EQ(search->GetList().GetItemText(0, 0), L"expiredcar");
  EXPECT_EQ(search->GetList().GetItemText(0, 2), L"TextCo");
}

TEST_F(VehicleSearchTest, SelectedIdFollowsTheTextAndAChoiceIsNotLookedUpAgain) {
  const int company = AddGroup(0, "PickCo")->GetInfo()->nID;
  CVehicleBase* named = AddVehicle(company, "pick-named");
  CVehicleBase* byIdno = AddVehicle(company, "pick-idno");
  const CString idno = CString(byIdno->GetIdno());
  LoadAndTick();

  // The name before the bracket decides when a vehicle has it, whatever follows. Otherwise the
  // IDNO in the bracket is looked up, with or without the closing bracket, and when neither is
  // known the id is -1.
  const struct {
    CString text;
    int id;
  } cases[] = {
      {L"pick-named", named->GetId()},
      {L"pick-named(whatever", named->GetId()},
      {L"nobody(" + idno + L")", byIdno->GetId()},
      {L"nobody(" + idno, byIdno->GetId()},
      {L"nobody", -1},
      {L"", -1},
  };
  for (const auto& c : cases) {
    box_->GetCombo().SetWindowTextW(c.text);
    EXPECT_EQ(box_->GetSelectedId(), c.id) << c.text.GetString();
  }
  CString name;
  box_->GetCombo().SetWindowTextW(L"pick-named(" + CString(named->GetIdno()) + L")");
  box_->GetSelectedName(&name);
  EXPECT_EQ(name, L"pick-named");

  // A drop-down choice: the host hears of it, the id is kept while the text stays.
  box_->GetCombo().SetWindowTextW(L"pick-idno");
  box_->GetCombo().SendMessage(CB_SHOWDROPDOWN, TRUE);
  qt::PumpUntilIdle();
  CAutoCompleteComboBox::ListBox* list = box_->GetCombo().GetListWindow();
  ASSERT_EQ(list->GetShownCount(), 1);
  // Half a row's height down from the top is the middle of the first row, the only one the typed
  // text leaves.
  qt::Click(list->m_hWnd, 5, list->GetRowHeight() / 2);
  qt::PumpUntilIdle();
  const auto selects = recorder_->MessagesOf(WM_DEVCOMBO_SELECT);
  ASSERT_FALSE(selects.empty());
  EXPECT_EQ(static_cast<int>(selects.back().wParam), byIdno->GetId());
  EXPECT_EQ(box_->GetSelectedId(), byIdno->GetId());
  box_->GetCombo().SetWindowTextW(L"pick-named");
  EXPECT_EQ(box_->GetSelectedId(), named->GetId()) << "an edited text is looked up again";
}

TEST_F(VehicleSearchTest, SearchMatchesAnywhereInEitherCaseAndListsEachVehicleOnce) {
  const int company = AddGroup(0, "SearchCo")->GetInfo()->nID;
  CVehicleBase* first = AddVehicle(company, "srch-alpha");
  SetDriver(first, "Wang Wei");
  CVehicleBase* second = AddVehicle(company, "srch-beta");
  SetDriver(second, "Li Na");
  CDlgDBSearch* search = box_->GetSearchPopup();
  ASSERT_NE(search, nullptr);

  // "CH-ALPH" and "ng wei" start inside the name and the driver, so a match on the beginning alone
  // would fail. An empty input has to list nothing, not the whole fleet.
  const struct {
    int control;
    const wchar_t* input;
    std::vector<std::wstring> names;
  } cases[] = {
      {CDlgDBSearch::IDC_NUMBER, L"SRCH-", {L"srch-alpha", L"srch-beta"}},
      {CDlgDBSearch::IDC_NUMBER, L"CH-ALPH", {L"srch-alpha"}},
      {CDlgDBSearch::IDC_DRIVER, L"ng wei", {L"srch-alpha"}},
      {CDlgDBSearch::IDC_FLEET, L"searchco", {L"srch-alpha", L"srch-beta"}},
      {CDlgDBSearch::IDC_NUMBER, L"", {}},
  };
  for (const auto& c : cases) {
    // The cases use different controls, so without this an earlier case's input would still take
    // part in the search.
    search->Reset();
    search->SetDlgItemTextW(c.control, c.input);
    search->Search();
    std::vector<std::wstring> names;
    for (int row = 0; row < search->GetList().GetItemCount(); ++row) {
      names.emplace_back(search->GetList().GetItemText(row, 0).GetString());
    }
    // The comparison includes the order: rows are expected as the vehicles were added.
    EXPECT_EQ(names, c.names) << c.input;
  }
  // Two inputs matching the same vehicle list it once.
  search->Reset();
  search->SetDlgItemTextW(CDlgDBSearch::IDC_NUMBER, L"srch-alpha");
  search->SetDlgItemTextW(CDlgDBSearch::IDC_DRIVER, L"wang");
  search->Search();
  EXPECT_EQ(search->GetList().GetItemCount(), 1);
}

TEST_F(VehicleSearchTest, ClickingAResultNamesTheVehicleInTheBoxAndLocatesIt) {
  const int company = AddGroup(0, "LocateCo")->GetInfo()->nID;
  CVehicleBase* vehicle = AddVehicle(company, "locate-me");
  CDlgDBSearch* search = box_->GetSearchPopup();
  ASSERT_NE(search, nullptr);
  EXPECT_FALSE(search->IsWindowVisible());
  search->SetDlgItemTextW(CDlgDBSearch::IDC_NUMBER, L"locate-me");
  search->Search();
  ASSERT_EQ(search->GetList().GetItemCount(), 1);
  search->GetList().SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  // The zeroed structure leaves iItem at 0, the row selected above. The notification goes to the
  // pop-up as the list's parent, and SendMessage returns only after it is handled, so the recorder
  // can be read at once.
  NMITEMACTIVATE click = {};
  click.hdr.hwndFrom = search->GetList().m_hWnd;
  click.hdr.idFrom = CDlgDBSearch::IDC_LIST;
  click.hdr.code = NM_CLICK;
  search->SendMessage(WM_NOTIFY, CDlgDBSearch::IDC_LIST, reinterpret_cast<LPARAM>(&click));

  const auto locates = recorder_->MessagesOf(WM_DEVCOMBO_LOCATE);
  ASSERT_EQ(locates.size(), 1u);
  EXPECT_EQ(static_cast<int>(locates[0].wParam), vehicle->GetId());
  CString text;
  box_->GetCombo().GetWindowText(text);
  EXPECT_EQ(text, L"locate-me(" + vehicle->GetMainDevIdnoText() + L")");
  EXPECT_EQ(box_->GetSelectedId(), vehicle->GetId());

  // The icon resets and shows the pop-up.
  ASSERT_FALSE(box_->GetIconRect().IsRectEmpty()) << "search.png of the skin is drawn";
  // The search above left one row and a number in the pop-up, so the empty list and input below
  // show that the click cleared them.
  const CPoint icon = box_->GetIconRect().CenterPoint();
  qt::Click(box_->m_hWnd, icon.x, icon.y);
  qt::PumpUntilIdle();
  EXPECT_TRUE(search->IsWindowVisible());
  EXPECT_EQ(search->GetList().GetItemCount(), 0);
  CString input;
  search->GetDlgItemTextW(CDlgDBSearch::IDC_NUMBER, input);
  EXPECT_TRUE(input.IsEmpty());
}

}  // namespace
