#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <utility>
#include <vector>

#include "DlgMsgTip.h"
#include "MsgTip.h"
#include "UiKitFixture.h"
#include "qt/ModalCloser.h"
#include "qw/Input.h"

namespace {

TEST(MsgTipSize, MessagesAreMeasuredInAnsiBytesPerLine) {
  const struct {
    CString message;
    int lines, width;
    CSize size;
  } cases[] = {
      {L"0123456789", 3, 30, CSize(300, 174)},
      {CString(std::wstring(250, L'x').c_str()), 3, 100, CSize(720, 174)},
      {CString(std::wstring(40, L'y').c_str()) + L"\r\n", 3, 40, CSize(360, 174)},
      {L"\x4E2D\x6587\x4E2D\x6587\x4E2D\x6587\x4E2D\x6587\x4E2D\x6587\x4E2D\x6587\x4E2D\x6587\x4E2D\x6587", 3, 32,
       CSize(312, 174)},
  };
  for (const auto& c : cases) {
    CDlgMsgTip tip(0);
    tip.SetMessage(c.message, L"");
    EXPECT_EQ(tip.GetLineCount(), c.lines);
    EXPECT_EQ(tip.GetLineWidth(), c.width);
    EXPECT_EQ(tip.GetTipSize(), c.size);
  }
  CString many;
  for (int i = 0; i < 60; ++i) many += L"line\n";
  CDlgMsgTip tip(0);
  tip.SetMessage(many, L"");
  EXPECT_EQ(tip.GetLineCount(), 50);
  CString five = L"a\nb\nc\nd\ne";
  tip.SetMessage(five, L"");
  EXPECT_EQ(tip.GetLineCount(), 5);
}

// A tip that presses a key (or the close button) once it is up.
class ScriptedTip : public CDlgMsgTip {
 public:
  ScriptedTip(int type, UINT key) : CDlgMsgTip(type), key_(key) {}

 protected:
  BOOL OnInitDialog() override {
    CDlgMsgTip::OnInitDialog();
    PostMessage(WM_APP);
    return TRUE;
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_APP) {
      if (key_) {
        PostMessage(WM_KEYDOWN, key_, 0);
      } else {
        GetTitleBar().GetCloseButton().SendMessage(BM_CLICK);
      }
      return 0;
    }
    return CDlgMsgTip::WindowProc(message, wParam, lParam);
  }

 private:
  UINT key_;
};

class MsgTipTest : public UiKitFixture {};

// A tip that notes its window's height once it is up, then ends.
class MeasuredTip : public CDlgMsgTip {
 public:
  int height = 0;

 protected:
  BOOL OnInitDialog() override {
    CDlgMsgTip::OnInitDialog();
    CRect window;
    GetWindowRect(&window);
    height = window.Height();
    EndDialog(IDOK);
    return TRUE;
  }
};

// The byte count takes a 64-digit fingerprint for part of a line; wrapped by
// words it takes a line of its own, and the tip grows so that nothing is cut.
TEST_F(MsgTipTest, AMessageThatWrapsIntoMoreLinesThanCountedGetsATallerTip) {
  const CString fingerprint(std::wstring(64, L'c').c_str());
  const struct {
    CString message;
    bool taller;
  } cases[] = {
      {L"Delete the vehicle?", false},
      {L"The server's certificate has changed (SHA-256 " + fingerprint +
           L"). The client refuses it and keeps trying the trusted server; check it with your administrator.",
       true},
  };
  for (const auto& c : cases) {
    MeasuredTip tip;
    tip.SetMessage(c.message, L"");
    tip.DoModal();
    EXPECT_EQ(tip.height > tip.GetTipSize().cy, c.taller) << CStringA(c.message).GetString();
  }
}

// A window up over the main one that asks a question once it is up, as a
// settings page asks whether to restart, and notes which window is active
// once the question has been answered.
class AskingWindow : public CDlgMsgTip {
 public:
  HWND self = nullptr;
  HWND activeAfter = nullptr;

 protected:
  BOOL OnInitDialog() override {
    CDlgMsgTip::OnInitDialog();
    PostMessage(WM_APP);
    return TRUE;
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_APP) {
      qt::ModalCloser closer;
      closer.CloseNext(IDCANCEL);
      ShowMsgTip(L"Restart now?", L"", 1);
      self = m_hWnd;
      activeAfter = ::GetActiveWindow();
      EndDialog(IDOK);
      return 0;
    }
    return CDlgMsgTip::WindowProc(message, wParam, lParam);
  }
};

TEST_F(MsgTipTest, TheWindowThatAskedIsActiveAgainAfterTheAnswer) {
  AskingWindow asking;
  asking.SetMessage(L"System settings", L"");
  asking.DoModal();
  EXPECT_NE(asking.self, nullptr);
  EXPECT_EQ(asking.activeAfter, asking.self) << "not the main window under it";
}

TEST_F(MsgTipTest, KeysAndTheCloseButtonEndTheTipWithTheTypesResults) {
  const struct {
    int type;
    UINT key;  // 0: the title bar's close button
    INT_PTR result;
  } cases[] = {
      {0, VK_ESCAPE, IDOK}, {0, VK_RETURN, IDOK},    {0, VK_SPACE, IDOK},      {0, 0, IDOK},
      {1, VK_ESCAPE, IDCANCEL}, {1, VK_SPACE, IDOK}, {1, VK_RETURN, IDOK},     {1, 0, IDCANCEL},
      {3, VK_RETURN, IDYES},    {3, VK_ESCAPE, IDCANCEL}, {3, 0, IDCANCEL},
  };
  for (const auto& c : cases) {
    ScriptedTip tip(c.type, c.key);
    tip.SetMessage(L"Delete the vehicle?", L"");
    EXPECT_EQ(tip.DoModal(), c.result) << "type " << c.type << " key " << c.key;
  }
}

// The application's way with Enter and Esc: while its gate is shut the key
// skips the dialog handling. Once a tip has painted, the thread types the key
// into it; a tip still up when the key comes back up is ended with IDNO.
class GatedKeysThread : public CWinThread {
 public:
  std::atomic<int> allowEnter{0}, allowEsc{0};
  UINT key = 0;
  int gatesSeen = -1;

  BOOL PreTranslateMessage(MSG* msg) override {
    if (msg->message == WM_PAINT && !typed_ && IsTip(msg->hwnd)) {
      typed_ = true;
      tip_ = msg->hwnd;
      gatesSeen = allowEnter.load() + allowEsc.load();
      qw::InjectKey(key, true);
      qw::InjectKey(key, false);
    }
    if (msg->message == WM_KEYUP && ::IsWindow(tip_)) ::PostMessageW(tip_, WM_COMMAND, CDlgMsgTip::IDC_BUTTON_NO, 0);
    if (msg->message == WM_KEYDOWN) {
      if (allowEsc.load() == 0 && msg->wParam == VK_ESCAPE) return FALSE;
      if (allowEnter.load() == 0 && msg->wParam == VK_RETURN) return FALSE;
    }
    return CWinThread::PreTranslateMessage(msg);
  }

 private:
  static bool IsTip(HWND hwnd) {
    wchar_t name[16] = {};
    return ::GetClassNameW(hwnd, name, 16) && std::wstring(name) == L"#32770";
  }
  bool typed_ = false;
  HWND tip_ = nullptr;
};

TEST_F(MsgTipTest, TypedEnterAndEscReachTheTipThroughTheApplicationsGates) {
  const struct {
    int type;
    UINT key;
    int result;
  } cases[] = {
      {1, VK_ESCAPE, IDCANCEL}, {1, VK_RETURN, IDOK}, {0, VK_ESCAPE, IDOK}, {3, VK_ESCAPE, IDCANCEL}, {3, VK_RETURN, IDYES},
  };
  for (const auto& c : cases) {
    GatedKeysThread thread;
    thread.m_bAutoDelete = FALSE;
    thread.m_pMainWnd = &main_;
    thread.key = c.key;
    thread.allowEsc.store(c.type == 3 ? 1 : 0);  // an outer window may hold a gate open
    SetMsgTipKeyGates(&thread.allowEnter, &thread.allowEsc);
    AfxSetThread(&thread);
    EXPECT_EQ(ShowMsgTip(L"Restart the client?", L"", c.type), c.result) << "type " << c.type << " key " << c.key;
    EXPECT_EQ(thread.gatesSeen, 2);
    EXPECT_EQ(thread.allowEnter.load(), 0);
    EXPECT_EQ(thread.allowEsc.load(), c.type == 3 ? 1 : 0);
    AfxSetThread(&thread_);
    SetMsgTipKeyGates(nullptr, nullptr);
    thread.m_pMainWnd = nullptr;
  }
}

TEST_F(MsgTipTest, ShowMsgTipRaisesOnlyTheFlagsThatWereDown) {
  ASSERT_EQ(GetModalOpenFlag(), 0);
  ASSERT_EQ(GetMsgTipOpenFlag(), 0);
  // ShowMsgTip builds its own tip: a creation hook sees the flags and presses Escape in it.
  static int seenModal = -1, seenTip = -1;
  HHOOK hook = SetWindowsHookExW(
      WH_CBT,
      [](int code, WPARAM wParam, LPARAM lParam) -> LRESULT {
        wchar_t name[16] = {};
        if (code == HCBT_CREATEWND) GetClassNameW(reinterpret_cast<HWND>(wParam), name, 16);
        if (std::wstring(name) == L"#32770") {
          seenModal = GetModalOpenFlag();
          seenTip = GetMsgTipOpenFlag();
          PostMessageW(reinterpret_cast<HWND>(wParam), WM_KEYDOWN, VK_ESCAPE, 0);
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
      },
      nullptr, GetCurrentThreadId());
  EXPECT_EQ(ShowMsgTip(L"text", L"", 1), IDCANCEL);
  EXPECT_EQ(seenModal, 1);
  EXPECT_EQ(seenTip, 1);
  EXPECT_EQ(GetModalOpenFlag(), 0);
  EXPECT_EQ(GetMsgTipOpenFlag(), 0);

  SetModalOpenFlag(1);  // an outer pop-up holds it
  EXPECT_EQ(ShowMsgTip(L"text", L"", 0), IDOK);
  EXPECT_EQ(GetModalOpenFlag(), 1);
  EXPECT_EQ(GetMsgTipOpenFlag(), 0);
  SetModalOpenFlag(0);
  UnhookWindowsHookEx(hook);
}

// A tip that types a script of keys once its buttons are up, one key each
// time its loop goes idle, so every key reaches the focus the one before left.
// Return ends every script.
struct Stroke {
  UINT vk;
  UINT modifier = 0;  // 0, VK_SHIFT or VK_MENU
};

class TypedTip : public CDlgMsgTip {
 public:
  TypedTip(int type, std::vector<Stroke> strokes) : CDlgMsgTip(type), strokes_(std::move(strokes)) {
    strokes_.push_back({VK_RETURN});
  }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    constexpr UINT kKickIdle = 0x036A;
    if (message == kKickIdle) {
      CWnd* ok = GetDlgItem(IDOK);
      if (next_ < strokes_.size() && ok && ok->IsWindowVisible()) Press(strokes_[next_++]);
      return 0;
    }
    return CDlgMsgTip::WindowProc(message, wParam, lParam);
  }

 private:
  static void Press(const Stroke& stroke) {
    if (stroke.modifier) qw::InjectKey(stroke.modifier, true);
    qw::InjectKey(stroke.vk, true);
    qw::InjectKey(stroke.vk, false);
    if (stroke.modifier) qw::InjectKey(stroke.modifier, false);
  }
  std::vector<Stroke> strokes_;
  size_t next_ = 0;
};

// The tip opens with OK (Yes) focused; Tab and Shift+Tab walk the buttons in
// the order they stand; Return and Space press the focused one; Y and N answer
// a question with Alt or without.
TEST_F(MsgTipTest, TheFocusedButtonAnswersAndLettersAnswerAQuestion) {
  const Stroke tab{VK_TAB}, backTab{VK_TAB, VK_SHIFT}, space{VK_SPACE}, esc{VK_ESCAPE};
  const struct {
    int type;
    std::vector<Stroke> keys;
    INT_PTR result;
    const char* what;
  } cases[] = {
      {0, {space}, IDOK, "space"},
      {1, {}, IDOK, "return at once"},
      {1, {tab}, IDCANCEL, "tab, return"},
      {1, {tab, space}, IDCANCEL, "tab, space"},
      {1, {tab, tab}, IDOK, "tab wraps"},
      {1, {esc}, IDCANCEL, "esc"},
      {3, {tab}, IDNO, "tab, return"},
      {3, {tab, tab}, IDCANCEL, "tab, tab, return"},
      {3, {tab, tab, space}, IDCANCEL, "tab, tab, space"},
      {3, {backTab}, IDCANCEL, "shift+tab, return"},
      {3, {tab, backTab, space}, IDYES, "back to yes"},
      {3, {{'N'}}, IDNO, "n"},
      {3, {{'N', VK_MENU}}, IDNO, "alt+n"},
      {3, {tab, tab, {'Y'}}, IDYES, "y"},
      {3, {tab, {'Y', VK_MENU}}, IDYES, "alt+y"},
      {1, {{'N'}}, IDOK, "n means nothing without a No"},
  };
  for (const auto& c : cases) {
    TypedTip tip(c.type, c.keys);
    tip.SetMessage(L"Delete the downloaded files from the disk as well?", L"");
    EXPECT_EQ(tip.DoModal(), c.result) << "type " << c.type << ", " << c.what;
  }
}

// An untitled tip carries the program's name; a caller's title stands.
TEST_F(MsgTipTest, AnUntitledTipIsTitledWithTheProgramsName) {
  class TitleTip : public CDlgMsgTip {
   public:
    CString title;

   protected:
    BOOL OnInitDialog() override {
      CDlgMsgTip::OnInitDialog();
      GetWindowText(title);
      EndDialog(IDOK);
      return TRUE;
    }
  };
  CWinApp app(L"lumbo");
  for (const CString& given : {CString(L""), CString(L"Upgrade")}) {
    TitleTip tip;
    tip.SetMessage(L"Saved successfully.", given);
    tip.DoModal();
    EXPECT_EQ(tip.title, given.IsEmpty() ? CString(L"lumbo") : given);
  }
}

}  // namespace
