#include "afxwin.h"

#include <gtest/gtest.h>

#include <vector>

#include "qt/Pump.h"

namespace {

constexpr UINT kClick = static_cast<UINT>(-2);
constexpr int kChildId = 5;
const UINT kRegistered = RegisterWindowMessageW(L"MfcWndTest.Registered");

HWND CreatePopup(CWnd& wnd) {
  wnd.CreateEx(0, AfxRegisterWndClass(0), L"popup", WS_POPUP, 0, 0, 100, 80, nullptr, nullptr);
  return wnd.m_hWnd;
}

// Records what its handlers were called with.
class Recorder : public CWnd {
 public:
  std::vector<int> calls;
  CSize size;
  CPoint point;
  short wheel = 0;
  int createWidth = 0;
  BOOL eatKeyDown = FALSE;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs) {
    createWidth = cs->cx;
    return CWnd::OnCreate(cs);
  }
  afx_msg void OnSize(UINT, int cx, int cy) { size = CSize(cx, cy); }
  afx_msg void OnLButtonDown(UINT flags, CPoint at) {
    calls.push_back(static_cast<int>(flags));
    point = at;
  }
  afx_msg BOOL OnMouseWheel(UINT, short delta, CPoint) {
    wheel = delta;
    return TRUE;
  }
  afx_msg void OnKeyDown(UINT key, UINT, UINT) { calls.push_back(static_cast<int>(key)); }
  afx_msg void OnRange(UINT nID) { calls.push_back(static_cast<int>(nID)); }
  afx_msg LRESULT OnRegistered(WPARAM wParam, LPARAM) { return static_cast<LRESULT>(wParam) * 2; }
  afx_msg void OnUpdateItem(CCmdUI* ui) {
    ui->Enable(FALSE);
    ui->SetText(L"updated");
  }
  BOOL PreTranslateMessage(MSG* msg) override {
    calls.push_back(-static_cast<int>(msg->message));
    return eatKeyDown && msg->message == WM_KEYDOWN;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Recorder, CWnd)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEWHEEL()
ON_WM_KEYDOWN()
ON_COMMAND_RANGE(100, 110, OnRange)
ON_REGISTERED_MESSAGE(kRegistered, OnRegistered)
ON_UPDATE_COMMAND_UI(200, OnUpdateItem)
END_MESSAGE_MAP()

TEST(MessageMapTest, HandlersGetCrackedArguments) {
  Recorder wnd;
  ASSERT_NE(CreatePopup(wnd), nullptr);
  EXPECT_EQ(wnd.createWidth, 100);
  EXPECT_EQ(CWnd::FromHandlePermanent(wnd.m_hWnd), &wnd);

  wnd.SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(30, 40));
  EXPECT_EQ(wnd.size, CSize(30, 40));
  wnd.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(-3, 7));
  EXPECT_EQ(wnd.point, CPoint(-3, 7));
  EXPECT_EQ(wnd.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, -120), 0), TRUE);
  EXPECT_EQ(wnd.wheel, -120);
  EXPECT_EQ(wnd.SendMessage(kRegistered, 21, 0), 42);
}

TEST(MessageMapTest, CommandRangeAndUpdateUi) {
  Recorder wnd;
  CreatePopup(wnd);
  const struct {
    UINT id;
    LRESULT handled;
  } cases[] = {{99, 0}, {100, 1}, {105, 1}, {110, 1}, {111, 0}};
  for (const auto& c : cases) {
    wnd.calls.clear();
    EXPECT_EQ(wnd.SendMessage(WM_COMMAND, MAKEWPARAM(c.id, 0), 0), c.handled) << c.id;
    EXPECT_EQ(wnd.calls.size(), static_cast<size_t>(c.handled)) << c.id;
  }

  CWnd item;
  item.CreateEx(0, AfxRegisterWndClass(0), L"item", WS_CHILD, 0, 0, 10, 10, wnd.m_hWnd, nullptr);
  CCmdUI ui;
  ui.m_pOther = &item;
  ui.m_nID = 200;
  EXPECT_TRUE(ui.DoUpdate(&wnd, TRUE));
  CString text;
  item.GetWindowText(text);
  EXPECT_EQ(text, CString(L"updated"));
  EXPECT_FALSE(item.IsWindowEnabled());

  // Without an update handler the item follows whether a command handler exists.
  ui.m_nID = 105;
  EXPECT_FALSE(ui.DoUpdate(&wnd, TRUE));
  EXPECT_TRUE(item.IsWindowEnabled());
  ui.m_nID = 300;
  ui.DoUpdate(&wnd, TRUE);
  EXPECT_FALSE(item.IsWindowEnabled());
}

// A control that takes its parent's notifications first.
class Control : public CWnd {
 public:
  BOOL handleClick = TRUE;
  int clicks = 0;
  int changes = 0;
  UINT ctlColor = 99;
  CBrush brush{RGB(1, 2, 3)};

 protected:
  afx_msg BOOL OnReflectedClick(NMHDR*, LRESULT* result) {
    ++clicks;
    *result = 7;
    return handleClick;
  }
  afx_msg void OnReflectedChange() { ++changes; }
  afx_msg HBRUSH CtlColor(CDC*, UINT type) {
    ctlColor = type;
    return brush;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Control, CWnd)
ON_NOTIFY_REFLECT_EX(kClick, OnReflectedClick)
ON_CONTROL_REFLECT(1, OnReflectedChange)
ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

class Parent : public CWnd {
 public:
  int clicks = 0;
  std::vector<int> codes;

 protected:
  afx_msg void OnClick(NMHDR* header, LRESULT*) { clicks += header->idFrom == kChildId; }
  afx_msg void OnCode1() { codes.push_back(1); }
  afx_msg void OnCode2() { codes.push_back(2); }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Parent, CWnd)
ON_NOTIFY(kClick, kChildId, OnClick)
ON_CONTROL(1, kChildId, OnCode1)
ON_CONTROL(2, kChildId, OnCode2)
END_MESSAGE_MAP()

class ReflectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CreatePopup(parent_);
    ASSERT_TRUE(control_.Create(nullptr, L"control", WS_VISIBLE, CRect(0, 0, 20, 20), &parent_, kChildId));
  }
  LRESULT Notify(UINT code) {
    NMHDR header{control_.m_hWnd, kChildId, code};
    return parent_.SendMessage(WM_NOTIFY, kChildId, reinterpret_cast<LPARAM>(&header));
  }
  void Command(WORD code) {
    parent_.SendMessage(WM_COMMAND, MAKEWPARAM(kChildId, code), reinterpret_cast<LPARAM>(control_.m_hWnd));
  }

  Parent parent_;
  Control control_;
};

TEST_F(ReflectionTest, ReflectedNotificationReachesParentOnlyWhenLetPass) {
  const struct {
    BOOL controlHandles;
    int parentClicks;
  } cases[] = {{TRUE, 0}, {FALSE, 1}};
  for (const auto& c : cases) {
    control_.handleClick = c.controlHandles;
    control_.clicks = parent_.clicks = 0;
    LRESULT result = Notify(kClick);
    EXPECT_EQ(control_.clicks, 1);
    EXPECT_EQ(parent_.clicks, c.parentClicks);
    if (c.controlHandles) {
      EXPECT_EQ(result, 7);
    }
  }
}

TEST_F(ReflectionTest, CommandNotificationsAndCtlColor) {
  Command(1);
  Command(2);
  EXPECT_EQ(control_.changes, 1);
  EXPECT_EQ(parent_.codes, std::vector<int>{2});

  HDC dc = ::GetDC(control_.m_hWnd);
  LRESULT brush = parent_.SendMessage(WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                      reinterpret_cast<LPARAM>(control_.m_hWnd));
  ::ReleaseDC(control_.m_hWnd, dc);
  EXPECT_EQ(reinterpret_cast<HBRUSH>(brush), static_cast<HBRUSH>(control_.brush));
  EXPECT_EQ(control_.ctlColor, static_cast<UINT>(CTLCOLOR_STATIC));
}

TEST(PreTranslateTest, ChildThatReturnsTrueEatsTheMessage) {
  Recorder parent;
  Recorder child;
  CreatePopup(parent);
  child.CreateEx(0, AfxRegisterWndClass(0), L"child", WS_CHILD, 0, 0, 10, 10, parent.m_hWnd, nullptr);
  child.eatKeyDown = TRUE;
  CWinThread thread;
  thread.m_bAutoDelete = FALSE;
  thread.m_pMainWnd = &parent;

  child.PostMessage(WM_KEYDOWN, 'A', 0);
  child.PostMessage(WM_KEYDOWN + 1, 'B', 0);
  ASSERT_TRUE(thread.PumpMessage());
  ASSERT_TRUE(thread.PumpMessage());
  EXPECT_EQ(child.calls, (std::vector<int>{-WM_KEYDOWN, -(WM_KEYDOWN + 1)}));
  // The parent saw only what the child let pass.
  EXPECT_EQ(parent.calls, std::vector<int>{-(WM_KEYDOWN + 1)});
}

// ---- Subclassing and destruction ------------------------------------------------

std::vector<UINT> g_rawMessages;

LRESULT CALLBACK RawProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_APP) {
    g_rawMessages.push_back(message);
    return 77;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

class Subclasser : public CWnd {
 public:
  int seen = 0;
  bool presubclassed = false;

 protected:
  void PreSubclassWindow() override { presubclassed = true; }
  afx_msg LRESULT OnApp(WPARAM, LPARAM) {
    ++seen;
    return Default() + 1;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Subclasser, CWnd)
ON_MESSAGE(WM_APP, OnApp)
END_MESSAGE_MAP()

TEST(SubclassTest, MessagesReachTheObjectThenTheOldProcedure) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = RawProc;
  wc.lpszClassName = L"MfcWndRaw";
  RegisterClassW(&wc);
  HWND hwnd = CreateWindowExW(0, L"MfcWndRaw", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  g_rawMessages.clear();
  Subclasser wnd;
  ASSERT_TRUE(wnd.SubclassWindow(hwnd));
  EXPECT_TRUE(wnd.presubclassed);
  EXPECT_FALSE(wnd.SubclassWindow(hwnd));
  EXPECT_EQ(SendMessageW(hwnd, WM_APP, 0, 0), 78);
  EXPECT_EQ(wnd.seen, 1);
  EXPECT_EQ(g_rawMessages.size(), 1u);

  EXPECT_EQ(wnd.UnsubclassWindow(), hwnd);
  EXPECT_EQ(CWnd::FromHandlePermanent(hwnd), nullptr);
  EXPECT_NE(CWnd::FromHandle(hwnd), &wnd);
  EXPECT_EQ(SendMessageW(hwnd, WM_APP, 0, 0), 77);
  EXPECT_EQ(wnd.seen, 1);
  DestroyWindow(hwnd);
  CWnd::DeleteTempMap();
}

// Callers that use a class's members get an object of that class: the attached
// one when it is of the class, else a temporary of the class.
TEST(SubclassTest, FromHandleAsGivesAnObjectOfTheAskedClass) {
  CWnd plain;
  HWND hwnd = CreatePopup(plain);
  CEdit* temporary = CWnd::FromHandleAs<CEdit>(hwnd);
  ASSERT_NE(temporary, nullptr);
  EXPECT_NE(static_cast<CWnd*>(temporary), &plain);
  EXPECT_EQ(temporary->m_hWnd, hwnd);
  EXPECT_TRUE(temporary->IsKindOf(RUNTIME_CLASS(CEdit)));
  EXPECT_EQ(CWnd::FromHandleAs<CEdit>(hwnd), temporary);
  EXPECT_EQ(CWnd::FromHandleAs<CWnd>(hwnd), &plain);
  EXPECT_EQ(CWnd::FromHandleAs<CEdit>(nullptr), nullptr);
  CWnd::DeleteTempMap();
  EXPECT_TRUE(IsWindow(hwnd));

  CEdit attached;
  HWND other = CreateWindowExW(0, L"EDIT", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(attached.SubclassWindow(other));
  EXPECT_EQ(CWnd::FromHandleAs<CEdit>(other), &attached);
}

// A window of another class made by its object: the object sees its
// creation and is subclassed in place before the window handles WM_CREATE.
class CreatedControl : public Subclasser {
 public:
  int creates = 0;
  UINT firstMessage = 0;

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (firstMessage == 0) firstMessage = message;
    return Subclasser::WindowProc(message, wParam, lParam);
  }

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs) {
    ++creates;
    return CWnd::OnCreate(cs);
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CreatedControl, Subclasser)
ON_WM_CREATE()
END_MESSAGE_MAP()

TEST(SubclassTest, ObjectMadeWindowOfAnotherClassSeesItsCreation) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = RawProc;
  wc.lpszClassName = L"MfcWndRawCreated";
  RegisterClassW(&wc);
  g_rawMessages.clear();
  CreatedControl wnd;
  ASSERT_TRUE(wnd.CreateEx(0, L"MfcWndRawCreated", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
  EXPECT_TRUE(wnd.presubclassed);
  EXPECT_EQ(wnd.creates, 1);
  EXPECT_EQ(wnd.firstMessage, UINT(WM_NCCREATE)) << "the object sees the window's very first message";
  EXPECT_EQ(CWnd::FromHandlePermanent(wnd.m_hWnd), &wnd);
  // Later messages still reach the class's own procedure after the object.
  EXPECT_EQ(wnd.SendMessage(WM_APP), 78);
  EXPECT_EQ(g_rawMessages.size(), 1u);
}

class AutoDelete : public CWnd {
 public:
  explicit AutoDelete(bool* deleted) : deleted_(deleted) {}
  ~AutoDelete() override { *deleted_ = true; }

 protected:
  void PostNcDestroy() override { delete this; }

 private:
  bool* deleted_;
};

TEST(SubclassTest, PostNcDestroyDeletesAutoDeleteWindows) {
  bool deleted = false;
  auto* wnd = new AutoDelete(&deleted);
  HWND hwnd = CreatePopup(*wnd);
  ASSERT_NE(hwnd, nullptr);
  ::DestroyWindow(hwnd);
  EXPECT_TRUE(deleted);
  EXPECT_EQ(CWnd::FromHandlePermanent(hwnd), nullptr);
}

TEST(ScrollTest, WindowScrollBarsClampToTheirLimit) {
  CWnd wnd;
  ASSERT_TRUE(wnd.CreateEx(0, AfxRegisterWndClass(0), L"", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr));
  SCROLLINFO info{sizeof(info), SIF_RANGE | SIF_PAGE, 0, 99, 10, 0, 0};
  wnd.SetScrollInfo(SB_VERT, &info);
  EXPECT_TRUE(wnd.GetStyle() & WS_VSCROLL);
  EXPECT_EQ(wnd.GetScrollLimit(SB_VERT), 90);
  EXPECT_EQ(wnd.SetScrollPos(SB_VERT, 500), 0) << "answers the old position";
  EXPECT_EQ(wnd.GetScrollPos(SB_VERT), 90);
  SCROLLINFO read{};
  ASSERT_TRUE(wnd.GetScrollInfo(SB_VERT, &read));
  EXPECT_EQ(read.nPage, 10u);
  wnd.DestroyWindow();
}

}  // namespace
