/*
 * Runs whole OLE drags within one process: a test injects the mouse and key input first and then
 * calls DoDragDrop, whose loop works through it and returns. The fixture places a source, a target
 * with a child, and an unregistered plain window at fixed screen positions that the tests aim at.
 * The objects from OleFixture.h record the calls, effects and data, which are checked once the
 * loop is done. A test that ends a drag by cancelling has to release the button itself.
 */
#include <gtest/gtest.h>
#include <ole2.h>
#include <windows.h>

#include <string>
#include <vector>

#include "OleFixture.h"
#include "qt/Pump.h"
#include "qt/TestClock.h"
#include "qw/GdiBitmap.h"
#include "qw/Input.h"

namespace {

using Calls = std::vector<std::string>;

// The system gives the number for this name at run time. The data object and the drop target share
// the constant, so their formats match.
const CLIPFORMAT kNodeFormat = static_cast<CLIPFORMAT>(RegisterClipboardFormatW(L"V_DEV_NODE_DRAG"));

HWND MakeWindow(int x, int y, HWND parent = nullptr) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = DefWindowProcW;
  windowClass.lpszClassName = L"DragTestWindow";
  // Only the first call registers the class. Later ones fail because the name is taken, which does
  // no harm, so the result is not looked at.
  RegisterClassExW(&windowClass);
  const DWORD style = parent ? WS_CHILD | WS_VISIBLE : WS_POPUP | WS_VISIBLE;
  return CreateWindowExW(0, L"DragTestWindow", L"", style, x, y, 150, 100, parent, nullptr, nullptr, nullptr);
}

class DragDrop : public testing::Test {
 protected:
  void SetUp() override {
    OleInitialize(nullptr);
    // The windows are 150 by 100, so source, target and plain cover x from 100, 400 and 700 and do
    // not overlap. The child starts at screen point (410, 110), so (450, 150) lies on it as well,
    // and the registration is found through its parent.
    source = MakeWindow(100, 100);
    target = MakeWindow(400, 100);
    child = MakeWindow(10, 10, target);
    plain = MakeWindow(700, 100);
    SetFocus(source);
  }
  void TearDown() override {
    RevokeDragDrop(target);
    // The child is not listed because destroying the target destroys it too. The pump then handles
    // what the destruction left behind while OLE is still initialised.
    for (HWND hwnd : {plain, target, source}) DestroyWindow(hwnd);
    qt::PumpUntilIdle();
    OleUninitialize();
  }

  // Presses the left button on the source and lets the press be taken.
  void PressOnSource() {
    qw::InjectMouse(qw::MouseKind::Move, 120, 120);
    qw::InjectMouse(qw::MouseKind::LeftDown, 120, 120);
    // Takes the press now, so that the drag loop finds only the input injected after it.
    qt::PumpUntilIdle();
  }
  void MoveTo(POINT point) { qw::InjectMouse(qw::MouseKind::Move, point.x, point.y, MK_LBUTTON); }
  void ReleaseAt(POINT point) { qw::InjectMouse(qw::MouseKind::LeftUp, point.x, point.y, MK_LBUTTON); }

  HRESULT Drag(DWORD allowed, DWORD* effect) { return DoDragDrop(&data, &dropSource, allowed, effect); }

  qt::ManualClock clock;
  HWND source = nullptr;
  HWND target = nullptr;
  HWND child = nullptr;
  HWND plain = nullptr;
  // The length is given because the bytes contain zeros; without it the string would end after the
  // first byte.
  BytesDataObject data{kNodeFormat, std::string("\x02\x00\x00\x00\x07\x00\x00\x00", 8)};
  StandardDropSource dropSource;
  RecordingDropTarget dropTarget{kNodeFormat, DROPEFFECT_COPY};  // outlives the registration
};

TEST_F(DragDrop, DropOnARegisteredTargetHandsOverTheDataAndTheEffect) {
  ASSERT_EQ(RegisterDragDrop(target, &dropTarget), S_OK);
  PressOnSource();
  MoveTo({450, 150});
  ReleaseAt({450, 150});

  // 99 is none of the expected effects, so a pass shows that DoDragDrop wrote the value. The other
  // tests start from it for the same reason.
  DWORD effect = 99;
  EXPECT_EQ(Drag(DROPEFFECT_COPY | DROPEFFECT_MOVE, &effect), DRAGDROP_S_DROP);
  EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_COPY));
  EXPECT_EQ(dropTarget.calls, (Calls{"enter", "over", "drop"}));
  EXPECT_EQ(dropTarget.offered, static_cast<DWORD>(DROPEFFECT_COPY | DROPEFFECT_MOVE));
  EXPECT_TRUE(dropTarget.enterKeys & MK_LBUTTON);
  EXPECT_EQ(dropTarget.dropped, std::string("\x02\x00\x00\x00\x07\x00\x00\x00", 8));
  EXPECT_EQ(dropTarget.lastPoint.x, 450);
  EXPECT_EQ(dropTarget.lastPoint.y, 150);
  EXPECT_EQ(dropSource.feedback.back(), static_cast<DWORD>(DROPEFFECT_COPY));
  // Both counts are back at the test's own reference, so the drag has released all it took.
  EXPECT_EQ(data.Refs(), 1u);
  EXPECT_EQ(dropSource.Refs(), 1u);
}

TEST_F(DragDrop, EscapeCancelsAndTheTargetIsLeft) {
  dropTarget.SetAnswer(DROPEFFECT_MOVE);
  RegisterDragDrop(target, &dropTarget);
  PressOnSource();
  MoveTo({450, 150});
  qw::InjectKey(VK_ESCAPE, true);

  DWORD effect = 99;
  EXPECT_EQ(Drag(DROPEFFECT_COPY | DROPEFFECT_MOVE, &effect), DRAGDROP_S_CANCEL);
  EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_NONE));
  EXPECT_EQ(dropTarget.calls, (Calls{"enter", "over", "leave"}));
  // Esc ended the drag with the button still down. The key and the button are released and pumped
  // here so that the input state does not reach the next test.
  qw::InjectKey(VK_ESCAPE, false);
  ReleaseAt({450, 150});
  qt::PumpUntilIdle();
}

// The move that starts the drag already lands on the target and the button is
// let go at once: the target, silent on entering, is asked before the drop.
TEST_F(DragDrop, ReleaseRightAfterEnteringAsksTheTargetBeforeDropping) {
  // Entering now answers nothing, while DragOver still answers the copy given to the constructor.
  // The copy effect at the end can therefore come only from a later question.
  dropTarget.SetEnterAnswer(DROPEFFECT_NONE);
  RegisterDragDrop(target, &dropTarget);
  PressOnSource();
  MoveTo({450, 150});
  // Takes the move before the drag starts, so the loop begins with the pointer on the target and
  // only the release waiting.
  qt::PumpUntilIdle();
  ReleaseAt({450, 150});

  DWORD effect = 99;
  EXPECT_EQ(Drag(DROPEFFECT_COPY | DROPEFFECT_MOVE, &effect), DRAGDROP_S_DROP);
  EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_COPY));
  EXPECT_EQ(dropTarget.calls, (Calls{"enter", "over", "drop"}));
}

TEST_F(DragDrop, MovingOffATargetLeavesIt) {
  RegisterDragDrop(target, &dropTarget);
  PressOnSource();
  MoveTo({450, 150});
  MoveTo({750, 150});
  ReleaseAt({750, 150});

  DWORD effect = 99;
  // The result says only that the source ended the drag by a release. That nobody took the data
  // shows in the effect, which is none.
  EXPECT_EQ(Drag(DROPEFFECT_COPY, &effect), DRAGDROP_S_DROP);
  EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_NONE));
  // The cursor is where the last injection left it, so the loop starts on the plain window.
  EXPECT_EQ(dropTarget.calls, (Calls{"enter", "leave"}));
}

// Notes the cursor the loop shows each time it asks whether to go on.
class CursorNotingSource : public StandardDropSource {
 public:
  HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escape, DWORD keys) override {
    // The cursor is noted before the base class decides, so the query that ends the drag is
    // recorded too.
    cursors.push_back(GetCursor());
    return StandardDropSource::QueryContinueDrag(escape, keys);
  }
  std::vector<HCURSOR> cursors;
};

// Each effect the target answers shows a cursor of its own, drawn (no
// standard shape says it), and the cursor from before comes back after.
TEST_F(DragDrop, CursorShowsTheEffectAndComesBackAfterTheDrag) {
  RegisterDragDrop(target, &dropTarget);
  // An I-beam differs from the usual arrow, so a loop that just set the arrow at the end would be
  // caught.
  const HCURSOR before = LoadCursorW(nullptr, IDC_IBEAM);
  SetCursor(before);
  std::vector<HCURSOR> shown;
  for (DWORD answer : {DROPEFFECT_COPY, DROPEFFECT_MOVE, DROPEFFECT_NONE}) {
    dropTarget.SetAnswer(answer);
    CursorNotingSource noting;
    PressOnSource();
    MoveTo({450, 150});
    ReleaseAt({450, 150});
    DWORD effect = 99;
    EXPECT_EQ(DoDragDrop(&data, &noting, DROPEFFECT_COPY | DROPEFFECT_MOVE, &effect), DRAGDROP_S_DROP);
    ASSERT_FALSE(noting.cursors.empty());
    // The last noted cursor is the one on show when the button was released, after the target's
    // answer.
    shown.push_back(noting.cursors.back());
    EXPECT_EQ(GetCursor(), before);
  }
  for (size_t i = 0; i < shown.size(); ++i) {
    qw::IconPixels pixels;
    EXPECT_TRUE(qw::ReadIconArgb(shown[i], &pixels) && pixels.isCursor) << i;
    // Compares each pair once: for three cursors 0-1, 0-2 and 1-2.
    for (size_t j = i + 1; j < shown.size(); ++j) EXPECT_NE(shown[i], shown[j]) << i << " " << j;
  }
}

// Lets time pass while the pointer rests, then cancels.
class RestingSource : public StandardDropSource {
 public:
  explicit RestingSource(qt::ManualClock* clock) : clock_(clock) {}
  HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL, DWORD) override {
    // The base class is not called, so the inherited counter is raised here. The first query moves
    // the clock on by 100 and lets the drag continue, the second cancels it, which leaves one turn
    // in which the target can be asked again.
    if (++queries > 1) return DRAGDROP_S_CANCEL;
    clock_->Advance(100);
    return S_OK;
  }

 private:
  qt::ManualClock* clock_;
};

// A target that decides only in DragOver shows its effect while the pointer
// rests where it entered, without another move.
TEST_F(DragDrop, TargetUnderAPointerAtRestIsAskedAgain) {
  dropTarget.SetAnswer(DROPEFFECT_COPY);
  dropTarget.SetEnterAnswer(DROPEFFECT_NONE);
  RegisterDragDrop(target, &dropTarget);
  PressOnSource();
  MoveTo({450, 150});
  qt::PumpUntilIdle();

  RestingSource resting(&clock);
  DWORD effect = 99;
  EXPECT_EQ(DoDragDrop(&data, &resting, DROPEFFECT_COPY, &effect), DRAGDROP_S_CANCEL);
  // The first effect is the answer on entering, the second the one from DragOver, reached without
  // another move.
  EXPECT_EQ(resting.feedback, (std::vector<DWORD>{DROPEFFECT_NONE, DROPEFFECT_COPY}));
  EXPECT_EQ(dropTarget.calls, (Calls{"enter", "over", "leave"}));
  ReleaseAt({450, 150});
  qt::PumpUntilIdle();
}

// One drag: the screen point of the release, the target's answer, the effects the source allows,
// and the calls and final effect expected.
struct DropCase {
  const char* name;
  POINT at;
  DWORD answer;
  DWORD allowed;
  Calls calls;
  DWORD effect;
};

class DragDropCases : public DragDrop, public testing::WithParamInterface<DropCase> {};

TEST_P(DragDropCases, EffectAndCalls) {
  dropTarget.SetAnswer(GetParam().answer);
  RegisterDragDrop(target, &dropTarget);
  PressOnSource();
  MoveTo(GetParam().at);
  ReleaseAt(GetParam().at);

  DWORD effect = 99;
  // Each case ends with a release, so even a refused drop returns DRAGDROP_S_DROP; the cases
  // differ in effect and calls.
  EXPECT_EQ(Drag(GetParam().allowed, &effect), DRAGDROP_S_DROP);
  EXPECT_EQ(effect, GetParam().effect);
  EXPECT_EQ(dropTarget.calls, GetParam().calls);
}

// In the last case the target answers link (4) while the source allows copy and move (1 | 2 = 3).
// The two share no bit, so the effect is none and the target gets a leave instead of a drop.
INSTANTIATE_TEST_SUITE_P(
    Targets, DragDropCases,
    testing::Values(
        DropCase{"ChildOfTheRegisteredWindow", {420, 120}, DROPEFFECT_MOVE, DROPEFFECT_COPY | DROPEFFECT_MOVE,
                 {"enter", "over", "drop"}, DROPEFFECT_MOVE},
        DropCase{"WindowNotRegistered", {750, 150}, DROPEFFECT_COPY, DROPEFFECT_COPY, {}, DROPEFFECT_NONE},
        DropCase{"TargetRefuses", {450, 150}, DROPEFFECT_NONE, DROPEFFECT_COPY, {"enter", "over", "leave"},
                 DROPEFFECT_NONE},
        DropCase{"EffectTheSourceDoesNotAllow", {450, 150}, DROPEFFECT_LINK, DROPEFFECT_COPY | DROPEFFECT_MOVE,
                 {"enter", "over", "leave"}, DROPEFFECT_NONE}),
    [](const testing::TestParamInfo<DropCase>& info) { return std::string(info.param.name); });

TEST_F(DragDrop, RegistrationRulesAndReferences) {
  EXPECT_EQ(RegisterDragDrop(target, nullptr), E_INVALIDARG);
  EXPECT_EQ(RegisterDragDrop(reinterpret_cast<HWND>(0x7fff0000), &dropTarget), DRAGDROP_E_INVALIDHWND);
  EXPECT_EQ(RegisterDragDrop(target, &dropTarget), S_OK);
  // Registration holds one reference to the target. The refused second registration must not add
  // another, or the count would not be back at 1 after the revoke.
  EXPECT_EQ(dropTarget.Refs(), 2u);
  EXPECT_EQ(RegisterDragDrop(target, &dropTarget), DRAGDROP_E_ALREADYREGISTERED);
  EXPECT_EQ(RevokeDragDrop(target), S_OK);
  EXPECT_EQ(dropTarget.Refs(), 1u);
  EXPECT_EQ(RevokeDragDrop(target), DRAGDROP_E_NOTREGISTERED);
}

TEST_F(DragDrop, TargetOfADestroyedWindowIsReleased) {
  HWND shortLived = MakeWindow(100, 400);
  RegisterDragDrop(shortLived, &dropTarget);
  DestroyWindow(shortLived);
  // Destroying the window alone releases nothing. The next registration adds a reference for the
  // new window and drops the dead window's, so the count is 2 again and not 3.
  EXPECT_EQ(dropTarget.Refs(), 2u);
  RegisterDragDrop(target, &dropTarget);  // registration sweeps dead windows
  EXPECT_EQ(dropTarget.Refs(), 2u);
  EXPECT_EQ(RevokeDragDrop(shortLived), DRAGDROP_E_NOTREGISTERED);
}

TEST_F(DragDrop, BadArgumentsAreRefused) {
  DWORD effect = 0;
  EXPECT_EQ(DoDragDrop(nullptr, &dropSource, DROPEFFECT_COPY, &effect), E_INVALIDARG);
  EXPECT_EQ(DoDragDrop(&data, nullptr, DROPEFFECT_COPY, &effect), E_INVALIDARG);
  EXPECT_EQ(DoDragDrop(&data, &dropSource, DROPEFFECT_COPY, nullptr), E_INVALIDARG);
}

}  // namespace
