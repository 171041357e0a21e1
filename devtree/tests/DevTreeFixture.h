// Fleets for the device tree tests and a window set-up with a tree control.
// Every test builds its own company so that it can look at its own subtree.
#pragma once

#include <afxwin.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "DevGroup.h"
#include "DlgPaneDev.h"
#include "VehicleBase.h"
#include "WndTree.h"
#include "qt/FleetFixture.h"

namespace devtreetest {

inline int NextId() { return qt::NextFleetId(); }
inline CDevGroup* AddGroup(int parentId, const char* name, int id = 0) { return qt::AddFleetGroup(parentId, name, id); }
// A vehicle with one device of `devType`; its device id equals its id.
inline CVehicleBase* AddVehicle(int groupId, const char* name, int online = 0, int devType = 1, int channels = 2) {
  return qt::AddFleetVehicle(name, {groupId, online, devType, channels});
}
// Attaches a second device like the vehicle's main one, with this IDNO.
CDevBase* AddSecondDevice(CVehicleBase* vehicle, const char* idno);
// The texts of the children of `parent`, in order.
std::vector<CString> ChildTexts(CWndTree& tree, HTREEITEM parent);
HTREEITEM FindChild(CWndTree& tree, HTREEITEM parent, const wchar_t* text);
// The item of a company of this test under the root.
HTREEITEM FindCompany(CWndTree& tree, const wchar_t* text);

}  // namespace devtreetest

// The main window set-up with a host window for the tree control.
class DevTreeFixture : public qt::MainWindowFixture {
 protected:
  explicit DevTreeFixture(Clock clock = MANUAL_CLOCK) : qt::MainWindowFixture(clock) {}
  void SetUp() override;
  void TearDown() override;
  // A tree-view control `rows` rows high, subclassed by `tree_`.
  void MakeTree(DWORD style, int rows = 30);

  CWnd host_;
  CWndTree tree_;
};

// A device tree pane of class `Pane` made and shown in the host window.
template <class Pane>
class DevPaneFixture : public DevTreeFixture {
 protected:
  explicit DevPaneFixture(Clock clock = MANUAL_CLOCK) : DevTreeFixture(clock) {}
  void SetUp() override {
    DevTreeFixture::SetUp();
    pane_ = std::make_unique<Pane>(&host_);
    ASSERT_TRUE(pane_->Create(CDlgPaneDev::IDD, &host_));
    pane_->MoveWindow(0, 0, 280, 540);
    pane_->ShowWindow(SW_SHOW);
  }
  void TearDown() override {
    RunTasks();
    pane_->DestroyWindow();
    pane_.reset();
    DevTreeFixture::TearDown();
  }

  std::unique_ptr<Pane> pane_;
};
