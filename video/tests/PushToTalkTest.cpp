// The push-to-talk window with the push-to-talk control of the program
// folder: registration and creation, the saved settings, empty fields
// refused one at a time, the login calls in their order and the temporary
// group button.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ConfigSelvoINI.h"
#include "DlgZephTalkBack.h"
#include "Language.h"
#include "LogUtility.h"
#include "qt/FleetFixture.h"
#include "qt/ModalCloser.h"
#include "qt/Pump.h"

namespace {

// Drives a real push-to-talk window through posted clicks and checks it from two sides: the texts
// and states of its own controls, and the call log that the loaded control library exports. SetUp
// fills the shared configuration before it creates the window, since the window takes its fields
// from there. The log only grows during the test, so the test notes its length before a step and
// compares just the part added afterwards.
class PushToTalkTest : public qt::MainWindowFixture {
 protected:
  void SetUp() override {
    qt::MainWindowFixture::SetUp();
    const char* temp = std::getenv("TEST_TMPDIR");
    // The process id in the name keeps test programs running side by side from sharing one
    // language file.
    langFile_ = std::filesystem::path(temp != nullptr ? temp : "/tmp") / ("ptt-lang-" + std::to_string(getpid()) + ".ini");
    // The stream is a temporary, so the file is closed and complete before the next statement
    // hands it to the language.
    std::ofstream(langFile_) << "[STRING]\n69223=Join\n69224=Leave\n10528=Fill in every field\n";
    CLanguage::GetInstance()->SetLangFile(CString(langFile_.c_str()));
    CConfigSelvoINI* config = CConfigSelvoINI::GetInstance();
    // An index counted from zero, not a port number: 3 must reach the control as port 4. The baud
    // rate below is no number on purpose, and the empty password is what the first login attempt
    // trips over.
    config->SetZephTalkBackCom(3);
    config->SetZephTalkBackBaudRate(L"abc");
    config->SetZephTalkBackIp(L"10.1.2.3");
    config->SetZephTalkBackPort(L"12030");
    config->SetZephTalkBackMsid(L"7001");
    config->SetZephTalkBackMSName(L"car 7");
    config->SetZephTalkBackGroupID(L"88");
    config->SetZephTalkBackMSPsw(L"");
    window_.Create(CDlgZephTalkBack::IDD, &main_);
    qt::PumpUntilIdle();
  }

  void TearDown() override {
    window_.DestroyWindow();
    qt::PumpUntilIdle();
    std::filesystem::remove(langFile_);
    qt::MainWindowFixture::TearDown();
  }

  // The calls the control has taken so far.
  static std::wstring ControlCalls() {
    HMODULE library = LoadLibraryW(CString(GetModuleFolder()) + L"plugin/ZephTalkBack/ZephPttX.ocx");
    auto callLog = reinterpret_cast<int (*)(wchar_t*, int)>(
        reinterpret_cast<void*>(GetProcAddress(library, "ZephPttXCallLog")));
    if (callLog == nullptr) return L"";
    // The first call, without a buffer, only asks for the size; the second fills the buffer. The
    // text returned ends at the first null character.
    std::vector<wchar_t> buffer(static_cast<size_t>(callLog(nullptr, 0)));
    callLog(buffer.data(), static_cast<int>(buffer.size()));
    FreeLibrary(library);
    return buffer.data();
  }

  void Click(UINT id) {
    // SendMessage returns after the handler has run, so a test can check the outcome on the next
    // line.
    window_.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                        reinterpret_cast<LPARAM>(window_.GetDlgItem(id)->GetSafeHwnd()));
  }
  CString ItemText(UINT id) {
    CString text;
    window_.GetDlgItemText(id, text);
    return text;
  }

  std::filesystem::path langFile_;
  CDlgZephTalkBack window_;
};

TEST_F(PushToTalkTest, LogsInWithTheFieldsAndJoinsAndLeavesTheGroup) {
  ASSERT_TRUE(window_.HasControl()) << "the control of the program folder is registered and made";
  CWnd* control = window_.GetDlgItem(CDlgZephTalkBack::IDC_PTT_CONTROL);
  ASSERT_NE(control, nullptr);
  CRect place;
  control->GetWindowRect(&place);
  window_.ScreenToClient(&place);
  EXPECT_EQ(place, CRect(1, 27, 600, 100));
  EXPECT_TRUE(window_.GetDlgItem(IDOK)->IsWindowEnabled());
  EXPECT_FALSE(window_.GetDlgItem(CDlgZephTalkBack::IDC_PTT_GROUP)->IsWindowEnabled());
  auto* ports = static_cast<CComboBox*>(window_.GetDlgItem(CDlgZephTalkBack::IDC_PTT_COM));
  EXPECT_EQ(ports->SendMessage(CB_GETCOUNT), 32);
  EXPECT_EQ(ports->SendMessage(CB_GETCURSEL), 3) << "the saved index";
  EXPECT_EQ(std::wstring(ItemText(CDlgZephTalkBack::IDC_PTT_IP)), L"10.1.2.3");

  const std::wstring before = ControlCalls();
  {
    // The closer has to stand ready before the click, because the message box opens inside it and
    // would otherwise block the test.
    qt::ModalCloser closer;
    closer.CloseNext(IDOK);
    Click(IDOK);
    EXPECT_EQ(closer.Closed(), 1) << "the empty password is told";
  }
  EXPECT_EQ(ControlCalls(), before) << "nothing reaches the control";
  EXPECT_EQ(::GetFocus(), window_.GetDlgItem(CDlgZephTalkBack::IDC_PTT_PASSWORD)->GetSafeHwnd());

  window_.SetDlgItemText(CDlgZephTalkBack::IDC_PTT_PASSWORD, L"secret");
  Click(IDOK);
  // Only what this login added; the calls made while the window was created are cut off.
  const std::wstring calls = ControlCalls().substr(before.size());
  // The password is not part of the logged line, which ends with the group 88.
  EXPECT_EQ(calls, L"13 4 0\n14 10.1.2.3 12030 7001 car 7 88\n15\n16\n") << "port 4, and a baud rate of abc is 0";
  EXPECT_TRUE(window_.GetDlgItem(CDlgZephTalkBack::IDC_PTT_GROUP)->IsWindowEnabled());
  EXPECT_EQ(std::wstring(CConfigSelvoINI::GetInstance()->GetZephTalkBackGroupID()), L"88");
  // The configuration still holds the index 3, although the control was given port 4.
  EXPECT_EQ(CConfigSelvoINI::GetInstance()->GetZephTalkBackCom(), 3);

  EXPECT_EQ(std::wstring(ItemText(CDlgZephTalkBack::IDC_PTT_GROUP)), L"Join");
  Click(CDlgZephTalkBack::IDC_PTT_GROUP);
  EXPECT_TRUE(window_.IsGroupJoined());
  EXPECT_EQ(std::wstring(ItemText(CDlgZephTalkBack::IDC_PTT_GROUP)), L"Leave");
  Click(CDlgZephTalkBack::IDC_PTT_GROUP);
  EXPECT_FALSE(window_.IsGroupJoined());
  EXPECT_EQ(std::wstring(ItemText(CDlgZephTalkBack::IDC_PTT_GROUP)), L"Join");
  EXPECT_EQ(ControlCalls().substr(before.size() + calls.size()), L"18  7001\n19 7001\n");

  // Shown first, or the check for a hidden window would hold without the cancel having done
  // anything.
  window_.ShowWindow(SW_SHOW);
  window_.SendMessage(WM_COMMAND, IDCANCEL, 0);
  EXPECT_FALSE(window_.IsWindowVisible()) << "closing only hides the window";
  EXPECT_TRUE(::IsWindow(window_.GetSafeHwnd()));
}

}  // namespace
