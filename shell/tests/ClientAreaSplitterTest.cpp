#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ConfigSelvoINI.h"
#include "DlgControl.h"
#include "DlgPaneAdas.h"
#include "DlgPaneMapManager.h"
#include "DlgMain.h"
#include "DlgPaneEvent.h"
#include "DlgPanePreview.h"
#include "DlgPaneView.h"
#include "LayoutMgr.h"
#include "DlgRecSearch.h"
#include "DlgRecSearchCondition.h"
#include "DlgRecSearchInfo.h"
#include "ShellTestSupport.h"
#include "qt/Pump.h"
#include "qw/Desktop.h"

namespace {

// The standard template (the control pane on the left) for as long as it
// lives, set through the settings like the program does: a pending write of
// the settings file would otherwise undo a file written behind their back.
class StandardTemplate {
 public:
  StandardTemplate() {
    shelltest::UseTestFolders();
    CConfigSelvoINI::GetInstance()->SetUITemplet(0);
  }
  ~StandardTemplate() { CConfigSelvoINI::GetInstance()->SetUITemplet(saved_); }

 private:
  const int saved_ = CConfigSelvoINI::GetInstance()->GetUITemplet();
};

class ClientAreaSplitterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(parent_.CreateEx(0, AfxRegisterWndClass(0), L"", WS_POPUP, 0, 0, 1200, 800, nullptr, nullptr));
    ASSERT_TRUE(main_.Create(CDlgMain::IDD, &parent_));
    main_.MoveWindow(0, 0, 1200, 800);
    main_.ShowWindow(SW_SHOW);
    qt::PumpUntilIdle();
  }
  void TearDown() override {
    main_.DestroyWindow();
    parent_.DestroyWindow();
    qt::PumpUntilIdle();
  }
  CRect PlaceOf(CWnd* pane) {
    CRect rect;
    pane->GetWindowRect(&rect);
    main_.ScreenToClient(&rect);
    return rect;
  }
  // A drag as the container's message loop hands it over.
  void Drag(CPoint from, CPoint to) {
    const std::pair<UINT, CPoint> steps[] = {{WM_LBUTTONDOWN, from}, {WM_MOUSEMOVE, to}, {WM_LBUTTONUP, to}};
    for (const auto& [message, point] : steps) {
      MSG msg{main_.GetSafeHwnd(), message, 0, MAKELPARAM(point.x, point.y), 0, {}};
      main_.PreTranslateMessage(&msg);
    }
  }
  StandardTemplate standardTemplate_;
  CWnd parent_;
  CDlgMain main_{&parent_};
};

TEST_F(ClientAreaSplitterTest, DraggingTheSplittersResizesTheControlAndTheEventPanes) {
  const CRect control = PlaceOf(main_.GetControl());
  Drag(CPoint(control.right + 2, 300), CPoint(control.right + 102, 300));
  EXPECT_EQ(PlaceOf(main_.GetControl()).Width(), control.Width() + 100);

  const CRect event = PlaceOf(main_.GetPaneEvent());
  ASSERT_FALSE(event.IsRectEmpty());
  Drag(CPoint(event.left + 50, event.top - 2), CPoint(event.left + 50, event.top - 52));
  EXPECT_EQ(PlaceOf(main_.GetPaneEvent()).Height(), event.Height() + 50);
}

TEST_F(ClientAreaSplitterTest, TheLeftSplitterStopsAtItsLimits) {
  const CRect control = PlaceOf(main_.GetControl());
  Drag(CPoint(control.right + 2, 300), CPoint(1000, 300));
  EXPECT_EQ(PlaceOf(main_.GetControl()).Width(), 500 - 2);
  Drag(CPoint(500, 300), CPoint(20, 300));
  EXPECT_EQ(PlaceOf(main_.GetControl()).Width(), 200 - 2);
}

// The ADAS pane shown in the map's place stays there when the container is
// resized or a splitter moves, and gives the place back when the layout
// changes to one that puts another pane there.
TEST_F(ClientAreaSplitterTest, TheAdasPaneKeepsTheMapsPlaceUntilTheLayoutChanges) {
  CLayoutMgr* layout = CLayoutMgr::GetInstance();
  const int savedLayout = layout->GetLayout();
  layout->SetLayout(2, 0);
  main_.RecalcLayout();
  CWnd* adas = main_.GetPaneAdas();
  CWnd* map = main_.GetMapManager();
  main_.ShowAdasInPlaceOf(map);
  auto shown = [](CWnd* pane) { return (pane->GetStyle() & WS_VISIBLE) != 0; };
  auto adasStands = [&] {
    const CRect place = PlaceOf(map);
    return shown(adas) && !shown(map) && PlaceOf(adas).left == place.left && PlaceOf(adas).Width() == place.Width();
  };
  EXPECT_TRUE(adasStands());
  main_.MoveWindow(0, 0, 1000, 700);
  EXPECT_TRUE(adasStands()) << "resized";
  const CRect control = PlaceOf(main_.GetControl());
  Drag(CPoint(control.right + 2, 300), CPoint(control.right + 52, 300));
  EXPECT_TRUE(adasStands()) << "splitter moved";
  layout->SetLayout(3, 0);
  main_.RecalcLayout();
  EXPECT_FALSE(shown(adas));
  EXPECT_TRUE(shown(map));
  layout->SetLayout(savedLayout, 0);
}

// A resize, a splitter drag or a return to the video layout keeps the grid's
// page and selection; only the preview going beside the map counts pages
// anew. Maximised beside the map, the detached preview stays shown.
TEST_F(ClientAreaSplitterTest, LayoutPassesKeepTheGridsPage) {
  CLayoutMgr* layouts = CLayoutMgr::GetInstance();
  const int saved = layouts->GetLayout();
  layouts->SetLayout(0, 0);
  main_.RecalcLayout();
  CDlgPaneView* grid = main_.GetPanePreview()->GetPane(0);
  grid->SetLayoutMode(1);
  grid->SetLayoutMode(2);
  grid->TurnPage(true);
  grid->TurnPage(true);
  grid->SelectCell(9);
  main_.MoveWindow(0, 0, 1100, 700);
  const CRect control = PlaceOf(main_.GetControl());
  Drag(CPoint(control.right + 2, 300), CPoint(control.right + 42, 300));
  main_.RecalcLayout();
  EXPECT_EQ(grid->GetPageStart(), 8);
  EXPECT_EQ(grid->GetSelected(), 9);

  layouts->SetLayout(3, 0);
  main_.RecalcLayout();
  EXPECT_TRUE(grid->IsDetached());
  EXPECT_EQ(grid->GetPageStart(), 0);
  layouts->ToggleMainWndMax();
  main_.RecalcLayout();
  EXPECT_NE(main_.GetPanePreview()->GetStyle() & WS_VISIBLE, 0u) << "the detached preview stays beside the map";
  layouts->ToggleMainWndMax();
  layouts->SetLayout(saved, 0);
  main_.RecalcLayout();
}

// The record search pane's split line moves the conditions' edge, and the
// results and playback after it.
TEST(RecordSearchSplitterTest, DraggingTheLineWidensTheConditions) {
  StandardTemplate standardTemplate;
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), L"", WS_POPUP, 0, 0, 1200, 800, nullptr, nullptr));
  CDlgRecSearch pane;
  ASSERT_TRUE(pane.Create(CDlgRecSearch::IDD, &parent));
  pane.MoveWindow(0, 0, 1100, 700);
  auto placeOf = [&](CWnd* child) {
    CRect rect;
    child->GetWindowRect(&rect);
    pane.ScreenToClient(&rect);
    return rect;
  };
  auto drag = [&](int from, int to) {
    const std::pair<UINT, int> steps[] = {{WM_LBUTTONDOWN, from}, {WM_MOUSEMOVE, to}, {WM_LBUTTONUP, to}};
    for (const auto& [message, x] : steps) {
      MSG msg{pane.GetSafeHwnd(), message, 0, MAKELPARAM(x, 300), 0, {}};
      static_cast<CWnd&>(pane).PreTranslateMessage(&msg);
    }
  };
  const int edge = placeOf(pane.GetCondition()).right;
  drag(edge + 2, edge + 82);
  EXPECT_EQ(placeOf(pane.GetCondition()).Width(), edge + 81);
  EXPECT_EQ(placeOf(pane.GetSearchInfo()).left, edge + 84) << "the results follow after the line";
  drag(edge + 82, 900);
  EXPECT_EQ(placeOf(pane.GetCondition()).Width(), CDlgRecSearch::kSplitMax - 1);
  pane.DestroyWindow();
  parent.DestroyWindow();
  qt::PumpUntilIdle();
}

// With a second monitor the pane that is not the tab's own stands full-size
// there and the other takes the upper area; alone, both are children again and
// the video tabs learn whether their cells are laid out detached.
TEST_F(ClientAreaSplitterTest, PanesOnTheSecondMonitorAndBack) {
  const RECT primary{0, 0, 1600, 1200};
  const RECT second{1600, 0, 3200, 1200};
  CWnd* preview = main_.GetPanePreview();
  CWnd* map = main_.GetMapManager();
  CLayoutMgr* layouts = CLayoutMgr::GetInstance();
  const int saved = layouts->GetLayout();
  auto isTopLevel = [](CWnd* pane) { return GetAncestor(pane->GetSafeHwnd(), GA_ROOT) == pane->GetSafeHwnd(); };
  const struct {
    int layout;
    bool twoMonitors;
    CWnd* away;  // on the second monitor, or none
    int detached;  // -1: the layout leaves it as it was
  } cases[] = {{1, true, preview, -1}, {0, true, map, 0}, {3, false, nullptr, 1}, {2, false, nullptr, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.layout);
    qw::SetMonitors(c.twoMonitors ? std::vector<qw::MonitorLayout>{{primary}, {second}}
                                  : std::vector<qw::MonitorLayout>{{primary}});
    layouts->SetLayout(c.layout, 0);
    main_.RecalcLayout();
    for (CWnd* pane : {preview, map}) {
      EXPECT_EQ(isTopLevel(pane), pane == c.away);
      EXPECT_NE(pane->GetStyle() & WS_VISIBLE, 0u);
    }
    if (c.away != nullptr) {
      CRect placed;
      c.away->GetWindowRect(&placed);
      EXPECT_TRUE(EqualRect(&placed, &second));
      CWnd* kept = c.away == preview ? map : preview;
      const CRect control = PlaceOf(main_.GetControl());
      EXPECT_EQ(PlaceOf(kept).right, 1200);
      EXPECT_GT(PlaceOf(kept).left, control.right);
    }
    if (c.detached >= 0) {
      EXPECT_EQ(main_.GetPanePreview()->GetPane(0)->IsDetached(), c.detached == 1);
    }
  }
  qw::SetMonitors({});
  layouts->SetLayout(saved, 0);
}

}  // namespace
