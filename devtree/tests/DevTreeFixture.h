// Fleets for the device tree tests, registered in the process-wide
// registries (which only grow), and a window set-up with a tree control, the
// main-thread task pool and a manual clock. Every test builds its own
// company so that it can look at its own subtree.
#pragma once

#include <afxwin.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DevGroup.h"
#include "VehicleBase.h"
#include "WndTree.h"
#include "qt/TestClock.h"

namespace devtreetest {

int NextId();
CDevGroup* AddGroup(int parentId, const char* name, int id = 0);
// A vehicle with one device of `devType`; its device id equals its id.
CVehicleBase* AddVehicle(int groupId, const char* name, int online = 0, int devType = 1, int channels = 2);
// The texts of the children of `parent`, in order.
std::vector<CString> ChildTexts(CWndTree& tree, HTREEITEM parent);
HTREEITEM FindChild(CWndTree& tree, HTREEITEM parent, const wchar_t* text);
// The item of a company of this test under the root.
HTREEITEM FindCompany(CWndTree& tree, const wchar_t* text);

}  // namespace devtreetest

class DevTreeFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Pumps and lets the main-thread pool run what is queued, as the modal
  // loop's idle moments do.
  void RunTasks();
  // A tree-view control `rows` rows high, subclassed by `tree_`.
  void MakeTree(DWORD style, int rows = 30);

  qt::ManualClock clock_;
  CWnd main_;
  CWinThread thread_;
  CWnd host_;
  CWndTree tree_;
};
