// The FTP task's shared rules: the time range check, the alarm mask text,
// the query and control records and the list's cell texts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ATLComTime.h"
#include "DlgFtpTaskSetUp.h"
#include "FtpTaskRecord1078.h"

namespace {

// Each row gives begin date, begin time, end date and end time. The values carry a full date and
// time, but the check must take only the day from the first of each pair and only the clock time
// from the second.
TEST(FtpTaskRecordTest, TheStartMustLieBeforeTheEnd) {
  const struct {
    COleDateTime beginDate, beginTime, endDate, endTime;
    bool valid;
  } cases[] = {
      // A later start date is refused whatever the times.
      {{2026, 5, 2, 0, 0, 0}, {2026, 5, 2, 0, 0, 0}, {2026, 5, 1, 0, 0, 0}, {2026, 5, 1, 23, 59, 59}, false},
      // An earlier start date is taken whatever the times.
      {{2026, 5, 1, 0, 0, 0}, {2026, 5, 1, 23, 0, 0}, {2026, 5, 2, 0, 0, 0}, {2026, 5, 2, 1, 0, 0}, true},
      {{2025, 12, 31, 0, 0, 0}, {2025, 12, 31, 12, 0, 0}, {2026, 1, 1, 0, 0, 0}, {2026, 1, 1, 0, 0, 0}, true},
      // The same day: the start time must be earlier.
      {{2026, 5, 1, 0, 0, 0}, {2026, 5, 1, 8, 0, 0}, {2026, 5, 1, 0, 0, 0}, {2026, 5, 1, 8, 0, 0}, false},
      {{2026, 5, 1, 0, 0, 0}, {2026, 5, 1, 8, 0, 1}, {2026, 5, 1, 0, 0, 0}, {2026, 5, 1, 8, 0, 0}, false},
      {{2026, 5, 1, 0, 0, 0}, {2026, 5, 1, 7, 59, 59}, {2026, 5, 1, 0, 0, 0}, {2026, 5, 1, 8, 0, 0}, true},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    // The streamed index tells which row failed.
    EXPECT_EQ(c.valid, IsFtpTimeRangeValid(c.beginDate, c.beginTime, c.endDate, c.endTime)) << i;
  }
}

// The text has as many digits as the highest set bit plus one: bit 38 alone gives a 1 and 38
// zeros, 39 characters. An empty mask gives an empty text, and a full one gives 64 ones with no
// digit lost.
TEST(FtpTaskRecordTest, TheMaskShowsAsBinaryFromItsHighestSetBit) {
  const struct {
    uint64_t mask;
    std::wstring text;
  } cases[] = {{0, L""}, {1, L"1"}, {5, L"101"}, {uint64_t{1} << 38, L"1" + std::wstring(38, L'0')},
               {~uint64_t{0}, std::wstring(64, L'1')}};
  for (const auto& c : cases) EXPECT_EQ(c.text, std::wstring(FtpAlarmMaskText(c.mask).GetString())) << c.mask;
}

// The expected sizes follow from the layout: 60 bytes of head, 40 bytes for each device id and one
// closing zero, so 61 without a device and 101 with one. A null id means all devices and is sent
// as a count of 0.
TEST(FtpTaskRecordTest, TheQueryAsksForOneDeviceOrForAll) {
  const COleDateTime day(2026, 5, 1, 0, 0, 0), begin(2026, 5, 1, 8, 9, 10), end(2026, 5, 1, 23, 59, 59);
  const struct {
    const char* idno;
    size_t size;
    int32_t count;
  } cases[] = {{nullptr, 61, 0}, {"T5001", 101, 1}, {"0123456789012345678901234567890123456789AB", 101, 1}};
  for (const auto& c : cases) {
    const std::vector<uint8_t> query = CDlgFtpTaskSetUp::BuildQuery(day, begin, day, end, c.idno);
    // Fatal on a mismatch, because the reads below use fixed offsets into the vector.
    ASSERT_EQ(c.size, query.size());
    int32_t count;
    std::memcpy(&count, &query[56], 4);
    EXPECT_EQ(c.count, count);
    EXPECT_EQ(1, query[0]);
    EXPECT_EQ(100, query[52]);
    EXPECT_EQ(0, query.back());
    SYSTEMTIME from, to;
    // The two times lie unaligned at offsets 2 and 18, so they are copied out, not read through a
    // cast pointer.
    std::memcpy(&from, &query[2], 16);
    std::memcpy(&to, &query[18], 16);
    // 1 May 2026 is a Friday, yet the weekday is expected as 0: the record leaves that field
    // unset.
    EXPECT_EQ((std::vector<int>{2026, 5, 0, 1, 8, 9, 10, 0}),
              (std::vector<int>{from.wYear, from.wMonth, from.wDayOfWeek, from.wDay, from.wHour, from.wMinute,
                                from.wSecond, from.wMilliseconds}));
    EXPECT_EQ(23, to.wHour);
    if (c.idno != nullptr) {
      const std::string stored(reinterpret_cast<const char*>(&query[60]));
      // The 42-character id must come back cut to 39, which leaves room for its terminator in the
      // 40 bytes.
      EXPECT_EQ(std::string(c.idno).substr(0, 39), stored);
    }
  }
}

// Sizes are 8 bytes of head, 4 for each id and one closing zero: three ids make 8 + 12 + 1 = 21.
// The operation lies at offset 1, the count at 4 and the ids from 8.
TEST(FtpTaskRecordTest, AControlRecordCarriesTheOperationAndTheIds) {
  const struct {
    uint8_t operation;
    std::vector<int32_t> ids;
    size_t size;
  } cases[] = {{0, {7, 8, 9}, 21}, {0, {7}, 13}, {3, {42, 43}, 17}};
  for (const auto& c : cases) {
    const std::vector<uint8_t> control = CDlgFtpTaskSetUp::BuildControl(c.operation, c.ids);
    ASSERT_EQ(c.size, control.size());
    EXPECT_EQ(1, control[0]);
    EXPECT_EQ(c.operation, control[1]);
    int32_t count;
    std::memcpy(&count, &control[4], 4);
    EXPECT_EQ(static_cast<int32_t>(c.ids.size()), count);
    std::vector<int32_t> ids(c.ids.size());
    std::memcpy(ids.data(), &control[8], 4 * ids.size());
    EXPECT_EQ(c.ids, ids);
    EXPECT_EQ(0, control.back());
  }
}

// The trailing blanks in the two finished texts are part of what is compared. State 10 stands for
// a value without a text of its own. Network bits add up, 5 being 1 (Wifi) plus 4 (3G/4G), and the
// names keep the order of the bits.
TEST(FtpTaskRecordTest, StatesAndNetworksHaveTheirTexts) {
  const struct {
    uint8_t state;
    const wchar_t* text;
  } states[] = {{0, L"新建"}, {4, L"已暂停"}, {7, L"已取消"}, {8, L"已完成-成功 "}, {9, L"已完成-失败 "}, {10, L"未知"}};
  for (const auto& c : states) EXPECT_STREQ(c.text, CDlgFtpTaskSetUp::StateText(c.state).GetString());
  const struct {
    uint8_t bits;
    const wchar_t* text;
  } networks[] = {{0, L""}, {1, L"Wifi"}, {5, L"Wifi,3G/4G"}, {6, L"Lan,3G/4G"}, {7, L"Wifi,Lan,3G/4G"}};
  for (const auto& c : networks) EXPECT_STREQ(c.text, CDlgFtpTaskSetUp::NetworkText(c.bits).GetString());
}

}  // namespace
