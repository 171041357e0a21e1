/*
 * Checks the menu of items and sub-items kept for a vehicle, and the table that holds its texts.
 * Texts are interned first, and the menus store the numbers that come back, so reading a menu
 * needs the same table that interned its words. Edits go through a shared set object, which lets
 * menus built alike share one array. The tests read the entries back as plain rows and compare
 * them whole, so a wrong order, a leftover or a lost entry fails alike.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MenuSets.h"
#include "MenuTexts.h"
#include "VehicleMenus.h"

namespace {

// The menus as (item, sub-item or -1, text) in the order they are shown.
struct Shown {
  int item, subItem;
  std::wstring text;
  bool operator==(const Shown&) const = default;
};

// Text numbers are resolved here, so the expected rows can spell out words and do not depend on
// the order of interning.
std::vector<Shown> ShownOf(const vuz::VehicleMenus& menus, const vuz::MenuTexts& texts) {
  std::vector<Shown> shown;
  for (const auto& entry : menus.Entries()) {
    shown.push_back({entry.Item(), entry.IsSubItem() ? entry.SubItem() : -1, texts.At(entry.text)});
  }
  return shown;
}

class VehicleMenusTest : public ::testing::Test {
 protected:
  void Item(int item, const wchar_t* text, bool hasSubItems = true) {
    menus_.SetItem(sets_, item, texts_.Intern(text), hasSubItems);
  }
  // Gives back whether the sub-item was accepted; it is refused when its item is not in the menu.
  bool Sub(int item, int subItem, const wchar_t* text) {
    return menus_.SetSubItem(sets_, item, subItem, texts_.Intern(text));
  }
  std::vector<Shown> Menus() const { return ShownOf(menus_, texts_); }

  vuz::MenuTexts texts_;
  vuz::MenuSets sets_;
  vuz::VehicleMenus menus_;
};

TEST_F(VehicleMenusTest, ItemsAndSubItemsKeepTheirOrderWhateverOrderTheyCameIn) {
  Item(255, L"last");
  Item(3, L"snapshot");
  ASSERT_TRUE(Sub(3, 254, L"CH255"));
  ASSERT_TRUE(Sub(3, 0, L"CH1"));
  Item(0, L"video");
  ASSERT_TRUE(Sub(255, 1, L"two"));
  EXPECT_EQ(Menus(), (std::vector<Shown>{
                         {0, -1, L"video"}, {3, -1, L"snapshot"}, {3, 0, L"CH1"}, {3, 254, L"CH255"},
                         {255, -1, L"last"}, {255, 1, L"two"}}));
}

TEST_F(VehicleMenusTest, ANewTextReplacesTheOldAndAnItemKeepsItsSubItems) {
  Item(2, L"monitor");
  ASSERT_TRUE(Sub(2, 1, L"CH2"));
  ASSERT_TRUE(Sub(2, 1, L"CH2b"));
  // Setting the item again with the flag off changes its text and flag, yet sub-item 1 stays in
  // the list.
  Item(2, L"listen", false);
  EXPECT_EQ(Menus(), (std::vector<Shown>{{2, -1, L"listen"}, {2, 1, L"CH2b"}}));
  EXPECT_FALSE(menus_.Entries()[0].hasSubItems);
}

TEST_F(VehicleMenusTest, ASubItemNeedsItsItem) {
  Item(1, L"talk");
  // Items 0 and 2 lie on either side of the only item, 1, so a search that settles for a neighbour
  // would be caught.
  EXPECT_FALSE(Sub(0, 0, L"CH1"));
  EXPECT_FALSE(Sub(2, 0, L"CH1"));
  EXPECT_EQ(Menus(), (std::vector<Shown>{{1, -1, L"talk"}}));
}

// The cases remove the first, a middle and the last item, then 7, which falls between 1 and 255
// and must change nothing.
TEST_F(VehicleMenusTest, RemovingAnItemRemovesItsSubItemsOnly) {
  const struct {
    int removed;
    std::vector<Shown> left;
  } cases[] = {
      {0, {{1, -1, L"b"}, {1, 0, L"b0"}, {255, -1, L"z"}, {255, 254, L"z254"}}},
      {1, {{0, -1, L"a"}, {0, 0, L"a0"}, {255, -1, L"z"}, {255, 254, L"z254"}}},
      {255, {{0, -1, L"a"}, {0, 0, L"a0"}, {1, -1, L"b"}, {1, 0, L"b0"}}},
      {7, {{0, -1, L"a"}, {0, 0, L"a0"}, {1, -1, L"b"}, {1, 0, L"b0"}, {255, -1, L"z"}, {255, 254, L"z254"}}},
  };
  for (const auto& c : cases) {
    // Only the menu starts afresh; the texts and the shared sets carry over from case to case.
    menus_ = {};
    Item(0, L"a");
    Sub(0, 0, L"a0");
    Item(1, L"b");
    Sub(1, 0, L"b0");
    Item(255, L"z");
    Sub(255, 254, L"z254");
    menus_.RemoveItem(sets_, c.removed);
    EXPECT_EQ(Menus(), c.left) << "removed " << c.removed;
  }
}

TEST_F(VehicleMenusTest, VehiclesBuiltAlikeShareOneArrayAndAnEditLeavesTheOthersAlone) {
  const auto build = [this](vuz::VehicleMenus& menus) {
    menus.SetItem(sets_, 0, texts_.Intern(L"video"), true);
    menus.SetSubItem(sets_, 0, 0, texts_.Intern(L"CH1"));
    menus.SetSubItem(sets_, 0, 1, texts_.Intern(L"CH2"));
    menus.SetItem(sets_, 1, texts_.Intern(L"talk"), false);
  };
  build(menus_);
  vuz::VehicleMenus other;
  build(other);
  EXPECT_TRUE(other.SharesWith(menus_));

  other.SetSubItem(sets_, 0, 1, texts_.Intern(L"rear"));
  other.RemoveItem(sets_, 1);
  EXPECT_EQ(Menus(), (std::vector<Shown>{{0, -1, L"video"}, {0, 0, L"CH1"}, {0, 1, L"CH2"}, {1, -1, L"talk"}}));
  EXPECT_EQ(ShownOf(other, texts_), (std::vector<Shown>{{0, -1, L"video"}, {0, 0, L"CH1"}, {0, 1, L"rear"}}));
}

TEST_F(VehicleMenusTest, MenusAllDifferentAreRightAfterTheRememberedEditsAreForgotten) {
  // With a limit of N, the fleet makes N + 1 different edits: one item edit common to all and N
  // sub-item texts, one more than may be remembered.
  std::vector<vuz::VehicleMenus> fleet(vuz::MenuSets::kMaxRememberedEdits);
  for (size_t n = 0; n < fleet.size(); ++n) {
    fleet[n].SetItem(sets_, 2, texts_.Intern(L"monitor"), true);
    fleet[n].SetSubItem(sets_, 2, 0, texts_.Intern(L"cab " + std::to_wstring(n)));
  }
  EXPECT_LE(sets_.RememberedEdits(), vuz::MenuSets::kMaxRememberedEdits);
  for (size_t n = 0; n < fleet.size(); n += 997) {
    EXPECT_EQ(ShownOf(fleet[n], texts_), (std::vector<Shown>{{2, -1, L"monitor"}, {2, 0, L"cab " + std::to_wstring(n)}}));
  }
}

TEST(MenuTexts, KeepsEachTextOnce) {
  vuz::MenuTexts texts;
  const uint32_t video = texts.Intern(L"实时视频");
  EXPECT_EQ(texts.Intern(std::wstring(L"实时视频")), video);
  const uint32_t empty = texts.Intern(L"");
  EXPECT_NE(empty, video);
  for (int n = 0; n < 1000; ++n) texts.Intern(L"CH" + std::to_wstring(n));
  // 1002 is the video text, the empty text and the 1000 channel texts; the repeated video text
  // adds nothing.
  EXPECT_EQ(texts.Count(), 1002u);
  EXPECT_EQ(texts.At(video), L"实时视频") << "texts stay where they are as the table grows";
  EXPECT_EQ(texts.At(texts.Intern(L"CH999")), L"CH999");
}

}  // namespace
