#include <gtest/gtest.h>

#include <algorithm>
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

namespace {

// Keys whose home slot is the key modulo 100, so a test lays out probe runs
// and the wrap-around at the array's end on purpose (16 slots).
struct HomeKey {
  using Lookup = int;
  int id = 0;

  static size_t Hash(int key) { return static_cast<size_t>(key % 100); }
  static bool Fits(int) { return true; }
  bool Equals(int key) const { return id == key; }
  void Set(int key) { id = key; }
  int Get() const { return id; }
};

}  // namespace

// Every key left after removals is still found, wherever its probe run began;
// a removed key is gone and can be added again.
TEST(FlatIndex, LookUpAfterRemoval) {
  struct Case {
    const char* layout;
    std::vector<int> keys;
    std::vector<int> removed;
  };
  const Case cases[] = {
      {"one run of one home", {3, 103, 203, 303}, {103}},
      {"run head removed", {3, 103, 203, 303}, {3}},
      {"homes interleaved", {5, 105, 6, 7, 205, 8}, {5, 6}},
      {"run wraps past the end", {15, 115, 215, 0, 100, 1}, {15}},
      {"wrapped tail removed", {14, 15, 114, 0, 1}, {114, 14}},
      {"all removed", {2, 102, 3}, {102, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layout);
    std::vector<Item> items(c.keys.size());
    CFlatIndex<HomeKey, Item> index;
    for (size_t n = 0; n < c.keys.size(); ++n) {
      items[n].n = c.keys[n];
      ASSERT_TRUE(index.Insert(c.keys[n], &items[n]));
    }
    for (int key : c.removed) {
      Item* item = index.Find(key);
      ASSERT_NE(nullptr, item);
      EXPECT_FALSE(index.Erase(key, &items[0] + (item == &items[0] ? 1 : 0))) << "another value under the key";
      EXPECT_TRUE(index.Erase(key, item));
      EXPECT_FALSE(index.Erase(key, item));
    }
    EXPECT_EQ(c.keys.size() - c.removed.size(), index.size());
    for (size_t n = 0; n < c.keys.size(); ++n) {
      const bool removed = std::find(c.removed.begin(), c.removed.end(), c.keys[n]) != c.removed.end();
      EXPECT_EQ(removed ? nullptr : &items[n], index.Find(c.keys[n])) << c.keys[n];
    }
    for (int key : c.removed) {
      Item again{key};
      EXPECT_TRUE(index.Insert(key, &again));
      EXPECT_EQ(&again, index.Find(key));
      EXPECT_TRUE(index.Erase(key, &again));
    }
  }
}

// An index by hash: different keys of one hash stand side by side, each
// found through the check of its value, and one of them removed leaves the
// others.
TEST(FlatIndex, KeysOfOneHashAreToldApartByTheirValues) {
  struct Named {
    std::string name;
  };
  std::vector<Named> items = {{"A"}, {"B"}, {"C"}};
  const size_t hash = 42;
  CFlatIndex<HashOnlyKey, Named> index;
  auto named = [](const std::string& name) { return [name](const Named* item) { return item->name == name; }; };
  for (Named& item : items) EXPECT_TRUE(index.InsertUnless(hash, &item, named(item.name)));
  Named again{"B"};
  EXPECT_FALSE(index.InsertUnless(hash, &again, named("B"))) << "a second B is refused";
  EXPECT_TRUE(index.InsertUnless(hash + 1, &again, named("B"))) << "another hash is another key";
  for (Named& item : items) EXPECT_EQ(&item, index.FindIf(hash, named(item.name)));
  EXPECT_EQ(nullptr, index.FindIf(hash, named("D")));
  EXPECT_TRUE(index.Erase(hash, &items[0]));
  EXPECT_EQ(nullptr, index.FindIf(hash, named("A")));
  EXPECT_EQ(&items[1], index.FindIf(hash, named("B")));
  EXPECT_EQ(&items[2], index.FindIf(hash, named("C")));
  EXPECT_EQ(&again, index.FindIf(hash + 1, named("B")));
  EXPECT_EQ(3u, index.size());
}
