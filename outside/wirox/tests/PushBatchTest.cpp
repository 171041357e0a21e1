// Batches of pushes as the server writes them and the library reads them back.
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include "PushBatch.h"
#include "WireFrame.h"

namespace {

using wiroxwire::PushBatch;
using wiroxwire::PushRecord;

// The records are views into the header and the message: both live as long
// as the records are read.
struct Decoded {
  // This must outlive every use of the records, and decoding another message into it would replace
  // what the records of the first one point at.
  rapidjson::Document header;
  std::vector<PushRecord> records;
};

// Works in two steps: the frame splits the message into a JSON header and a body, then the batch
// cuts the body up by the header's record list. If the frame step fails, the records are left
// untouched. The message must not be a temporary, because the records still point into it after
// the return.
bool DecodeMessage(const std::string& message, Decoded* decoded, std::string* error) {
  std::string_view body;
  if (!wiroxwire::WireFrame::Decode(message, &decoded->header, &body, error)) return false;
  return PushBatch::Decode(decoded->header, body, &decoded->records, error);
}

// The samples pick out what a round trip could lose: bytes outside ASCII, a quote that needs
// escaping inside the JSON header, an empty text, and two pushes with the same type and IDNO that
// must stay separate.
TEST(PushBatchTest, RecordsComeBackInOrderAsWritten) {
  struct Push {
    std::string push, idno, text;
  } pushes[] = {
      {"gps", "10001", R"({"type":"gps","idno":"10001","data":{"state":{"speed":1}}})"},
      {"alarm", "粤B12345", "{\"type\":\"alarm\",\"idno\":\"粤B12345\",\"data\":{\"desc\":\"a\\nb\"}}"},
      {"tbox", "quote\"idno", ""},
      {"gps", "10001", R"({"type":"gps"})"},
  };
  PushBatch batch;
  for (const Push& push : pushes) batch.Add(push.push, push.idno, push.text);
  EXPECT_EQ(batch.Count(), 4u);
  const std::string message = batch.Take();
  EXPECT_TRUE(batch.Empty());

  Decoded decoded;
  std::string error;
  ASSERT_TRUE(DecodeMessage(message, &decoded, &error)) << error;
  const std::vector<PushRecord>& records = decoded.records;
  // Ends the test on a wrong count, since the loop below uses the same index for the four pushes.
  ASSERT_EQ(records.size(), 4u);
  for (size_t i = 0; i < records.size(); ++i) {
    EXPECT_EQ(records[i].push, pushes[i].push);
    EXPECT_EQ(records[i].idno, pushes[i].idno);
    EXPECT_EQ(records[i].text, pushes[i].text);
  }

  // The batch starts afresh after it was taken.
  batch.Add("gps", "2", "{}");
  const std::string second = batch.Take();
  Decoded again;
  ASSERT_TRUE(DecodeMessage(second, &again, &error)) << error;
  ASSERT_EQ(again.records.size(), 1u);
  EXPECT_EQ(again.records[0].idno, "2");
}

TEST(PushBatchTest, ABatchIsFullAtItsRecordOrByteLimit) {
  PushBatch byCount;
  // Adds one record fewer than the limit, so with a limit of 3 it would add two. The next Add then
  // reaches the limit exactly.
  for (size_t i = 0; i + 1 < PushBatch::kMaxRecords; ++i) byCount.Add("gps", "1", "{}");
  EXPECT_FALSE(byCount.Full());
  byCount.Add("gps", "1", "{}");
  EXPECT_TRUE(byCount.Full());

  PushBatch byBytes;
  // Only the text counts towards the byte limit: if "gps" and "1" were counted too, this batch
  // would already be full.
  byBytes.Add("gps", "1", std::string(PushBatch::kMaxBodyBytes - 1, 'x'));
  EXPECT_FALSE(byBytes.Full());
  byBytes.Add("gps", "1", "x");
  EXPECT_TRUE(byBytes.Full());
}

// One bad entry costs the good ones as well. The sizes must add up to exactly the body's length: 2
// + 3 claims five bytes where the body has four, and a lone 2 leaves two of four bytes unclaimed.
// Both are refused.
TEST(PushBatchTest, AMalformedBatchIsRefusedWhole) {
  const std::string longIdno(PushBatch::kMaxIdnoBytes + 1, '1');
  struct Case {
    const char* name;
    std::string message;
  } cases[] = {
      {"no record list", "{\"type\":\"push\"}\n{}"},
      {"list not an array", "{\"type\":\"push\",\"records\":{}}\n{}"},
      {"entry not an array", "{\"type\":\"push\",\"records\":[[\"gps\",\"1\",2],\"gps\"]}\n{}"},
      {"entry of two members", "{\"type\":\"push\",\"records\":[[\"gps\",\"1\"]]}\n{}"},
      {"size not a number", "{\"type\":\"push\",\"records\":[[\"gps\",\"1\",\"2\"]]}\n{}"},
      {"negative size", "{\"type\":\"push\",\"records\":[[\"gps\",\"1\",-2]]}\n{}"},
      {"push type not a text", "{\"type\":\"push\",\"records\":[[1,\"1\",2]]}\n{}"},
      {"over-long IDNO", "{\"type\":\"push\",\"records\":[[\"gps\",\"" + longIdno + "\",2]]}\n{}"},
      {"sizes beyond the body", "{\"type\":\"push\",\"records\":[[\"gps\",\"1\",2],[\"gps\",\"2\",3]]}\n{}{}"},
      {"huge size", "{\"type\":\"push\",\"records\":[[\"gps\",\"1\",18446744073709551615]]}\n{}"},
      {"bytes after the records", "{\"type\":\"push\",\"records\":[[\"gps\",\"1\",2]]}\n{}{}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Decoded decoded;
    // Starts with a dummy record, so the emptiness check below proves that the batch decoder
    // cleared the list. It also shows that the refusal came from that step, as a frame failure
    // would have left the dummy in place.
    decoded.records.resize(1);
    std::string error;
    EXPECT_FALSE(DecodeMessage(c.message, &decoded, &error));
    EXPECT_TRUE(decoded.records.empty());
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
