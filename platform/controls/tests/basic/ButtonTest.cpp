/*
 * Drives buttons with injected mouse and keyboard input as well as direct messages, and checks
 * their state, their painting and the WM_COMMAND codes their parent records. Input takes effect
 * once the message queue has been pumped, and time moves only with the fixture's manual clock.
 * Park therefore does two jobs between clicks: it takes the mouse off the button and lets enough
 * time pass that the next press is not a double click.
 */
#include <optional>

#include "BasicFixture.h"

namespace {

using ButtonTest = BasicFixture;

// Clicks each type three times at the same spot. The automatic types change their own check, while
// BS_CHECKBOX and BS_RADIOBUTTON leave that to the parent, yet each click is still reported.
TEST_F(ButtonTest, ClickingACheckableButtonChangesItsCheckByType) {
  struct Case {
    DWORD type;
    std::vector<LRESULT> checksAfterClicks;
  };
  const Case cases[] = {
      {BS_AUTOCHECKBOX, {BST_CHECKED, BST_UNCHECKED, BST_CHECKED}},
      {BS_AUTO3STATE, {BST_CHECKED, BST_INDETERMINATE, BST_UNCHECKED}},
      {BS_CHECKBOX, {BST_UNCHECKED, BST_UNCHECKED, BST_UNCHECKED}},
      {BS_RADIOBUTTON, {BST_UNCHECKED, BST_UNCHECKED, BST_UNCHECKED}},
      {BS_AUTORADIOBUTTON, {BST_CHECKED, BST_CHECKED, BST_CHECKED}},
  };
  for (const Case& c : cases) {
    HWND button = Make(WC_BUTTONW, c.type, 10, RECT{10, 10, 110, 30}, L"Check");
    parent_.Clear();
    for (LRESULT expected : c.checksAfterClicks) {
      Click(Screen(20, 20));
      // Without this pause the second press could count as a double click and disturb the list of
      // codes.
      Park();
      EXPECT_EQ(SendMessageW(button, BM_GETCHECK, 0, 0), expected) << c.type;
    }
    EXPECT_EQ(Commands(10), (std::vector<UINT>(c.checksAfterClicks.size(), BN_CLICKED))) << c.type;
    // The next type uses the same rectangle and id, so the old button has to go first.
    DestroyWindow(button);
  }
}

// A group runs from one WS_GROUP button to the next, so a, b and c exclude each other while
// nextGroup keeps its own check throughout.
TEST_F(ButtonTest, AnAutoRadioGroupKeepsOneChecked) {
  HWND a = Make(WC_BUTTONW, BS_AUTORADIOBUTTON | WS_GROUP, 1, RECT{10, 10, 110, 30});
  HWND b = Make(WC_BUTTONW, BS_AUTORADIOBUTTON, 2, RECT{10, 40, 110, 60});
  HWND c = Make(WC_BUTTONW, BS_AUTORADIOBUTTON, 3, RECT{10, 70, 110, 90});
  HWND nextGroup = Make(WC_BUTTONW, BS_AUTORADIOBUTTON | WS_GROUP, 4, RECT{10, 100, 110, 120});
  SendMessageW(a, BM_SETCHECK, BST_CHECKED, 0);
  SendMessageW(nextGroup, BM_SETCHECK, BST_CHECKED, 0);
  // y 50 falls within b, which spans 40 to 60.
  Click(Screen(20, 50));
  EXPECT_EQ(SendMessageW(a, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(SendMessageW(b, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(SendMessageW(c, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(SendMessageW(nextGroup, BM_GETCHECK, 0, 0), BST_CHECKED);
  Park();
  // BM_CLICK must clear the rest of the group just as a mouse click does.
  SendMessageW(c, BM_CLICK, 0, 0);
  EXPECT_EQ(SendMessageW(b, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(SendMessageW(c, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(SendMessageW(nextGroup, BM_GETCHECK, 0, 0), BST_CHECKED);
  // The checked radio button is the one the tab key reaches.
  EXPECT_TRUE(GetWindowLongW(c, GWL_STYLE) & WS_TABSTOP);
  EXPECT_FALSE(GetWindowLongW(b, GWL_STYLE) & WS_TABSTOP);
}

// Follows one press that is dragged off and released outside, then a complete click inside. Each
// WM_DRAWITEM adds its ODS_SELECTED bit to states, so the last entry shows how the button
// currently looks.
TEST_F(ButtonTest, AnOwnerDrawnButtonIsDrawnPressedWhileHeldAndClicksOnlyOnReleaseInside) {
  HWND button = Make(WC_BUTTONW, BS_OWNERDRAW, 20, RECT{10, 10, 110, 40});
  std::vector<UINT> states;
  parent_.SetHandler([&](HWND, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
    if (message != WM_DRAWITEM) return std::nullopt;
    const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    EXPECT_EQ(item->CtlType, static_cast<UINT>(ODT_BUTTON));
    EXPECT_EQ(item->hwndItem, button);
    states.push_back(item->itemState & ODS_SELECTED);
    return TRUE;
  });
  const POINT inside = Screen(50, 25);
  const POINT outside = Screen(200, 200);
  qw::InjectMouse(qw::MouseKind::LeftDown, inside.x, inside.y);
  qt::PumpUntilIdle();
  // Has to be an ASSERT, because calling back() on an empty vector is undefined.
  ASSERT_FALSE(states.empty());
  EXPECT_EQ(states.back(), static_cast<UINT>(ODS_SELECTED));
  EXPECT_EQ(SendMessageW(button, BM_GETSTATE, 0, 0) & BST_PUSHED, BST_PUSHED);

  // Leaving with the button still down draws it raised again, and releasing there sends no
  // command.
  qw::InjectMouse(qw::MouseKind::Move, outside.x, outside.y);
  qt::PumpUntilIdle();
  EXPECT_EQ(states.back(), 0u);
  qw::InjectMouse(qw::MouseKind::LeftUp, outside.x, outside.y);
  qt::PumpUntilIdle();
  EXPECT_TRUE(Commands(20).empty());

  Park();
  Click(inside);
  EXPECT_EQ(Commands(20), (std::vector<UINT>{BN_CLICKED}));
  EXPECT_EQ(states.back(), 0u);
  // The press captured the mouse; a finished click must have given it up.
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(ButtonTest, TheSpaceBarPressesAndReleasingItClicks) {
  HWND button = Make(WC_BUTTONW, BS_AUTOCHECKBOX, 30, RECT{10, 10, 110, 30});
  SetFocus(button);
  qw::InjectKey(VK_SPACE, true);
  qt::PumpUntilIdle();
  // While the key is down the box is pushed but not yet checked or reported; both wait for the
  // release.
  EXPECT_EQ(SendMessageW(button, BM_GETSTATE, 0, 0) & (BST_PUSHED | BST_FOCUS), BST_PUSHED | BST_FOCUS);
  EXPECT_TRUE(Commands(30).empty());
  qw::InjectKey(VK_SPACE, false);
  qt::PumpUntilIdle();
  EXPECT_EQ(Commands(30), (std::vector<UINT>{BN_CLICKED}));
  // Compared without a mask, so the pushed bit must be gone as well.
  EXPECT_EQ(SendMessageW(button, BM_GETSTATE, 0, 0), BST_CHECKED | BST_FOCUS);
}

// Focus moves to and from both buttons, but only the one with BS_NOTIFY may report it.
TEST_F(ButtonTest, NotifyStyleReportsFocusAndDoubleClicks) {
  HWND plain = Make(WC_BUTTONW, BS_PUSHBUTTON, 40, RECT{10, 10, 110, 30});
  HWND notifying = Make(WC_BUTTONW, BS_PUSHBUTTON | BS_NOTIFY, 41, RECT{10, 40, 110, 60});
  SetFocus(plain);
  SetFocus(notifying);
  SetFocus(plain);
  EXPECT_TRUE(Commands(40).empty());
  EXPECT_EQ(Commands(41), (std::vector<UINT>{BN_SETFOCUS, BN_KILLFOCUS}));
  parent_.Clear();
  const POINT p = Screen(20, 50);
  // There is no Park between these clicks, so the clock stands still and the second press becomes
  // a double click. The first press also brings the focus back, which puts BN_SETFOCUS at the
  // front of the list.
  Click(p);
  Click(p);
  EXPECT_EQ(Commands(41), (std::vector<UINT>{BN_SETFOCUS, BN_CLICKED, BN_DBLCLK, BN_CLICKED}));
}

// The dialog manager relies on these codes to find the default button and to treat radio buttons
// as a group.
TEST_F(ButtonTest, DialogCodesFollowTheType) {
  struct Case {
    DWORD type;
    LRESULT code;
  };
  const Case cases[] = {
      {BS_PUSHBUTTON, DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON}, {BS_DEFPUSHBUTTON, DLGC_BUTTON | DLGC_DEFPUSHBUTTON},
      {BS_AUTORADIOBUTTON, DLGC_BUTTON | DLGC_RADIOBUTTON}, {BS_RADIOBUTTON, DLGC_BUTTON | DLGC_RADIOBUTTON},
      {BS_AUTOCHECKBOX, DLGC_BUTTON},                      {BS_OWNERDRAW, DLGC_BUTTON},
      {BS_GROUPBOX, DLGC_STATIC},
  };
  for (const Case& c : cases) {
    HWND button = Make(WC_BUTTONW, c.type, 50, RECT{10, 10, 110, 30});
    EXPECT_EQ(SendMessageW(button, WM_GETDLGCODE, 0, 0), c.code) << c.type;
    DestroyWindow(button);
  }
}

TEST_F(ButtonTest, SetStyleMakesAPushButtonTheDefaultAndKeepsWindowStyles) {
  HWND button = Make(WC_BUTTONW, BS_PUSHBUTTON | WS_TABSTOP, 60, RECT{10, 10, 110, 30});
  SendMessageW(button, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
  EXPECT_EQ(SendMessageW(button, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_DEFPUSHBUTTON);
  const LONG style = GetWindowLongW(button, GWL_STYLE);
  // Only the type bits may change; the message carries no window styles, so WS_TABSTOP and
  // WS_VISIBLE must survive it.
  EXPECT_EQ(style & BS_TYPEMASK, BS_DEFPUSHBUTTON);
  EXPECT_TRUE(style & WS_TABSTOP);
  EXPECT_TRUE(style & WS_VISIBLE);
}

TEST_F(ButtonTest, SetImageAnswersThePreviousImageOfThatKind) {
  HWND button = Make(WC_BUTTONW, BS_PUSHBUTTON | BS_BITMAP, 70, RECT{10, 10, 110, 40});
  HBITMAP first = CreateBitmap(8, 8, 1, 32, nullptr);
  HBITMAP second = CreateBitmap(8, 8, 1, 32, nullptr);
  EXPECT_EQ(SendMessageW(button, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(first)), 0);
  EXPECT_EQ(SendMessageW(button, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(second)),
            reinterpret_cast<LRESULT>(first));
  EXPECT_EQ(SendMessageW(button, BM_GETIMAGE, IMAGE_BITMAP, 0), reinterpret_cast<LRESULT>(second));
  EXPECT_EQ(SendMessageW(button, BM_GETIMAGE, IMAGE_ICON, 0), 0);
  // An unknown image kind is refused with 0, and the stored bitmap stays as it was.
  EXPECT_EQ(SendMessageW(button, BM_SETIMAGE, 99, reinterpret_cast<LPARAM>(first)), 0);
  EXPECT_EQ(SendMessageW(button, BM_GETIMAGE, IMAGE_BITMAP, 0), reinterpret_cast<LRESULT>(second));
  // The button goes first so that it never refers to a deleted bitmap.
  DestroyWindow(button);
  DeleteObject(first);
  DeleteObject(second);
}

TEST_F(ButtonTest, ADisabledButtonIgnoresTheMouseAndClickMessages) {
  HWND button = Make(WC_BUTTONW, BS_AUTOCHECKBOX, 80, RECT{10, 10, 110, 30});
  EnableWindow(button, FALSE);
  Click(Screen(20, 20));
  // EnableWindow alone keeps the mouse away, but a sent BM_CLICK still reaches the control, which
  // has to refuse it itself.
  SendMessageW(button, BM_CLICK, 0, 0);
  EXPECT_TRUE(Commands(80).empty());
  EXPECT_EQ(SendMessageW(button, BM_GETCHECK, 0, 0), BST_UNCHECKED);
}

TEST_F(ButtonTest, GroupBoxesLetTheMouseThrough) {
  Make(WC_BUTTONW, BS_GROUPBOX, 90, RECT{10, 10, 200, 150}, L"Group");
  HWND inside = Make(WC_BUTTONW, BS_AUTOCHECKBOX, 91, RECT{20, 30, 120, 50});
  // This point lies inside the group box, yet the hit test must find the parent behind it.
  EXPECT_EQ(WindowFromPoint(Screen(100, 100)), parent_.hwnd());
  EXPECT_EQ(WindowFromPoint(Screen(30, 40)), inside);
}

TEST_F(ButtonTest, PushButtonsPaintTheFaceColourAndAskForTheButtonBrush) {
  HWND button = Make(WC_BUTTONW, BS_PUSHBUTTON, 95, RECT{10, 10, 110, 40});
  UpdateWindow(button);
  EXPECT_GE(parent_.Count(WM_CTLCOLORBTN), 1u);
  HDC dc = GetDC(button);
  // The middle of a 100 by 30 button without text, clear of the edges, so the pixel shows the
  // plain face.
  EXPECT_EQ(GetPixel(dc, 50, 15), GetSysColor(COLOR_3DFACE));
  ReleaseDC(button, dc);
}

}  // namespace
