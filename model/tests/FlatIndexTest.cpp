#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "FlatIndex.h"

namespace {

struct Item {
  int n;
};

}  // namespace

// Enough keys to grow the array several times; every key stays reachable
// and iteration visits each entry once.
TEST(FlatIndex, KeysSurviveGrowthAndAreVisitedOnce) {
  std::vector<Item> items(5000);
  CFlatIndex<IdKey, Item> byId;
  CFlatIndex<TextKey, Item> byText;
  for (int n = 0; n < 5000; ++n) {
    items[n].n = n;
    ASSERT_TRUE(byId.Insert(n * 16, &items[n]));
    ASSERT_TRUE(byText.Insert("B" + std::to_string(n), &items[n]));
  }
  EXPECT_EQ(5000u, byId.size());
  for (int n = 0; n < 5000; ++n) {
    EXPECT_EQ(&items[n], byId.Find(n * 16));
    EXPECT_EQ(&items[n], byText.Find("B" + std::to_string(n)));
  }
  EXPECT_EQ(nullptr, byId.Find(1));
  EXPECT_EQ(nullptr, byText.Find("B5000"));
  std::set<int> seen;
  for (const auto& [key, item] : byText) {
    EXPECT_EQ("B" + std::to_string(item->n), key);
    EXPECT_TRUE(seen.insert(item->n).second);
  }
  EXPECT_EQ(5000u, seen.size());
}

TEST(FlatIndex, InsertKeepsTheFirstValueAndAssignReplacesIt) {
  Item first{1};
  Item second{2};
  CFlatIndex<TextKey, Item> index;
  EXPECT_TRUE(index.Insert("V1", &first));
  EXPECT_FALSE(index.Insert("V1", &second));
  EXPECT_EQ(&first, index.Find("V1"));
  index.Assign("V1", &second);
  EXPECT_EQ(&second, index.Find("V1"));
  EXPECT_EQ(1u, index.size());
  EXPECT_FALSE(index.Insert("V2", nullptr)) << "a null value is not an entry";
  EXPECT_EQ(nullptr, index.Find("V2"));
}

// A text key compares whole: neither a prefix nor a longer text of a stored
// key finds it; 32 bytes (a full IDNO field) fit, 33 do not.
TEST(FlatIndex, TextKeysMatchOnlyWhole) {
  Item item{0};
  const std::string full(32, 'x');
  struct Case {
    std::string stored;
    std::string probe;
    bool found;
  };
  const Case cases[] = {
      {"B12", "B12", true}, {"B12", "B1", false}, {"B12", "B123", false}, {"", "", true},
      {full, full, true},   {full, full.substr(0, 31), false},
  };
  for (const Case& c : cases) {
    CFlatIndex<TextKey, Item> index;
    EXPECT_TRUE(index.Insert(c.stored, &item)) << c.stored;
    EXPECT_EQ(c.found ? &item : nullptr, index.Find(c.probe)) << c.stored << " / " << c.probe;
  }
  CFlatIndex<TextKey, Item> index;
  EXPECT_FALSE(index.Insert(full + "y", &item));
  EXPECT_EQ(0u, index.size());
  EXPECT_EQ(nullptr, index.Find(full + "y"));
}
