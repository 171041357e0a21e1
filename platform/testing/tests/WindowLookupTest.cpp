#include <gtest/gtest.h>
#include <windows.h>

#include "qt/MessageRecorder.h"
#include "qt/WindowLookup.h"

namespace {

// A top-level window holding a frame that holds a control, and a second
// top-level window, each with its own text.
class WindowLookupTest : public ::testing::Test {
 protected:
  WindowLookupTest() {
    SetWindowTextW(top_.hwnd(), L"Lookup top");
    SetWindowTextW(frame_.hwnd(), L"Frame");
    SetWindowTextW(control_.hwnd(), L"Deep control");
    SetWindowTextW(other_.hwnd(), L"Other top");
  }

  qt::MessageRecorder top_;
  qt::MessageRecorder frame_{top_.hwnd(), WS_VISIBLE, 100};
  qt::MessageRecorder control_{frame_.hwnd(), WS_VISIBLE, 200};
  qt::MessageRecorder other_;
};

TEST_F(WindowLookupTest, FindsByTextAtAnyDepth) {
  EXPECT_EQ(qt::FindWindowByText(L"Deep control"), control_.hwnd());
  EXPECT_EQ(qt::FindWindowByText(L"Other top"), other_.hwnd());
  EXPECT_EQ(qt::FindWindowByText(L"Deep control", other_.hwnd()), nullptr);
  EXPECT_EQ(qt::FindWindowByText(L"Deep"), nullptr);
}

TEST_F(WindowLookupTest, FindsByClassIgnoringCaseAndWithinARoot) {
  EXPECT_EQ(qt::FindWindowByClass(L"qtmessagerecorder", frame_.hwnd()), frame_.hwnd());
  EXPECT_EQ(qt::FindWindowByClass(L"NoSuchClass"), nullptr);
}

TEST_F(WindowLookupTest, FindsControlsByIdBelowTheParentOnly) {
  EXPECT_EQ(qt::FindControlById(top_.hwnd(), 200), control_.hwnd());
  EXPECT_EQ(qt::FindControlById(top_.hwnd(), 100), frame_.hwnd());
  EXPECT_EQ(qt::FindControlById(control_.hwnd(), 200), nullptr);
  EXPECT_EQ(qt::FindControlById(other_.hwnd(), 200), nullptr);
  EXPECT_EQ(qt::FindControlById(nullptr, 200), nullptr);
}

TEST_F(WindowLookupTest, DestroyedWindowsAreNotFound) {
  DestroyWindow(frame_.hwnd());
  EXPECT_EQ(qt::FindWindowByText(L"Deep control"), nullptr);
  EXPECT_EQ(qt::FindControlById(top_.hwnd(), 200), nullptr);
}

}  // namespace
