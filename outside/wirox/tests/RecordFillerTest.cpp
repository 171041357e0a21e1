// State records filled from push texts: the packed time and the status and
// sensor words at their offsets.
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <cstring>
#include <string>
#include <vector>

#include "RecordFiller.h"

namespace {

// Builds the expected word from the lowest bit up: six bits of years since 2000, four of month,
// five of day, five of hour, six of minute and six of second. For 2024-05-06 07:08:09 that is 24 +
// 320 + 6144 + 229376 + 8388608 + 603979776 = 612604248. The year must lie within 2000 to 2063, or
// it spills into the month's bits.
uint32_t Packed(unsigned year, unsigned month, unsigned day, unsigned hour, unsigned minute, unsigned second) {
  return (year - 2000) | month << 6 | day << 10 | hour << 15 | minute << 20 | second << 26;
}

// Copies the bytes out because a char buffer promises no alignment for T, so reading through a
// cast pointer would be undefined. The caller keeps offset plus sizeof(T) within the record.
template <class T>
T At(const char* record, size_t offset) {
  T value;
  std::memcpy(&value, record + offset, sizeof(T));
  return value;
}

// Pastes the state in as raw JSON under the "state" key, so callers pass a complete object. The
// record needs room for kVehicleStateSize bytes.
void FillState(const std::string& state, char* record) {
  rapidjson::Document data;
  data.Parse(("{\"state\":" + state + "}").c_str());
  ASSERT_FALSE(data.HasParseError()) << state;
  ASSERT_TRUE(wirox::RecordFiller::VehicleState("10001", data, record));
}

// A fraction of a second is dropped, and a leading space or one-digit parts are accepted. Other
// separators, a missing part or a year that six bits cannot hold give 0. No real time packs to 0,
// as even 2000-01-01 00:00:00 gives 64 + 1024 = 1088.
TEST(RecordFillerTest, TheStateTimeIsPackedFromItsText) {
  struct Case {
    const char* text;
    uint32_t packed;
  } cases[] = {
      {"2024-05-06 07:08:09", Packed(2024, 5, 6, 7, 8, 9)},
      {"2024-05-06 07:08:09.125", Packed(2024, 5, 6, 7, 8, 9)},
      {" 2024-5-6 7:8:9", Packed(2024, 5, 6, 7, 8, 9)},
      {"2063-12-31 23:59:59", Packed(2063, 12, 31, 23, 59, 59)},
      {"2000-01-01 00:00:00", Packed(2000, 1, 1, 0, 0, 0)},
      {"1999-12-31 23:59:59", 0},
      {"2064-01-01 00:00:00", 0},
      {"2024-05-06T07:08:09", 0},
      {"2024-05-06 07:08", 0},
      {"2024/05/06 07:08:09", 0},
      {"", 0},
  };
  // Shared by all cases, so an expected 0 also proves that the value of the case before was
  // overwritten.
  char record[wirox::kVehicleStateSize];
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    FillState(std::string("{\"dateTime\":\"") + c.text + "\"}", record);
    EXPECT_EQ(At<uint32_t>(record, 32), c.packed);
  }
}

TEST(RecordFillerTest, StatusAndSensorWordsLandAtTheirOffsets) {
  char record[wirox::kVehicleStateSize];
  FillState(R"({"qorviStatus":{"status0":1,"status1":2,"status2":3,"status3":-4},)"
            R"("qorviTempSensors":{"sensor0":10,"sensor1":-20,"sensor3":40}})",
            record);
  EXPECT_EQ(At<int32_t>(record, 48), 1);
  EXPECT_EQ(At<int32_t>(record, 52), 2);
  EXPECT_EQ(At<int32_t>(record, 56), 3);
  EXPECT_EQ(At<int32_t>(record, 60), -4);
  EXPECT_EQ(At<int16_t>(record, 64), 10);
  EXPECT_EQ(At<int16_t>(record, 66), -20);
  // The input has no sensor2, and the buffer was never initialised, so this zero must be written
  // by the filler.
  EXPECT_EQ(At<int16_t>(record, 68), 0);
  EXPECT_EQ(At<int16_t>(record, 70), 40);
}

// The name has room for 31 bytes and its terminator. Ten of the eleven three-byte characters take
// 30 bytes, and the one byte left cannot hold another, so it stays unused. The 32-byte English
// name loses just its last letter.
TEST(RecordFillerTest, ALongNameIsCutBetweenCharacters) {
  struct Case {
    const char* name;
    const char* stored;
  } cases[] = {
      {"成都市顺达物流有限公司", "成都市顺达物流有限公"},  // 33 bytes: the last character does not fit
      {"Harbour Fleet Monitoring Centre!", "Harbour Fleet Monitoring Centre"},
      {"杭州冷链", "杭州冷链"},
  };
  char record[wirox::kGroupInfoSize];
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rapidjson::Document group;
    group.Parse((std::string(R"({"id":1,"parent_id":0,"name":")") + c.name + R"("})").c_str());
    ASSERT_TRUE(wirox::RecordFiller::GroupInfo(group, record));
    EXPECT_STREQ(record + 4, c.stored);
  }
}

// Kilometres become whole metres in 32 unsigned bits, whose largest value is 4294967295. So
// 4294967.294 km still fits, while 4294967.3 km would be 4294967300 and is stored as 0, as is a
// negative mileage.
TEST(RecordFillerTest, AMileageTheRecordCannotHoldIsUnknown) {
  struct Case {
    const char* km;
    uint32_t metres;
  } cases[] = {
      {"1234.5", 1234500}, {"0", 0}, {"-3", 0}, {"4294967.294", 4294967294u}, {"4294967.3", 0}, {"9e9", 0},
  };
  char record[wirox::kVehicleStateSize];
  for (const Case& c : cases) {
    SCOPED_TRACE(c.km);
    FillState(std::string("{\"mileage\":") + c.km + "}", record);
    EXPECT_EQ(At<uint32_t>(record, 40), c.metres);
  }
}


// A company name longer than its 15 bytes goes on at offset 829, so that the
// vehicle's company text is whole up to 42 bytes (cut before a character that
// does not fit).
TEST(RecordFillerTest, ACompanyNameGoesOnInItsContinuation) {
  struct Case {
    const char* sent;
    const char* kept;
  } cases[] = {
      {"Short Co", "Short Co"},
      {"Northstar Freight Lines", "Northstar Freight Lines"},
      {"Ab杭州市华强", "Ab杭州市华强"},  // the 15th byte falls inside a character
      {"Northstar Freight Lines of the Pearl River Delta", "Northstar Freight Lines of the Pearl River"},
      {"成都市顺达物流有限公司成都市", "成都市顺达物流有限公司成都市"},  // 42 bytes
      {"成都市顺达物流有限公司成都市区", "成都市顺达物流有限公司成都市"},
  };
  // Reused across the cases: the 23-byte name puts 8 bytes in the continuation and the 17-byte one
  // after it only 2, so leftovers would show up in the joined text.
  std::vector<char> record(wirox::kVehicleInfoSize);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sent);
    rapidjson::Document vehicle;
    vehicle.Parse((std::string(R"({"id":1,"idno":"a","name":"b","mdvr":{},"vehicle_company":")") + c.sent + R"("})").c_str());
    ASSERT_TRUE(wirox::RecordFiller::VehicleInfo(vehicle, record.data()));
    const char* head = record.data() + 748;
    const char* continuation = record.data() + 829;
    // The length is bounded because a full head has no terminator. It may even end inside a
    // character, whose remaining bytes open the continuation.
    std::string joined(head, strnlen(head, 15));
    if (joined.size() == 15) joined += std::string(continuation, strnlen(continuation, 27));
    EXPECT_EQ(c.kept, joined);
  }
}

}  // namespace
