// Device lists of messages: short ones in the header, long ones in the body,
// read back the same either way.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DeviceList.h"
#include "WireFrame.h"
#include "WireHeader.h"

namespace {

using wiroxwire::DeviceList;
using wiroxwire::WireFrame;
using wiroxwire::WireHeader;

// Distinct ids of nine characters: a count of 2 gives "dev100000" and "dev100001".
std::vector<std::string> Devices(int count) {
  std::vector<std::string> devices;
  for (int i = 0; i < count; ++i) devices.push_back("dev" + std::to_string(100000 + i));
  return devices;
}

TEST(DeviceListTest, ListsOfEverySizeCrossAFrameAndComeBackTheSame) {
  // From no device at all to 50000, whose ids alone take 450000 bytes.
  for (int count : {0, 1, 1000, 50000}) {
    SCOPED_TRACE(count);
    const std::vector<std::string> devices = Devices(count);
    WireHeader header("watch");
    std::string body;
    DeviceList::Put(header, "devices", devices, &body);
    const std::string frame = WireFrame::Encode(header.Value(), body);

    rapidjson::Document decoded;
    std::string_view decodedBody;
    std::string error;
    ASSERT_TRUE(WireFrame::Decode(frame, &decoded, &decodedBody, &error)) << error;
    // The header is measured up to the first newline; a frame without one counts as header in
    // full. So even the longest list must leave the header within its limit.
    EXPECT_LE(frame.find('\n') == std::string::npos ? frame.size() : frame.find('\n'), wiroxwire::kMaxHeaderBytes);
    EXPECT_EQ(DeviceList::Take(decoded, "devices", decodedBody), devices);
  }
}

TEST(DeviceListTest, ABodyListSkipsEmptyAndOverLongLines) {
  rapidjson::Document header;
  header.Parse(R"({"type":"watch","listInBody":"devices"})");
  // Four lines: "a", an empty one, one of 65 characters and "b". Only the first and last may come
  // back, in their order.
  const std::string body = "a\n\n" + std::string(65, 'x') + "\nb";
  EXPECT_EQ(DeviceList::Take(header, "devices", body), (std::vector<std::string>{"a", "b"}));
  // The body stands for the member it names only.
  EXPECT_TRUE(DeviceList::Take(header, "other", body).empty());
}

}  // namespace
