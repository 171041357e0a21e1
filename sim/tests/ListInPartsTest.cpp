#include <gtest/gtest.h>

#include <string>

#include "ListInParts.h"

namespace qorvisim {
namespace {

// Item i is {"i":i}; items in [skipBegin, skipEnd) write nothing, as a
// vehicle whose devices the asking user does not see.
struct Items {
  size_t skipBegin = 0;
  size_t skipEnd = 0;

  void Write(ListWriter& w, size_t i) const {
    if (i >= skipBegin && i < skipEnd) return;
    w.StartObject();
    w.Key("i");
    w.Uint64(i);
    w.EndObject();
  }
};

std::string WrittenAtOnce(size_t count, const Items& items) {
  rapidjson::StringBuffer buffer;
  ListWriter w(buffer);
  w.StartArray();
  for (size_t i = 0; i < count; ++i) items.Write(w, i);
  w.EndArray();
  return std::string(buffer.GetString(), buffer.GetSize());
}

std::string Sent(const ListText& list) {
  std::string text;
  for (const std::string_view piece : list.Pieces()) text += piece;
  return text;
}

TEST(ListInPartsTest, PiecesSentMakeTheListWrittenAtOnce) {
  constexpr size_t kPart = kListItemsAPart;
  struct Case {
    const char* what;
    size_t count;
    unsigned maxParts;
    Items items;
  };
  const Case cases[] = {
      {"empty", 0, 4, {}},
      {"one item", 1, 4, {}},
      {"just short of two parts", 2 * kPart - 1, 4, {}},
      {"parts of unequal size", 3 * kPart + 7, 4, {}},
      {"more parts than allowed", 9 * kPart, 2, {}},
      {"no parts allowed is one part", 2 * kPart, 0, {}},
      {"an empty first part", 3 * kPart, 3, {0, kPart}},
      {"an empty middle part", 3 * kPart, 3, {kPart, 2 * kPart}},
      {"an empty last part", 3 * kPart, 3, {2 * kPart, 3 * kPart}},
      {"every item empty", 3 * kPart, 3, {0, 3 * kPart}},
  };
  for (const Case& c : cases) {
    const ListItemsWriter writeItems = [&](ListWriter& w, size_t begin, size_t end) {
      for (size_t i = begin; i < end; ++i) c.items.Write(w, i);
    };
    EXPECT_EQ(Sent(ListInParts(c.count, c.maxParts, writeItems)), WrittenAtOnce(c.count, c.items)) << c.what;
    const std::string reply = Sent(ListInParts(c.count, c.maxParts, writeItems, R"({"data":)", "}"));
    EXPECT_EQ(reply, R"({"data":)" + WrittenAtOnce(c.count, c.items) + "}") << c.what << ", in its reply";
  }
}

}  // namespace
}  // namespace qorvisim
