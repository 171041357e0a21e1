/*
 * Checks how a window's class, styles and owner decide its role and its place on the taskbar, when
 * a window counts as full screen, and how icons are packed into one array of 32-bit values. The
 * role cases are rows of a table that a single parameterised test feeds through the same three
 * calls. Inputs are plain values built here and no window is created, so each answer has to come
 * from the arguments alone.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include "WindowRole.h"
#include "win/ctl/tooltip.h"
#include "win/dialogs.h"

namespace {

using qw::present::WindowRole;

// Only its being non-null matters: no window is ever created for this handle.
const HWND kOwner = reinterpret_cast<HWND>(0x1234);

// The expected taskbar answer has its own column because it does not follow from the role: Normal,
// Dialog and DropdownMenu each occur below with both true and false.
struct RoleCase {
  const char* name;
  const wchar_t* className;
  UINT classStyle;
  DWORD style;
  DWORD exStyle;
  HWND owner;
  WindowRole role;
  bool skipsTaskbar;
};

class WindowRoleTest : public ::testing::TestWithParam<RoleCase> {};

TEST_P(WindowRoleTest, KindAndTaskbarEntryFollowClassStylesAndOwner) {
  const RoleCase& c = GetParam();
  // Filled by position, in another order than RoleCase: the owner comes before the styles and the
  // class style after them. style and exStyle share a type, so swapping them would still compile.
  qw::WindowIdentity identity{L"", c.className, c.owner, c.style, c.exStyle, c.classStyle, nullptr, nullptr};
  EXPECT_EQ(qw::present::RoleOf(identity), c.role);
  // Worked out from the expected role instead of a table column, so a new role counts as transient
  // here unless this condition is changed.
  EXPECT_EQ(qw::present::IsTransientRole(c.role),
            c.role != WindowRole::Normal && c.role != WindowRole::Dialog);
  EXPECT_EQ(qw::present::SkipsTaskbar(identity), c.skipsTaskbar);
}

// WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME together, so the rows with WS_POPUP |
// WS_BORDER have a border but no caption.
constexpr DWORD kFramed = WS_POPUP | WS_CAPTION | WS_SYSMENU;

// Rows that differ in little show which fact decides. SavesBitsBelow and
// CaptionedPopupThatSavesBits both save bits and have an owner, and the caption turns DropdownMenu
// into Dialog. WS_EX_APPWINDOW keeps an owned window on the taskbar. Row names become test names,
// so they must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Windows, WindowRoleTest,
    ::testing::Values(
        RoleCase{"MainWindow", L"Main", 0, WS_OVERLAPPEDWINDOW, 0, nullptr, WindowRole::Normal, false},
        RoleCase{"SkinnedMainWithoutCaption", L"Main", 0, WS_POPUP, 0, nullptr, WindowRole::Normal, false},
        RoleCase{"OwnedDialog", L"#32770", 0, kFramed, WS_EX_DLGMODALFRAME, kOwner, WindowRole::Dialog, true},
        RoleCase{"OwnedAppWindow", L"Panel", 0, kFramed, WS_EX_APPWINDOW, kOwner, WindowRole::Dialog, false},
        RoleCase{"OwnerlessToolWindow", L"Panel", 0, kFramed, WS_EX_TOOLWINDOW, nullptr, WindowRole::Normal, true},
        RoleCase{"CaptionedTopmostToolWindow", L"Panel", 0, kFramed, WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kOwner,
                 WindowRole::Dialog, true},
        RoleCase{"Menu", POPUPMENU_CLASS_NAME, CS_SAVEBITS, WS_POPUP, WS_EX_TOOLWINDOW | WS_EX_TOPMOST, nullptr,
                 WindowRole::PopupMenu, true},
        RoleCase{"Tooltip", TOOLTIPS_CLASSW, CS_SAVEBITS, WS_POPUP, WS_EX_TOPMOST, kOwner, WindowRole::Tooltip, true},
        RoleCase{"ComboList", L"ComboLBox", CS_SAVEBITS, WS_POPUP | WS_BORDER, WS_EX_TOOLWINDOW, kOwner,
                 WindowRole::DropdownMenu, true},
        RoleCase{"SavesBitsBelow", L"DropWnd", CS_SAVEBITS, WS_POPUP, 0, kOwner, WindowRole::DropdownMenu, true},
        RoleCase{"CalendarDropDown", L"SysMonthCal32", 0, WS_POPUP | WS_BORDER, WS_EX_TOOLWINDOW | WS_EX_TOPMOST,
                 kOwner, WindowRole::DropdownMenu, true},
        RoleCase{"SkinnedDialogWithoutCaption", L"#32770", CS_SAVEBITS, WS_POPUP, 0, nullptr, WindowRole::Normal,
                 false},
        RoleCase{"OwnedDialogOfTheDialogClass", L"#32770", CS_SAVEBITS, kFramed, 0, kOwner, WindowRole::Dialog, true},
        RoleCase{"CaptionedPopupThatSavesBits", L"Panel", CS_SAVEBITS, kFramed, 0, kOwner, WindowRole::Dialog, true},
        RoleCase{"AppWindowThatSavesBits", L"Panel", CS_SAVEBITS, WS_POPUP, WS_EX_APPWINDOW, nullptr,
                 WindowRole::Normal, false},
        RoleCase{"NeverActivated", L"Popup", 0, WS_POPUP, WS_EX_NOACTIVATE | WS_EX_TOPMOST, nullptr,
                 WindowRole::DropdownMenu, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FullScreenTest, ACaptionlessWindowCoveringAMonitorExactly) {
  // The second monitor starts at x = 1920 and is 1280 by 1024, so a match depends on the origin as
  // well as the size.
  const std::vector<qw::MonitorLayout> monitors{{RECT{0, 0, 1920, 1080}, {}}, {RECT{1920, 0, 3200, 1024}, {}}};
  const auto identity = [](DWORD style) {
    return qw::WindowIdentity{L"", L"Video", nullptr, style, 0, 0, nullptr, nullptr};
  };
  EXPECT_TRUE(qw::present::IsFullScreen(identity(WS_POPUP), RECT{1920, 0, 3200, 1024}, monitors));
  // 40 pixels short of the first monitor's bottom edge, which is enough to fail.
  EXPECT_FALSE(qw::present::IsFullScreen(identity(WS_POPUP), RECT{0, 0, 1920, 1040}, monitors));
  EXPECT_FALSE(qw::present::IsFullScreen(identity(WS_POPUP | WS_CAPTION), RECT{0, 0, 1920, 1080}, monitors));
  EXPECT_FALSE(qw::present::IsFullScreen(identity(WS_POPUP | WS_MAXIMIZE), RECT{0, 0, 1920, 1080}, monitors))
      << "a maximised window is the manager's maximised state";
}

std::vector<uint32_t> Pixels(int width, int height, uint32_t argb) {
  return std::vector<uint32_t>(static_cast<size_t>(width * height), argb);
}

TEST(IconPropertyTest, EachSizeOnceWithWidthHeightAndPixelsAndNothingForMissingIcons) {
  const qw::IconPixels big{32, 32, false, 0, 0, Pixels(32, 32, 0x80FF0000)};
  const qw::IconPixels small{16, 16, false, 0, 0, Pixels(16, 16, 0xFF00FF00)};
  // The repeated 16 by 16 icon and the empty one must add nothing, which leaves 2 + 1024 values
  // for the big icon and 2 + 256 for the small one, 1284 in all.
  const auto property = qw::present::IconProperty({big, small, small, qw::IconPixels{}});
  ASSERT_EQ(property.size(), 2u + 32 * 32 + 2u + 16 * 16);
  EXPECT_EQ(property[0], 32u);
  EXPECT_EQ(property[1], 32u);
  EXPECT_EQ(property[2], 0x80FF0000u) << "straight alpha, as the property wants it";
  // Index 1026 is the first value after the big icon's pixels, so it holds the next icon's width.
  EXPECT_EQ(property[2 + 32 * 32], 16u);
  EXPECT_EQ(property.back(), 0xFF00FF00u);

  EXPECT_TRUE(qw::present::IconProperty({qw::IconPixels{}}).empty());
  // Claims 64 pixels but carries 16.
  const qw::IconPixels truncated{8, 8, false, 0, 0, Pixels(4, 4, 0xFFFFFFFF)};
  EXPECT_TRUE(qw::present::IconProperty({truncated}).empty()) << "fewer pixels than the size says";
}

}  // namespace
