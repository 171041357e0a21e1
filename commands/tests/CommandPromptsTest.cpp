// The control-command password prompt's titles and the business period
// picker's check, headless.
#include <gtest/gtest.h>

#include <afxcmn.h>

#include <cstdlib>

#include "DlgBusinessTime.h"
#include "DlgSendCtrlSet.h"
#include "Language.h"
#include "VehicleBase.h"
#include "qt/FleetFixture.h"
#include "qt/ModalCloser.h"
#include "qw/Input.h"

namespace {

// The titles are compared as English text, so the English language file is loaded before each
// test.
class CommandPromptsTest : public qt::MainWindowFixture {
 protected:
  void SetUp() override {
    qt::MainWindowFixture::SetUp();
    const char* programDir = std::getenv("QORVI_PROGRAM_DIR");
    ASSERT_NE(programDir, nullptr);
    CLanguage::GetInstance()->SetLangFile(CString(programDir) + L"/Language/english");
  }
};

TEST_F(CommandPromptsTest, TheTitleNamesTheCommandAndTheVehicle) {
  CVehicleBase* vehicle = qt::AddFleetVehicle("Van 7", {});
  // Kind and parameter choose the text, and a known vehicle adds "-" and its name. For kind 14 the
  // parameter counts disks from 0, so 1 reads "disk 2". Kind 11 has no text of its own and leaves
  // just "-Van 7". An unknown id such as 987654 adds no name, just like -1.
  const struct {
    int kind;
    int parameter;
    int target;
    const wchar_t* title;
  } cases[] = {
      {14, 1, vehicle->GetId(), L"Format hard disk 2-Van 7"}, {14, 0, -1, L"Format hard disk 1"},
      {11, 0, vehicle->GetId(), L"-Van 7"},                   {1, 0, -1, L"Cut off oil"},
      {13, 1, -1, L"Open device log"},                        {13, 0, -1, L"Close device log"},
      {5, 0, 987654, L"Restart device"},                      {18, 0, -1, L"Clear alarm"},
  };
  for (const auto& c : cases) {
    CDlgSendCtrlSet prompt(&main_);
    prompt.SetCommand(c.kind, c.parameter);
    prompt.SetTargetId(c.target);
    EXPECT_EQ(CString(c.title), prompt.BuildTitle()) << c.kind << " " << c.parameter;
  }
}

// Once shown with a password typed, the prompt gets one key; a key it leaves
// alone ends it with kKeyIgnored when the key comes back up.
class KeyedPrompt : public CDlgSendCtrlSet {
 public:
  // Differs from IDOK and IDCANCEL, so an ignored key cannot pass for either result.
  static constexpr int kKeyIgnored = -7;
  KeyedPrompt(CWnd* parent, UINT key) : CDlgSendCtrlSet(parent), key_(key) {}

 protected:
  BOOL PreTranslateMessage(MSG* msg) override {
    // The first paint shows that the modal loop is running and the controls exist. typed_ keeps
    // later paints from injecting the key again.
    if (msg->message == WM_PAINT && !typed_) {
      typed_ = true;
      SetDlgItemText(IDC_PASSWORD, L"s3cret");
      qw::InjectKey(key_, true);
      qw::InjectKey(key_, false);
    }
    // If the key press has already ended the dialog, ContinueModal() is false and the real result
    // stands; otherwise the key's release would overwrite it with kKeyIgnored.
    if (msg->message == WM_KEYUP && msg->wParam == key_ && ContinueModal()) EndDialog(kKeyIgnored);
    return CDlgSendCtrlSet::PreTranslateMessage(msg);
  }

 private:
  UINT key_;
  bool typed_ = false;
};

TEST_F(CommandPromptsTest, ReturnPressesOkAndEscCancels) {
  // Esc must also drop the password: "s3cret" was typed, yet GetPassword() is empty.
  const struct {
    UINT key;
    INT_PTR result;
    const wchar_t* password;
  } cases[] = {{VK_RETURN, IDOK, L"s3cret"}, {VK_ESCAPE, IDCANCEL, L""}};
  for (const auto& c : cases) {
    KeyedPrompt prompt(&main_, c.key);
    prompt.SetCommand(5, 0);
    EXPECT_EQ(prompt.DoModal(), c.result) << c.key;
    EXPECT_EQ(prompt.GetPassword(), CString(c.password)) << c.key;
  }
}

TEST_F(CommandPromptsTest, ThePeriodMustEndAfterItStarts) {
  // Equal times are refused too: the end must be strictly later than the start.
  const struct {
    WORD startHour;
    WORD endHour;
    bool accepted;
  } cases[] = {{10, 10, false}, {11, 10, false}, {10, 11, true}};
  for (const auto& c : cases) {
    CDlgBusinessTime period(&main_);
    ASSERT_TRUE(period.Create(CDlgBusinessTime::IDD, &main_));
    // The third field of SYSTEMTIME is the day of the week and the fifth is the hour, the only
    // value that differs between start and end.
    SYSTEMTIME start = {2026, 12, 0, 14, c.startHour, 0, 0, 0};
    SYSTEMTIME end = {2026, 12, 0, 14, c.endHour, 0, 0, 0};
    // Date and time of day are separate controls; each gets the full value, and the window has to
    // join the two.
    for (int id : {CDlgBusinessTime::IDC_START_DATE, CDlgBusinessTime::IDC_START_TIME}) {
      static_cast<CDateTimeCtrl*>(period.GetDlgItem(id))->SetTime(&start);
    }
    for (int id : {CDlgBusinessTime::IDC_END_DATE, CDlgBusinessTime::IDC_END_TIME}) {
      static_cast<CDateTimeCtrl*>(period.GetDlgItem(id))->SetTime(&end);
    }
    qt::ModalCloser closer;
    // Only a refused period shows the modal tip that needs closing.
    if (!c.accepted) closer.CloseNext(IDOK);
    period.OnConfirm();
    EXPECT_EQ(c.accepted ? 0 : 1, closer.Closed()) << c.startHour << " " << c.endHour;
    SYSTEMTIME got = {};
    // The end time can be read after a refusal as well as after an accepted period, and its day of
    // the week is 0.
    period.GetEndTime(&got);
    EXPECT_EQ(c.endHour, got.wHour);
    EXPECT_EQ(0, got.wDayOfWeek);
    period.DestroyWindow();
  }
}

}  // namespace
