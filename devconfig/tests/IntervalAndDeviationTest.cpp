// The GPS interval check and the deviation-time window's request and reply
// against the sim.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "DevUserAnswer.h"
#include "DlgDevGpsIntervalSet.h"
#include "DlgDeviaTimeSetup.h"
#include "Language.h"
#include "qt/FleetFixture.h"
#include "qt/Pump.h"
#include "SimServer.h"
#include "TaskDesk.h"
#include "qt/SimLogin.h"
#include "wirox_testhook.h"

namespace {

// Checks what two device-setting windows make of typed text, and what one of them sends. The
// interval check and the building of the deviation bytes are static and are called without a
// window. The last test sends to the sim, looks into the open request and then pumps until the
// answer is told. SetUp clears the recorded hook calls, so that a test starts from an empty
// record.
class IntervalAndDeviationTest : public qt::MainWindowFixture {
 protected:
  IntervalAndDeviationTest() : qt::MainWindowFixture(REAL_CLOCK) {}
  void SetUp() override {
    qt::MainWindowFixture::SetUp();
    const char* programDir = std::getenv("QORVI_PROGRAM_DIR");
    ASSERT_NE(programDir, nullptr);
    CLanguage::GetInstance()->SetLangFile(CString(programDir) + L"/Language/english");
    wiroxhook::ClearCalls();
  }
};

TEST_F(IntervalAndDeviationTest, TheIntervalMustLieBetweenOneSecondAndAnHour) {
  const struct {
    const wchar_t* text;
    int refusal;
  } cases[] = {{L"", 64002}, {L"0", 64003}, {L"1", 0}, {L"3600", 0}, {L"3601", 64003}, {L"99999999999", 64003}};
  // 0 means accepted. An empty text has a code of its own, and a number too big for 32 bits is
  // still told as out of range.
  for (const auto& c : cases) EXPECT_EQ(c.refusal, CDlgDevGpsIntervalSet::CheckInterval(c.text)) << c.text;
}

TEST_F(IntervalAndDeviationTest, TheDeviationTimeGoesAsTypedWithoutATerminator) {
  const struct {
    const wchar_t* text;
    const char* bytes;
  } cases[] = {{L"60", "60"}, {L"05", "05"}, {L"1", "1"}, {L"0", ""},  {L"61", ""},
               {L"", ""},     {L"5x", ""},   {L" 5", ""}, {L"+5", ""}};
  // An empty result is a refusal: digits alone pass, with a value from 1 to 60, and "05" keeps its
  // zero.
  for (const auto& c : cases) EXPECT_EQ(std::string(c.bytes), CDlgDeviaTimeSetup::BuildData(c.text)) << c.text;
}

// Against the sim: the device's answer, taken or refused, is told and
// closes the window; the request is released.
TEST_F(IntervalAndDeviationTest, TheDevicesAnswerIsShownAndClosesTheWindow) {
  qt::SimLogin login("devia-time", 1, 83);
  std::string error;
  ASSERT_TRUE(login.Start(&error)) << error;
  const std::string idno = login.GetFleet().vehicles[0].devices[0].idno;
  login.Sim().SetOnline(idno, true);
  for (int refusal : {0, 3}) {
    SCOPED_TRACE(refusal);
    login.Sim().Tasks().SetRefusal(idno, refusal);
    CDlgDeviaTimeSetup dialog(&main_);
    dialog.SetDevIdno(idno.c_str());
    dialog.SetTimeText(L"15");
    ASSERT_TRUE(dialog.Create(CDlgDeviaTimeSetup::IDD, &main_));
    // Made anew in each round, so the count of one tip below belongs to this answer alone.
    DevUserAnswer tips;
    dialog.OnSend();
    const std::vector<void*> requests = wiroxhook::OpenHandles("MCRequest");
    ASSERT_EQ(1u, requests.size());
    wiroxhook::HandleInfo info;
    ASSERT_TRUE(wiroxhook::GetHandleInfo(requests.back(), &info));
    // The typed bytes follow the first newline of the request's data; the comparison to the end of
    // the string also shows that no terminator was added.
    EXPECT_EQ("15", info.data.substr(info.data.find('\n') + 1));
    ASSERT_TRUE(qt::PumpUntil([&] { return tips.Tips() == 1; }, 10000));
    EXPECT_TRUE(wiroxhook::OpenHandles("MCRequest").empty());
    dialog.DestroyWindow();
  }
}

}  // namespace
