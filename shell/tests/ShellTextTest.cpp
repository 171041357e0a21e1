/*
 * Checks the functions that turn numbers, server reports and device messages into display text.
 * Most expectations are built with LangText from the same text numbers, so they hold whichever
 * language file is loaded. The notice test also needs a vehicle in the fleet and a message handle
 * from the library's test hook; the others pass plain values.
 */
#include <gtest/gtest.h>

#include <cstring>

#include <vector>

#include "CodeText.h"
#include "Language.h"
#include "McMessageText.h"
#include "ServerStatusText.h"
#include "wirox.h"
#include "wirox_testhook.h"
#include "qt/FleetFixture.h"

// The minus sign is not counted as a digit, so -1234 gives "-1,234"; the last row is the largest
// 32-bit int.
TEST(FormatThousands, GroupsDigitsInThrees) {
  const struct {
    int value;
    const wchar_t* text;
  } cases[] = {{0, L"0"}, {999, L"999"}, {1000, L"1,000"}, {1234567, L"1,234,567"}, {-1234, L"-1,234"},
               {2147483647, L"2,147,483,647"}};
  for (const auto& c : cases) EXPECT_STREQ(FormatThousands(c.value).GetString(), c.text) << c.value;
}

// The 51-byte report holds the name in bytes 0 to 39, the two memory figures at 40 and 44, the
// load at 48 and one character at 50. A load of 1234 tenths reads as 123.4%, and "(123.4%)" is
// exactly the last 8 characters of the line.
TEST(ServerStatus, ShowsLoadInTenthsAndGroupedMemory) {
  std::vector<uint8_t> report(51, 0);
  memcpy(report.data(), "svr-one", 7);
  const int32_t memory1 = 4096;
  const int32_t memory2 = 1234567;
  const uint16_t load = 1234;
  memcpy(report.data() + 40, &memory1, 4);
  memcpy(report.data() + 44, &memory2, 4);
  memcpy(report.data() + 48, &load, 2);
  report[50] = 'R';
  const CString line = FormatServerStatus(report);
  EXPECT_NE(line.Find(L"(svr-one)"), -1) << line.GetString();
  EXPECT_NE(line.Find(L"(R)"), -1) << line.GetString();
  EXPECT_NE(line.Find(L"(1,234,567MB)"), -1) << line.GetString();
  EXPECT_NE(line.Find(L"(4,096MB)"), -1) << line.GetString();
  EXPECT_EQ(line.Right(8), CString(L"(123.4%)")) << line.GetString();
}

TEST(ServerStatus, ShortReportsWriteNoLine) {
  EXPECT_TRUE(FormatServerStatus({}).IsEmpty());
  // One byte short of the full 51, so the last field would be missing.
  EXPECT_TRUE(FormatServerStatus(std::vector<uint8_t>(50, 'x')).IsEmpty());
  // A name without its terminating zero stays inside its 40 bytes.
  std::vector<uint8_t> unterminated(51, 'n');
  EXPECT_FALSE(FormatServerStatus(unterminated).IsEmpty());
}

TEST(McDevControlText, ChoosesTheTextByCommandWordAndOutcome) {
  // The low 16 bits carry the command and the bits above them a parameter, so 13 | (1u << 16) is
  // command 13 with parameter 1. The door flag can change the text of the same command: a
  // successful 1 gives text 17003 with it and 16084 without.
  const struct {
    unsigned command;
    bool success;
    bool door;
    CString expected;
  } cases[] = {
      {1, true, false, LangText(16084)},  {1, false, false, LangText(16090)}, {1, true, true, LangText(17003)},
      {2, false, true, LangText(17004)},  {6, true, true, LangText(16089)},   {18, false, false, LangText(16135)},
      {15, true, false, LangText(64109) + L" " + LangText(69514)},
      {13 | (1u << 16), true, false, LangText(64104) + L" " + LangText(69514)},
      {13, false, false, LangText(64105) + L" " + LangText(69515)},
      // Rows other than 13 match the whole word: a parameter leaves them empty.
      {3 | (1u << 16), true, false, CString()},
      {99, true, false, CString()},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(McDevControlText(c.command, c.success, c.door), c.expected) << c.command << " " << c.success;
  }
}

// The passing notices of a failed device command and of a device notice: a
// vehicle must own the device, and the failure's code is told.
TEST(McNoticeTip, FailedCommandsAndDeviceNoticesOfAVehicle) {
  qt::FleetVehicle wanted;
  // The messages below name a device by this number, and the notice finds its vehicle through it.
  wanted.idno = "TIP-DEV-1";
  qt::AddFleetVehicle("Tip-Car", wanted);
  const CString failed = LangText(39629) + L":" + GetErrorCodeText(2);
  // Type 1 gives a notice only when the command failed, whereas type 7 gives one either way and
  // changes its title and state text with the result. The first text is cut after 24 characters:
  // the 26 letters sent end at "x", so "yz" must not appear.
  const struct {
    int type;
    int result;
    const char* idno;
    bool shown;
    CString title;
    std::vector<CString> parts;
    std::vector<CString> absent;
  } cases[] = {
      {1, 2, "TIP-DEV-1", true, LangText(61020),
       {LangText(39782) + L":Tip-Car", LangText(61018) + L"abcdefghijklmnopqrstuvwx\r\n", LangText(61017) + L"second",
        failed},
       {L"yz"}},
      {1, 0, "TIP-DEV-1", false, CString(), {}, {}},
      {7, 0, "TIP-DEV-1", true, LangText(31066),
       {LangText(64004) + L":" + LangText(64006), LangText(64007) + L":5" + LangText(64008)},
       {LangText(39629)}},
      {7, 2, "TIP-DEV-1", true, LangText(39743), {LangText(64004) + L":" + LangText(64005), failed}, {}},
      {7, 2, "NO-SUCH-DEV", false, CString(), {}, {}},
      {4, 2, "TIP-DEV-1", false, CString(), {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.type << " " << c.result << " " << c.idno);
    wiroxhook::MCMessage message;
    message.type = c.type;
    message.result = c.result;
    message.idno = c.idno;
    message.value1 = 5;
    message.text0 = "abcdefghijklmnopqrstuvwxyz";
    message.text1 = "second";
    void* handle = wiroxhook::MakeMCMessage(message);
    CString title;
    CString text;
    ASSERT_EQ(c.shown, MakeMcNoticeTip(handle, &title, &text));
    // The handle is released only after the notice was made from it; title and text are separate
    // strings and are checked afterwards.
    WIROX_MCReleaseMsg(handle);
    if (!c.shown) continue;
    EXPECT_EQ(c.title, title);
    for (const CString& part : c.parts) EXPECT_NE(-1, text.Find(part)) << text.GetString() << " lacks " << part.GetString();
    for (const CString& part : c.absent) EXPECT_EQ(-1, text.Find(part)) << text.GetString();
  }
}
