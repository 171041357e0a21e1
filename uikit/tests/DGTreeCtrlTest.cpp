// The drag tree asks its parent for the dragged data, drags a copy of it and
// frees the parent's block; a right click selects the item under the cursor
// before the parent hears of it.
#include <gtest/gtest.h>

#include <afxole.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "DGTreeCtrl.h"
#include "UiKitFixture.h"
#include "qt/Pump.h"
#include "qw/Input.h"

namespace {

constexpr UINT kDragMessage = 5376;
constexpr UINT kRightClickMessage = 5377;
const std::string kChannel("\x07\x00\x00\x00\x02\x00\x00\x00", 8);

CLIPFORMAT ChannelFormat() { return static_cast<CLIPFORMAT>(RegisterClipboardFormatW(L"V_DEV_CHN_DRAG")); }

// Gives every drag a fresh block with the channel record, answering `answer`.
class DragParent : public CWnd {
 public:
  LRESULT answer = 0;
  int drags = 0;
  int rightClicks = 0;
  HTREEITEM dragged = nullptr;
  HTREEITEM selectedAtRightClick = nullptr;
  CTreeCtrl* tree = nullptr;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == kDragMessage) {
      ++drags;
      dragged = reinterpret_cast<HTREEITEM>(wParam);
      auto* drag = reinterpret_cast<TreeDragData*>(lParam);
      drag->data = std::malloc(kChannel.size());
      std::memcpy(drag->data, kChannel.data(), kChannel.size());
      drag->bytes = static_cast<uint32_t>(kChannel.size());
      drag->format = ChannelFormat();
      return answer;
    }
    if (message == kRightClickMessage) {
      ++rightClicks;
      selectedAtRightClick = tree->GetSelectedItem();
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

class ChannelDropTarget : public COleDropTarget {
 public:
  DROPEFFECT OnDragOver(CWnd*, COleDataObject* data, DWORD, CPoint) override {
    return data->IsDataAvailable(ChannelFormat()) ? DROPEFFECT_COPY : DROPEFFECT_NONE;
  }
  BOOL OnDrop(CWnd*, COleDataObject* data, DROPEFFECT, CPoint) override {
    HGLOBAL block = data->GetGlobalData(ChannelFormat());
    if (block == nullptr) return FALSE;
    dropped.assign(static_cast<const char*>(GlobalLock(block)), GlobalSize(block));
    GlobalUnlock(block);
    GlobalFree(block);
    return TRUE;
  }
  std::string dropped;
};

class DGTreeCtrlTest : public UiKitFixture {
 protected:
  void SetUp() override {
    UiKitFixture::SetUp();
    ASSERT_TRUE(AfxOleInit());
    ASSERT_TRUE(parent_.CreateEx(0, AfxRegisterWndClass(0), L"parent", WS_POPUP | WS_VISIBLE, 10, 10, 300, 300,
                                 nullptr, nullptr));
    const HWND hwnd = ::CreateWindowExW(0, WC_TREEVIEWW, L"", WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS, 0, 0, 240, 200,
                                        parent_.m_hWnd, reinterpret_cast<HMENU>(1001), nullptr, nullptr);
    ASSERT_TRUE(tree_.SubclassWindow(hwnd));
    parent_.tree = &tree_;
    tree_.SetDragMessage(kDragMessage);
    tree_.SetRightClickMessage(kRightClickMessage);
    group_ = tree_.InsertItem(L"Gate cameras");
    channel_ = tree_.InsertItem(L"bus 12 - front", 5, 5, group_);
    tree_.Expand(group_, TVE_EXPAND);
    ASSERT_TRUE(target_.CreateEx(0, AfxRegisterWndClass(0), L"target", WS_POPUP | WS_VISIBLE, 500, 100, 150, 100,
                                 nullptr, nullptr));
    ASSERT_TRUE(drop_.Register(&target_));
  }
  void TearDown() override {
    drop_.Revoke();
    target_.DestroyWindow();
    tree_.DestroyWindow();
    parent_.DestroyWindow();
    qt::PumpUntilIdle();
    OleUninitialize();
    UiKitFixture::TearDown();
  }
  CPoint LabelOnScreen(HTREEITEM item) {
    CRect label;
    tree_.GetItemRect(item, &label, TRUE);
    CPoint point = label.CenterPoint();
    tree_.ClientToScreen(&point);
    return point;
  }
  // Presses on the item's label and lets go over the drop target.
  void DragToTarget(HTREEITEM item) {
    clock_.Advance(1000);  // no double click with the press before
    const CPoint start = LabelOnScreen(item);
    qw::InjectMouse(qw::MouseKind::Move, start.x, start.y);
    qw::InjectMouse(qw::MouseKind::LeftDown, start.x, start.y);
    qw::InjectMouse(qw::MouseKind::Move, start.x + 20, start.y + 20, MK_LBUTTON);
    qw::InjectMouse(qw::MouseKind::Move, 560, 150, MK_LBUTTON);
    qw::InjectMouse(qw::MouseKind::LeftUp, 560, 150);
    qt::PumpUntilIdle();
  }

  DragParent parent_;
  CDGTreeCtrl tree_;
  CWnd target_;
  ChannelDropTarget drop_;
  HTREEITEM group_ = nullptr;
  HTREEITEM channel_ = nullptr;
};

TEST_F(DGTreeCtrlTest, TheParentsDataIsDraggedOnlyWhenItAnswersZero) {
  const struct {
    LRESULT answer;
    std::string dropped;
  } cases[] = {{1, ""}, {0, kChannel}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    parent_.answer = c.answer;
    drop_.dropped.clear();
    const int drags = parent_.drags;
    DragToTarget(channel_);
    EXPECT_EQ(drags + 1, parent_.drags);
    EXPECT_EQ(channel_, parent_.dragged);
    EXPECT_EQ(c.dropped, drop_.dropped);
  }
}

TEST_F(DGTreeCtrlTest, ARightClickSelectsTheItemUnderTheCursorBeforeTheParentHears) {
  tree_.SelectItem(group_);
  const CPoint at = LabelOnScreen(channel_);
  qw::InjectMouse(qw::MouseKind::Move, at.x, at.y);
  qw::InjectMouse(qw::MouseKind::RightDown, at.x, at.y);
  qw::InjectMouse(qw::MouseKind::RightUp, at.x, at.y);
  qt::PumpUntilIdle();
  EXPECT_EQ(1, parent_.rightClicks);
  EXPECT_EQ(channel_, parent_.selectedAtRightClick);
  EXPECT_EQ(channel_, tree_.GetSelectedItem());
}

}  // namespace
