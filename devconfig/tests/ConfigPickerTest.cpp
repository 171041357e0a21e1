// The configuration device picker: only ticked vehicles count, in tree
// order; Cancel appends nothing; the search box reveals without ticking.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

#include "DevCtrlMgr.h"
#include "DevGroup.h"
#include "DlgDevCombobox.h"
#include "DlgPrarmerConfDevSel.h"
#include "Language.h"
#include "VehicleBase.h"
#include "qt/FleetFixture.h"
#include "qt/Pump.h"

namespace {

constexpr UINT kTicked = INDEXTOSTATEIMAGEMASK(2);

HTREEITEM ChildNamed(CWndTree& tree, HTREEITEM parent, const wchar_t* text) {
  for (HTREEITEM child = tree.GetChildItem(parent); child != nullptr; child = tree.GetNextSiblingItem(child)) {
    CString name = tree.GetItemText(child);
    if (name.Find(L'(') >= 0) name = name.Left(name.Find(L'('));
    if (name == text) return child;
  }
  return nullptr;
}

// Works on the picker once it shows, from a thread timer of the test's
// thread (the picker runs modally), then ends it with `button`.
class PickerDriver {
 public:
  PickerDriver(std::function<void(CDlgPrarmerConfDevSel&)> work, int button)
      : timer_(::SetTimer(nullptr, 0, 20, &PickerDriver::OnTimer)) {
    Work() = std::move(work);
    Button() = button;
  }
  ~PickerDriver() {
    ::KillTimer(nullptr, timer_);
    Work() = nullptr;
  }
  PickerDriver(const PickerDriver&) = delete;
  PickerDriver& operator=(const PickerDriver&) = delete;

 private:
  static std::function<void(CDlgPrarmerConfDevSel&)>& Work() {
    static std::function<void(CDlgPrarmerConfDevSel&)> work;
    return work;
  }
  static int& Button() {
    static int button = IDCANCEL;
    return button;
  }
  static void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD) {
    ::EnumThreadWindows(::GetCurrentThreadId(), &PickerDriver::Visit, 0);
  }
  static BOOL CALLBACK Visit(HWND hwnd, LPARAM) {
    auto* picker = dynamic_cast<CDlgPrarmerConfDevSel*>(CWnd::FromHandlePermanent(hwnd));
    if (picker == nullptr || !::IsWindowVisible(hwnd) || !Work()) return TRUE;
    Work()(*picker);
    Work() = nullptr;
    ::PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(Button(), BN_CLICKED), 0);
    return FALSE;
  }
  UINT_PTR timer_;
};

class ConfigPickerTest : public qt::MainWindowFixture {
 protected:
  ConfigPickerTest() : qt::MainWindowFixture(REAL_CLOCK) {}
  void SetUp() override {
    qt::MainWindowFixture::SetUp();
    const char* programDir = std::getenv("QORVI_PROGRAM_DIR");
    ASSERT_NE(programDir, nullptr);
    CLanguage::GetInstance()->SetLangFile(CString(programDir) + L"/Language/english");
    // Each test's own company: the fleet outlives a test.
    company_ = CString(::testing::UnitTest::GetInstance()->current_test_info()->name()).Left(20);
    const int company = qt::AddFleetGroup(0, CStringA(company_))->GetInfo()->nID;
    const int first = qt::AddFleetGroup(company, "G1")->GetInfo()->nID;
    const int second = qt::AddFleetGroup(company, "G2")->GetInfo()->nID;
    a_ = qt::AddFleetVehicle("v-a", {.groupId = first, .online = 1});
    b_ = qt::AddFleetVehicle("v-b", {.groupId = first, .online = 1});
    c_ = qt::AddFleetVehicle("v-c", {.groupId = second, .online = 1});
    CDevCtrlMgr::GetInstance()->InvalidateLayout();
  }
  // The item of a vehicle of the fleet by its group's name.
  HTREEITEM Item(CWndTree& tree, const wchar_t* group, const wchar_t* vehicle) const {
    const HTREEITEM company = ChildNamed(tree, tree.GetRootItem(), company_);
    const HTREEITEM folder = ChildNamed(tree, company, group);
    return vehicle != nullptr ? ChildNamed(tree, folder, vehicle) : folder;
  }
  static void Tick(CWndTree& tree, HTREEITEM item) { tree.SetItemState(item, kTicked, TVIS_STATEIMAGEMASK); }

  CString company_;
  CVehicleBase* a_ = nullptr;
  CVehicleBase* b_ = nullptr;
  CVehicleBase* c_ = nullptr;
};

TEST_F(ConfigPickerTest, TickedVehiclesComeBackInTreeOrderAndCancelAddsNothing) {
  CVehicleBase* earlier = b_;
  const struct {
    int button;
    bool tickGroupOnly;
    std::vector<CVehicleBase*> expected;
  } cases[] = {
      {IDOK, false, {earlier, a_, c_}},  // appended after what the caller held
      {IDCANCEL, false, {earlier}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    std::vector<CVehicleBase*> vehicles{earlier};
    PickerDriver driver(
        [this](CDlgPrarmerConfDevSel& picker) {
          CWndTree& tree = picker.GetTree();
          EXPECT_NE(tree.GetStyle() & TVS_CHECKBOXES, 0u);
          CString title;
          picker.GetWindowText(title);
          EXPECT_EQ(title, LangText(11001));
          Tick(tree, Item(tree, L"G2", L"v-c"));
          Tick(tree, Item(tree, L"G1", L"v-a"));
        },
        c.button);
    EXPECT_TRUE(SelectConfigDevices(vehicles));
    EXPECT_EQ(vehicles, c.expected);
  }
}

TEST_F(ConfigPickerTest, AGroupTickAddsNothingAndThePickerStaysOpen) {
  CDlgPrarmerConfDevSel picker(&main_);
  picker.SetSelectOnly(TRUE);
  ASSERT_TRUE(picker.Create(CDlgPrarmerConfDevSel::IDD, &main_));
  picker.ShowWindow(SW_SHOW);
  CWndTree& tree = picker.GetTree();
  Tick(tree, Item(tree, L"G1", nullptr));
  picker.OnOK();
  EXPECT_TRUE(picker.GetChosenVehicles().empty());
  EXPECT_EQ(picker.GetTickedCount(), 0);
  EXPECT_TRUE(picker.IsWindowVisible());

  // The search box's vehicle is selected and shown, not ticked.
  picker.SendMessage(WM_DEVCOMBO_LOCATE, static_cast<WPARAM>(c_->GetId()));
  const HTREEITEM found = Item(tree, L"G2", L"v-c");
  EXPECT_EQ(tree.GetSelectedItem(), found);
  EXPECT_NE(tree.GetItemState(found, TVIS_STATEIMAGEMASK), kTicked);
  picker.SendMessage(WM_DEVCOMBO_LOCATE, static_cast<WPARAM>(-1));
  EXPECT_EQ(tree.GetSelectedItem(), found);
  picker.DestroyWindow();
}

}  // namespace
