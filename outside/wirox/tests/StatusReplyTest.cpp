// The device status reply read element by element, and a large one read in
// parts: which replies give records, which fail, and records equal to those
// filled from the whole reply parsed as one document.
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <cstring>
#include <string>
#include <vector>

#include "RecordFiller.h"
#include "StatusReply.h"
#include "WireFrame.h"

namespace {

using wirox::StatusReply;
using wiroxwire::WireFrame;

// The smallest element these tests use to get a record: a device number and a state. Extra members
// go in before the closing brace, so the text passed in must bring its own leading comma.
std::string Element(const std::string& idno, const std::string& more = "") {
  return R"({"devIDNO":")" + idno + R"(","state":{"speed":1})" + more + "}";
}

// Relies on the device number standing at the very start of a record and ending with a zero byte.
std::vector<std::string> IdnosOf(const std::vector<StatusReply::Record>& records) {
  std::vector<std::string> idnos;
  for (const StatusReply::Record& record : records) idnos.emplace_back(record.data());
  return idnos;
}

// Two outcomes must stay apart: no value for a reply that is malformed or reports failure, and an
// empty list for a well-formed one without usable elements. Only the first "result" and the first
// "data" at the top level count. A result that is missing, a text or too large for 32 bits does
// not fail the reply, and an error after the array still discards the records already read.
TEST(StatusReplyTest, RecordsComeOnlyFromAWholeReplyWhoseResultIsZero) {
  const std::string a = Element("A"), b = Element("B");
  // Longer than the memory an element is first built in.
  const std::string big = Element("BIG", R"(,"pad":")" + std::string(40000, 'x') + "\"");
  // The device numbers are compared only where the read succeeds, so failing cases leave them
  // empty.
  struct Case {
    const char* name;
    std::string body;
    bool read;
    std::vector<std::string> idnos;
  } cases[] = {
      {"result first", R"({"result":0,"data":[)" + a + "," + b + "]}", true, {"A", "B"}},
      {"result after data", R"({"data":[)" + a + R"(],"result":0})", true, {"A"}},
      {"failed result after data", R"({"data":[)" + a + R"(],"result":5})", false, {}},
      {"no result", R"({"data":[)" + a + "]}", true, {"A"}},
      {"the first of two results", R"({"result":0,"data":[)" + a + R"(],"result":3})", true, {"A"}},
      {"a failed first of two results", R"({"result":-1,"data":[)" + a + R"(],"result":0})", false, {}},
      {"a result that is no 32-bit integer", R"({"result":4294967296,"data":[)" + a + "]}", true, {"A"}},
      {"a result that is a text", R"({"result":"7","data":[)" + a + "]}", true, {"A"}},
      {"a result inside an element", R"({"data":[)" + Element("A", R"(,"result":7)") + "]}", true, {"A"}},
      {"cut off", R"({"result":0,"data":[)" + a, false, {}},
      {"text after the reply", R"({"data":[)" + a + "]} x", false, {}},
      {"empty", "", false, {}},
      {"elements that are no objects", R"({"data":[1,"x",null,[)" + a + "]," + b + "]}", true, {"B"}},
      {"an element without state", R"({"data":[{"devIDNO":"A"},)" + b + "]}", true, {"B"}},
      {"the first of two data", R"({"data":[)" + a + R"(],"data":[)" + b + "]}", true, {"A"}},
      {"a first data that is no array", R"({"data":{"x":[)" + a + R"(]},"data":[)" + b + "]}", true, {}},
      {"data deeper down", R"({"x":{"data":[)" + a + "]}}", true, {}},
      {"a reply that is no object", "[" + a + "]", true, {}},
      {"a large element", R"({"data":[)" + big + "," + a + "]}", true, {"BIG", "A"}},
      {"an empty data", R"({"result":0,"data":[]})", true, {}},
      {"space everywhere", "\xEF\xBB\xBF \r\n{ \"data\" :\t[ " + a + " ,\n" + b + " ] , \"result\" : 0 }\n", true,
       {"A", "B"}},
      {"brackets, quotes and commas in texts",
       R"({"note":"[{\"data\":[","data":[)" + Element("A", R"(,"x":"],}\\\"{[,")") + "," + b + "]}", true, {"A", "B"}},
      {"members before data", R"({"a":{"data":[1]},"b":[)" + a + R"(],"c":"d","data":[)" + b + "]}", true, {"B"}},
      {"a data key written with an escape", R"({"d\u0061ta":[)" + a + R"(],"data":[)" + b + "]}", true, {"A"}},
      {"an empty element", R"({"data":[)" + a + ",," + b + "]}", false, {}},
      {"a comma after the last element", R"({"data":[)" + a + ",]}", false, {}},
      {"two elements without a comma", R"({"data":[)" + a + " " + b + "]}", false, {}},
      {"an element not closed as opened", R"({"data":[{"devIDNO":"A","state":{"speed":1]],)" + b + "]}", false, {}},
      {"a text not ended", R"({"data":[)" + a + R"(,{"devIDNO":"B]})", false, {}},
      {"a reply not closed after data", R"({"data":[)" + a + "]", false, {}},
      {"a broken member after data", R"({"data":[)" + a + R"(],"result":})", false, {}},
  };
  // Read whole, and with the elements found first and read in parts of one or
  // two elements on three threads.
  const StatusReply::Parting inParts[] = {StatusReply::Parting{}, {0, 1, 3}, {0, 2, 3}};
  // Every case runs under each parting, so finding the element borders first must accept and
  // refuse exactly the same replies as the plain read.
  for (const Case& c : cases) {
    for (const StatusReply::Parting& parting : inParts) {
      // A threshold of zero bytes makes even the shortest body go through the reading in parts,
      // which is how the label tells the two ways apart.
      SCOPED_TRACE(std::string(c.name) + (parting.fromBytes == 0 ? " in parts" : " whole"));
      auto records = StatusReply::Read(c.body, parting);
      // A mismatch here ends the whole test, so the cases after it are not run.
      ASSERT_EQ(records.has_value(), c.read);
      if (records) {
        EXPECT_EQ(IdnosOf(*records), c.idnos);
      }
    }
  }
}

// Records found by several threads must come out in the order of their elements. With 100 elements
// to a part, the 5000 make 50 parts for four threads. As 100 is no multiple of seven, the elements
// without a record fall at different places from one part to the next, so parts yield differing
// numbers of records.
TEST(StatusReplyTest, ALargeReplyReadInPartsGivesTheRecordsOfItsWholeRead) {
  std::string body = R"({"result":0,"data":[)";
  for (int i = 0; i < 5000; ++i) {
    if (i > 0) body += ',';
    // Every seventh element gives no record.
    body += i % 7 == 3 ? R"({"devIDNO":"N)" + std::to_string(i) + R"("})"
                       : Element(std::to_string(10000 + i), R"(,"online":)" + std::to_string(i % 2));
  }
  body += "]}";
  const auto whole = StatusReply::Read(body);
  const auto inParts = StatusReply::Read(body, {0, 100, 4});
  ASSERT_TRUE(whole && inParts);
  // The skipped indexes run 3, 10, 17 and so on up to 4994, which makes 714 and leaves 4286
  // records. Without this check, two reads that were wrong in the same way would still compare
  // equal.
  EXPECT_EQ(whole->size(), 5000u - 714u);
  EXPECT_EQ(*inParts, *whole);
}

// Takes the filler's result on a fully parsed document as the reference. The elements hold what a
// reader working piece by piece could treat differently: repeated keys, numbers sent as texts,
// values of the wrong type or too large, nested values in a sensor's place, and a device number
// that comes last, is too long, is a number or is absent.
TEST(StatusReplyTest, RecordsEqualThoseFilledFromTheWholeReply) {
  const std::string body = R"({"result":0,"data":[)"
                           R"({"state":{"loc":{"lat":"22.5","lng":"113.9"},"speed":"61.5","angle":90,)"
                           R"("dateTime":"2024-05-06 07:08:09","mileage":12.5},"online":1,"devIDNO":"10001"},)"
                           R"({"devIDNO":"10002","devIDNO":"x","online":"1","state":{"angle":4294967296,"angle":5,)"
                           R"("altitude":-7,"parkingTime":1e3,"obdRpm":true,"qorviStatus":{"status0":1,"status3":-4},)"
                           R"("qorviTempSensors":{"sensor1":-20,"sensor2":[1,{"a":2}]}},"stateEx":{"GpsHDOP":"1.25",)"
                           R"("nGPSSatelliteCount":9}},)"
                           R"({"devIDNO":"a device number longer than its field of thirty-one bytes","stateEx":{}},)"
                           R"({"devIDNO":7,"state":null,"online":18446744073709551615},)"
                           R"({"state":{"networkType":3,"mapType":-1,"dataContent":1023}}]})";
  rapidjson::Document whole;
  whole.Parse(body.c_str());
  ASSERT_FALSE(whole.HasParseError());
  std::vector<StatusReply::Record> expected;
  for (const auto& entry : whole["data"].GetArray()) {
    StatusReply::Record record;
    // Elements the filler turns down are left out, just as the reader is expected to leave them
    // out.
    if (wirox::RecordFiller::VehicleState(WireFrame::String(entry, "devIDNO"), entry, record.data())) {
      expected.push_back(record);
    }
  }
  // All five elements must give a record, even the one with a null state and the one without a
  // device number. This also keeps the comparison below from passing on an empty list.
  ASSERT_EQ(expected.size(), 5u);

  auto records = StatusReply::Read(body);
  ASSERT_TRUE(records);
  ASSERT_EQ(records->size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    // Compares the full record size, so bytes that no member of the element supplied must agree
    // too. The result says nothing about where a difference lies, hence the index in the trace.
    EXPECT_EQ(std::memcmp((*records)[i].data(), expected[i].data(), wirox::kVehicleStateSize), 0);
  }
}

}  // namespace
