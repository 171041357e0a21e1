#include <gtest/gtest.h>

#include <optional>

#include "ConfigSelvoINI.h"
#include "HotKeyList.h"
#include "ShellTestSupport.h"
#include "VekClientApp.h"
#include "qt/InputDriver.h"
#include "qt/MessageRecorder.h"
#include "qt/Pump.h"

namespace {

// A window with the keyboard whose key presses pass the application's filter,
// as the main thread's message loop does.
class FilteredWindow {
 public:
  FilteredWindow() : window_(nullptr, WS_POPUP | WS_VISIBLE) {
    window_.SetHandler([](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
      if (message == WM_KEYDOWN) {
        MSG msg = {hwnd, message, wParam, lParam, 0, {0, 0}};
        CVekClientApp::GetInstance()->PreTranslateMessage(&msg);
      }
      return std::nullopt;
    });
    SetActiveWindow(window_.hwnd());
    SetFocus(window_.hwnd());
  }

 private:
  qt::MessageRecorder window_;
};

class HotKeyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    shelltest::UseTestFolders();
    CHotKeyList::Instance().UnregisterAll();
  }
  void TearDown() override { CHotKeyList::Instance().UnregisterAll(); }
};

}  // namespace

TEST_F(HotKeyTest, SavedCtrlRPostsTheSnapshotCommand) {
  CConfigSelvoINI::GetInstance()->SetHotKey(HOTKEY_ID_SNAPSHOT, 1, 0, 'R', CHotKeyItem::kCtrlControl);
  qt::MessageRecorder grid;
  FilteredWindow focus;
  SetupSnapshotHotKey(grid.hwnd());
  const CHotKeyItem* item = CHotKeyList::Instance().FindById(HOTKEY_ID_SNAPSHOT);
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(item->IsActive());
  EXPECT_FALSE(item->IsRegistered());

  qt::Key('R', MOD_CONTROL);
  qt::PumpUntilIdle();
  const auto commands = grid.MessagesOf(WM_COMMAND);
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].wParam, HOTKEY_SNAPSHOT_COMMAND);

  qt::Key('R');
  qt::Key('R', MOD_CONTROL | MOD_SHIFT);
  qt::PumpUntilIdle();
  EXPECT_EQ(grid.MessagesOf(WM_COMMAND).size(), 1u) << "other combinations post nothing";
}

TEST_F(HotKeyTest, StoredValuesDecideActivityAndSystemRegistration) {
  const struct {
    int active;
    int wantSystem;
    WORD modifiers;
    bool isActive;
    bool registered;
  } cases[] = {
      {0, 0, CHotKeyItem::kCtrlControl, false, false},
      {1, 0, CHotKeyItem::kCtrlControl, true, false},
      {1, 1, CHotKeyItem::kCtrlControl, true, true},
      // Alt without Ctrl is always registered with the system.
      {1, 0, CHotKeyItem::kCtrlAlt, true, true},
  };
  qt::MessageRecorder grid;
  for (const auto& c : cases) {
    CHotKeyList::Instance().UnregisterAll();
    CConfigSelvoINI::GetInstance()->SetHotKey(HOTKEY_ID_SNAPSHOT, c.active, c.wantSystem, 'R', c.modifiers);
    SetupSnapshotHotKey(grid.hwnd());
    const CHotKeyItem* item = CHotKeyList::Instance().FindById(HOTKEY_ID_SNAPSHOT);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->IsActive() != 0, c.isActive) << c.active << c.wantSystem << c.modifiers;
    EXPECT_EQ(item->IsRegistered() != 0, c.registered) << c.active << c.wantSystem << c.modifiers;
  }
}

TEST_F(HotKeyTest, TakenIdsAndCombinations) {
  CHotKeyList& list = CHotKeyList::Instance();
  EXPECT_EQ(list.Add(CHotKeyItem(1, CHotKeyItem::kCtrl, 'S', nullptr, 0, 0, 0)), 0);
  EXPECT_EQ(list.Add(CHotKeyItem(1, CHotKeyItem::kAlt, 'T', nullptr, 0, 0, 0)), -1);
  EXPECT_EQ(list.Add(CHotKeyItem(2, CHotKeyItem::kCtrl, 'S', nullptr, 0, 0, 0)), 0);
  EXPECT_EQ(list.FindById(2)->GetKey(), 0) << "a taken combination is cleared";
  EXPECT_EQ(list.FindById(-1), nullptr);
  EXPECT_FALSE(list.FindById(1)->Post()) << "no target, nothing posted";
}
