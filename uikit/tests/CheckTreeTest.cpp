#include <gtest/gtest.h>

#include <vector>

#include "MutiTreeCtrl.h"
#include "TreeCheckRules.h"
#include "TreeFixture.h"
#include "VoTreeCtrl.h"

namespace {

constexpr DWORD kCheckTreeStyle = TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_CHECKBOXES;

class CheckTreeTest : public TreeFixture {
 protected:
  // root - parent - {first, second, boxless}; first and second checked as given.
  struct Branch {
    HTREEITEM root, parent, first, second, boxless;
  };
  Branch Fill(CTreeCtrl& tree, bool firstChecked, bool secondChecked) {
    Branch branch{};
    branch.root = tree.InsertItem(L"company");
    branch.parent = tree.InsertItem(L"group", branch.root);
    branch.first = tree.InsertItem(L"vehicle 1", branch.parent);
    branch.boxless = tree.InsertItem(L"no box", branch.parent);
    branch.second = tree.InsertItem(L"vehicle 2", branch.parent);
    for (HTREEITEM item : {branch.root, branch.parent, branch.first, branch.second}) {
      TreeCheckRules::SetCheckIndex(tree, item, 1);
    }
    TreeCheckRules::SetCheckIndex(tree, branch.boxless, 0);
    TreeCheckRules::SetCheckIndex(tree, branch.first, firstChecked ? 2 : 1);
    TreeCheckRules::SetCheckIndex(tree, branch.second, secondChecked ? 2 : 1);
    const bool any = firstChecked || secondChecked;
    TreeCheckRules::SetCheckIndex(tree, branch.parent, any ? 2 : 1);
    TreeCheckRules::SetCheckIndex(tree, branch.root, any ? 2 : 1);
    return branch;
  }
  static int Index(CTreeCtrl& tree, HTREEITEM item) { return TreeCheckRules::GetCheckIndex(tree, item); }
};

TEST_F(CheckTreeTest, AncestorsFollowTheirBoxedChildren) {
  const struct {
    bool first, second;
    int newFirst;
    int parent, root;
  } cases[] = {
      {true, false, 1, 1, 1},   // clearing the only checked child clears its parents
      {true, true, 1, 2, 2},    // one of two checked children cleared: the parent stays checked
      {false, false, 2, 2, 2},  // checking a child of an unchecked parent checks every boxed ancestor
      {false, true, 2, 2, 2},
  };
  for (const auto& c : cases) {
    CMutiTreeCtrl tree;
    ASSERT_TRUE(tree.SubclassWindow(MakeTreeView(kCheckTreeStyle, 200)));
    const Branch branch = Fill(tree, c.first, c.second);
    tree.SetCheckState(branch.first, INDEXTOSTATEIMAGEMASK(c.newFirst), TVIS_STATEIMAGEMASK, TRUE);
    EXPECT_EQ(Index(tree, branch.parent), c.parent) << c.first << c.second << c.newFirst;
    EXPECT_EQ(Index(tree, branch.root), c.root) << c.first << c.second << c.newFirst;
    EXPECT_EQ(Index(tree, branch.boxless), 0) << "a child without a box keeps having none";
    tree.DestroyWindow();
  }
}

TEST_F(CheckTreeTest, CheckingABranchReachesBoxedGrandchildrenThroughABoxlessChild) {
  CMutiTreeCtrl tree;
  ASSERT_TRUE(tree.SubclassWindow(MakeTreeView(kCheckTreeStyle, 200)));
  const Branch branch = Fill(tree, false, false);
  const HTREEITEM grandchild = tree.InsertItem(L"channel", branch.boxless);
  TreeCheckRules::SetCheckIndex(tree, grandchild, 1);
  tree.SetCheckState(branch.parent, 0x2000, TVIS_STATEIMAGEMASK, TRUE);
  EXPECT_EQ(Index(tree, branch.first), 2);
  EXPECT_EQ(Index(tree, branch.second), 2);
  EXPECT_EQ(Index(tree, branch.boxless), 0);
  EXPECT_EQ(Index(tree, grandchild), 2);
  EXPECT_EQ(Index(tree, branch.root), 2);
  tree.DestroyWindow();
}

// Where the control puts an item's check box: scanned along the row.
CPoint StateIconPoint(CTreeCtrl& tree, HTREEITEM item) {
  CRect row;
  tree.GetItemRect(item, &row, FALSE);
  for (int x = row.left; x < row.right; ++x) {
    UINT flags = 0;
    const CPoint point(x, row.CenterPoint().y);
    if (tree.HitTest(point, &flags) == item && (flags & TVHT_ONITEMSTATEICON)) return point;
  }
  return CPoint(-1, -1);
}

class ObserverWnd : public CWnd {
 public:
  std::vector<WPARAM> codes;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_APP + 7) codes.push_back(wParam);
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

TEST_F(CheckTreeTest, ARefusedCheckClickChangesNothingButStillReportsItsBeginAndEnd) {
  ObserverWnd observer;
  ASSERT_TRUE(observer.CreateEx(0, AfxRegisterWndClass(0), L"observer", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
  for (const bool allow : {false, true}) {
    CVoTreeCtrl tree;
    ASSERT_TRUE(tree.SubclassWindow(MakeTreeView(kCheckTreeStyle, 200)));
    const Branch branch = Fill(tree, false, false);
    tree.Expand(branch.root, TVE_EXPAND);
    tree.Expand(branch.parent, TVE_EXPAND);
    tree.SetObserver(observer.m_hWnd, WM_APP + 7);
    tree.SetClickMessage(WM_APP + 8);
    static bool allowed;
    allowed = allow;
    tree.SetCheckCallback([](HTREEITEM, int, int* ok, intptr_t) { *ok = allowed; }, 0);
    const CPoint box = StateIconPoint(tree, branch.first);
    ASSERT_GE(box.x, 0);
    observer.codes.clear();
    parent_.messages.clear();
    tree.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(box.x, box.y));
    const std::vector<WPARAM> expected =
        allow ? std::vector<WPARAM>{CVoTreeCtrl::OBSERVE_CHECK_BEGIN, CVoTreeCtrl::OBSERVE_ITEM_CLICK,
                                    CVoTreeCtrl::OBSERVE_CHECK_END}
              : std::vector<WPARAM>{CVoTreeCtrl::OBSERVE_CHECK_BEGIN, CVoTreeCtrl::OBSERVE_CHECK_END};
    std::vector<WPARAM> seen;
    for (WPARAM code : observer.codes) {
      if (code != CVoTreeCtrl::OBSERVE_VISIBLE_RANGE) seen.push_back(code);
    }
    EXPECT_EQ(seen, expected) << allow;
    EXPECT_EQ(Index(tree, branch.first), allow ? 2 : 1);
    EXPECT_EQ(Index(tree, branch.parent), allow ? 2 : 1);
    const bool clickSent = !parent_.messages.empty() && parent_.messages.front().first == WM_APP + 8;
    EXPECT_EQ(clickSent, allow);
    EXPECT_TRUE(tree.IsWindowEnabled());
    tree.DestroyWindow();
  }
  observer.DestroyWindow();
}

}  // namespace
