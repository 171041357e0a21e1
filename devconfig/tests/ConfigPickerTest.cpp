// The configuration device picker: only ticked vehicles count, in tree
// order, a ticked group ticking its own; Cancel appends nothing; the search box reveals without ticking. In
// configuration mode OK needs the plug-in's save and page, and the chosen
// devices go to the multi-device parameter window.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <functional>
#include <vector>

#include "DevCtrlMgr.h"
#include "DevGroup.h"
#include "DlgDevCombobox.h"
#include "DlgParamerMutConf.h"
#include "DlgPrarmerConfDevSel.h"
#include "Language.h"
#include "PluginDeviceConfigEntity.h"
#include "VehicleBase.h"
#include "qt/FleetFixture.h"
#include "qt/Pump.h"
#include "qt/TipCloser.h"

namespace {

// The macro shifts the index into the state image bits, so this is 0x2000, the value the picker
// shifts back to 2.
constexpr UINT kTicked = INDEXTOSTATEIMAGEMASK(2);

// Compares the text before the first bracket, so an item shown as "G1(2)" is found as "G1". The
// first match wins, and null means no child has that name.
HTREEITEM ChildNamed(CWndTree& tree, HTREEITEM parent, const wchar_t* text) {
  for (HTREEITEM child = tree.GetChildItem(parent); child != nullptr; child = tree.GetNextSiblingItem(child)) {
    CString name = tree.GetItemText(child);
    if (name.Find(L'(') >= 0) name = name.Left(name.Find(L'('));
    if (name == text) return child;
  }
  return nullptr;
}

// Works on a modal window of class `Dialog` once it shows, from a thread
// timer of the test's thread, then ends it with `button`.
template <class Dialog>
class ModalDriver {
 public:
  // The timer may start before the work is stored, because its callback runs only when this thread
  // dispatches messages, which is after the constructor has returned.
  ModalDriver(std::function<void(Dialog&)> work, int button)
      : timer_(::SetTimer(nullptr, 0, 20, &ModalDriver::OnTimer)) {
    Work() = std::move(work);
    Button() = button;
  }
  // Dropping the work also drops the references it captured, so a later timer call cannot reach
  // locals of a finished test.
  ~ModalDriver() {
    ::KillTimer(nullptr, timer_);
    Work() = nullptr;
  }
  ModalDriver(const ModalDriver&) = delete;
  ModalDriver& operator=(const ModalDriver&) = delete;

 private:
  // A timer callback gets no object pointer, so the work and the button are static. Each Dialog
  // type has its own pair: drivers for two different dialogs can live together, but two for the
  // same dialog would overwrite each other.
  static std::function<void(Dialog&)>& Work() {
    static std::function<void(Dialog&)> work;
    return work;
  }
  static int& Button() {
    static int button = IDCANCEL;
    return button;
  }
  static void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD) {
    ::EnumThreadWindows(::GetCurrentThreadId(), &ModalDriver::Visit, 0);
  }
  static BOOL CALLBACK Visit(HWND hwnd, LPARAM) {
    // FromHandlePermanent gives null for a window without a lasting C++ object, and the cast then
    // skips it like any window of another class.
    auto* window = dynamic_cast<Dialog*>(CWnd::FromHandlePermanent(hwnd));
    if (window == nullptr || !::IsWindowVisible(hwnd) || !Work()) return TRUE;
    Work()(*window);
    // Emptying the work makes the driver act once, since later ticks stop at the check above. The
    // button press that follows is posted, not sent, so this callback returns before the dialog
    // handles it.
    Work() = nullptr;
    ::PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(Button(), BN_CLICKED), 0);
    return FALSE;
  }
  UINT_PTR timer_;
};

using PickerDriver = ModalDriver<CDlgPrarmerConfDevSel>;

// The configuration plug-in's answers, and the saves it was asked for.
struct PluginAnswers {
  int save = 1;
  int page = 1;
  std::vector<std::string> saves;
};

// The plug-in's entries are plain function pointers without a context argument, so their answers
// have to be reachable through a static.
PluginAnswers& Answers() {
  static PluginAnswers answers;
  return answers;
}

// Records the call as the path, a space and the flag, for example "/tmp/x 1". The file is written
// even when the answer is 0, so it exists after a refused save too.
int WINAPI SaveEdits(const char* file, int flag) {
  Answers().saves.push_back(std::string(file) + " " + std::to_string(flag));
  std::ofstream(file) << "[Record]\nFrameRate=10\n";
  return Answers().save;
}

int WINAPI AnswerPage() { return Answers().page; }

class ConfigPickerTest : public qt::MainWindowFixture {
 protected:
  // The modal drivers work from a thread timer, which needs real time to pass.
  ConfigPickerTest() : qt::MainWindowFixture(REAL_CLOCK) {}
  void SetUp() override {
    qt::MainWindowFixture::SetUp();
    const char* programDir = std::getenv("QORVI_PROGRAM_DIR");
    // Stops the setup here if the variable is unset, before the null pointer would go into a
    // CString.
    ASSERT_NE(programDir, nullptr);
    CLanguage::GetInstance()->SetLangFile(CString(programDir) + L"/Language/english");
    // Each test's own company: the fleet outlives a test.
    company_ = CString(::testing::UnitTest::GetInstance()->current_test_info()->name()).Left(20);
    // The company name is the test's name cut to 20 characters, for example
    // "TheChosenDevicesGoTo", so the first 20 characters of the test names must differ. Under it
    // G1 holds v-a and v-b, and G2 holds v-c.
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
    // A null vehicle name asks for the group's own item.
    return vehicle != nullptr ? ChildNamed(tree, folder, vehicle) : folder;
  }
  // The mask limits the change to the state image bits, so selection and expansion are kept.
  static void Tick(CWndTree& tree, HTREEITEM item) { tree.SetItemState(item, kTicked, TVIS_STATEIMAGEMASK); }

  CString company_;
  CVehicleBase* a_ = nullptr;
  CVehicleBase* b_ = nullptr;
  CVehicleBase* c_ = nullptr;
};

// v-c is ticked before v-a, yet v-a is expected first, which shows that the result follows the
// tree and not the order of ticking.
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
    // True is expected for Cancel as well, since the return value tells whether the dialog ran and
    // not which button ended it.
    EXPECT_TRUE(SelectConfigDevices(vehicles));
    EXPECT_EQ(vehicles, c.expected);
  }
}

TEST_F(ConfigPickerTest, AGroupTickTicksItsVehiclesAndNothingTickedIsTold) {
  TipCloser tips;
  CDlgPrarmerConfDevSel picker(&main_);
  picker.SetSelectOnly(TRUE);
  // Create makes the picker modeless, so the test can call OnOK itself and look at the window
  // between the calls.
  ASSERT_TRUE(picker.Create(CDlgPrarmerConfDevSel::IDD, &main_));
  picker.ShowWindow(SW_SHOW);
  CWndTree& tree = picker.GetTree();
  picker.OnOK();
  EXPECT_TRUE(picker.GetChosenVehicles().empty());
  EXPECT_TRUE(picker.IsWindowVisible());
  ASSERT_TRUE(qt::PumpUntil([&] { return tips.Closed() == 1; }, 5000));
  EXPECT_EQ(tips.Messages(), std::vector<CString>{LangText(40202)});

  // Setting the state of the group's item alone must carry over to v-a and v-b and leave v-c in
  // the neighbouring group unticked.
  Tick(tree, Item(tree, L"G1", nullptr));
  EXPECT_EQ(tree.GetItemState(Item(tree, L"G1", L"v-b"), TVIS_STATEIMAGEMASK), kTicked);
  EXPECT_NE(tree.GetItemState(Item(tree, L"G2", L"v-c"), TVIS_STATEIMAGEMASK), kTicked);
  picker.OnOK();
  EXPECT_EQ(picker.GetChosenVehicles(), (std::vector<CVehicleBase*>{a_, b_}));
  EXPECT_EQ(picker.GetTickedCount(), 2);
  picker.DestroyWindow();
}

// Sends the search box's message straight to the picker, so WindowProc and LocateVehicle are
// tested without typing into the box.
TEST_F(ConfigPickerTest, TheSearchBoxRevealsAVehicleWithoutTickingIt) {
  CDlgPrarmerConfDevSel picker(&main_);
  picker.SetSelectOnly(TRUE);
  ASSERT_TRUE(picker.Create(CDlgPrarmerConfDevSel::IDD, &main_));
  picker.ShowWindow(SW_SHOW);
  CWndTree& tree = picker.GetTree();
  // The search box's vehicle is selected and shown, not ticked.
  picker.SendMessage(WM_DEVCOMBO_LOCATE, static_cast<WPARAM>(c_->GetId()));
  const HTREEITEM found = Item(tree, L"G2", L"v-c");
  EXPECT_EQ(tree.GetSelectedItem(), found);
  EXPECT_NE(tree.GetItemState(found, TVIS_STATEIMAGEMASK), kTicked);
  // An id of -1 stands for no vehicle and must leave the selection where it was.
  picker.SendMessage(WM_DEVCOMBO_LOCATE, static_cast<WPARAM>(-1));
  EXPECT_EQ(tree.GetSelectedItem(), found);
  picker.DestroyWindow();
}

TEST_F(ConfigPickerTest, ConfigurationModeEndsOnlyWhenThePluginSavedAndItsPageAgrees) {
  CPluginDeviceConfigEntity plugin;
  plugin.MDVR_SaveLocalCfgFile = &SaveEdits;
  plugin.MDVR_ActivePage = &AnswerPage;
  const std::string working = (std::filesystem::temp_directory_path() /
                               ("qorvi-picker-working-" + std::to_string(::getpid()))).string();
  // With {0, 1} the save is refused and the page is never asked, with {1, 0} the page refuses
  // after a good save, and with {1, 1} the picker ends.
  const struct {
    int save;
    int page;
    bool ends;
  } cases[] = {{0, 1, false}, {1, 0, false}, {1, 1, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.save << " " << c.page);
    Answers() = {c.save, c.page, {}};
    CDlgPrarmerConfDevSel picker(&main_);
    picker.SetConfigMode(&plugin, CString(working.c_str()));
    ASSERT_TRUE(picker.Create(CDlgPrarmerConfDevSel::IDD, &main_));
    picker.ShowWindow(SW_SHOW);
    {
      TipCloser tips;
      picker.OnOK();
    }
    // An empty selection is turned away before the plug-in is called, so no save may be recorded
    // yet.
    EXPECT_TRUE(Answers().saves.empty()) << "nothing ticked";
    CWndTree& tree = picker.GetTree();
    Tick(tree, Item(tree, L"G1", L"v-a"));
    picker.OnOK();
    // One OK means one save, in the refused cases too, and the flag passed is 1.
    EXPECT_EQ(Answers().saves, std::vector<std::string>{working + " 1"});
    // EndDialog hides a dialog made with Create but does not destroy it, so visibility tells
    // whether OK went through, and DestroyWindow is still needed.
    EXPECT_EQ(picker.IsWindowVisible(), !c.ends);
    picker.DestroyWindow();
  }
  // Cancel throws the working file away.
  ASSERT_TRUE(std::filesystem::exists(working));
  CDlgPrarmerConfDevSel picker(&main_);
  picker.SetConfigMode(&plugin, CString(working.c_str()));
  ASSERT_TRUE(picker.Create(CDlgPrarmerConfDevSel::IDD, &main_));
  // SendMessage returns after OnCancel has run, so the file can be checked on the next line.
  picker.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED));
  EXPECT_FALSE(std::filesystem::exists(working));
  picker.DestroyWindow();
}

TEST_F(ConfigPickerTest, TheChosenDevicesGoToTheMultiDeviceWindow) {
  CPluginDeviceConfigEntity plugin;
  plugin.MDVR_SaveLocalCfgFile = &SaveEdits;
  plugin.MDVR_ActivePage = &AnswerPage;
  // Assigning an empty list restores the member defaults, so both save and page answer 1 and the
  // earlier saves are gone.
  Answers() = {};
  PickerDriver picker(
      [this](CDlgPrarmerConfDevSel& window) {
        CWndTree& tree = window.GetTree();
        Tick(tree, Item(tree, L"G2", L"v-c"));
        Tick(tree, Item(tree, L"G1", L"v-b"));
      },
      IDOK);
  std::vector<std::wstring> rows;
  // Both drivers must exist before ConfigureManyDevices is called, because that call runs the two
  // modal windows one after the other and returns after the second has closed.
  ModalDriver<CDlgParamerMutConf> multi(
      [&rows](CDlgParamerMutConf& window) {
        CListCtrl& list = window.GetDeviceList();
        for (int row = 0; row < list.GetItemCount(); ++row) rows.emplace_back(list.GetItemText(row, 0).GetString());
      },
      IDCANCEL);
  const std::filesystem::path changed =
      std::filesystem::temp_directory_path() / ("qorvi-picker-changed-" + std::to_string(::getpid()));
  ConfigureManyDevices(&plugin, CString(changed.c_str()), &main_);
  std::filesystem::remove(changed);
  EXPECT_EQ(rows, (std::vector<std::wstring>{L"v-b", L"v-c"})) << "in tree order";
  ASSERT_FALSE(Answers().saves.empty());
  // Cuts the two characters " 1" off the recorded call, which leaves the path of the working file.
  const std::string working = Answers().saves.front().substr(0, Answers().saves.front().size() - 2);
  EXPECT_FALSE(std::filesystem::exists(working)) << "the working file is removed at the end";
}

}  // namespace
