/*
 * Tests OLE drag and drop and the OLE clipboard through COleDataSource, COleDropTarget and
 * COleDataObject. For a drag, the fixture makes a source and a target window, the test registers a
 * drop target and caches a memory block, and ScriptDragTo queues mouse input that DoDragDrop
 * consumes in its own loop. NodeDropTarget records the order of its callbacks and the bytes it
 * received. The clipboard tests need no windows and concentrate on ownership: who frees a block,
 * and when a data source dies.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "afxole.h"
#include "qt/Pump.h"
#include "qw/Input.h"

namespace {

// Registering a format name returns the same id for the same name, so source and target agree on
// the number.
const CLIPFORMAT kNodeFormat = static_cast<CLIPFORMAT>(RegisterClipboardFormatW(L"V_DEV_NODE_DRAG"));
const CLIPFORMAT kOtherFormat = static_cast<CLIPFORMAT>(RegisterClipboardFormatW(L"V_OTHER_DRAG"));

// The caller owns the returned block until it passes it on, as the tests do by caching it in a
// data source.
HGLOBAL BlockOf(const std::string& bytes) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE | GMEM_ZEROINIT, bytes.size());
  std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
  GlobalUnlock(block);
  return block;
}

std::string BytesOf(HGLOBAL block) {
  // Takes GlobalSize bytes, so the comparisons below need a block to report exactly the size
  // BlockOf asked for. Ownership stays with the caller.
  std::string bytes(static_cast<const char*>(GlobalLock(block)), GlobalSize(block));
  GlobalUnlock(block);
  return bytes;
}

// A target that answers as a window of the client does: copy for the
// device-node format, and records what it was given.
class NodeDropTarget : public COleDropTarget {
 public:
  // Forwards to OnDragOver, so one entry is recorded as "enter" followed by "over".
  DROPEFFECT OnDragEnter(CWnd* wnd, COleDataObject* data, DWORD keys, CPoint point) override {
    calls.push_back("enter");
    return OnDragOver(wnd, data, keys, point);
  }
  DROPEFFECT OnDragOver(CWnd* wnd, COleDataObject* data, DWORD, CPoint point) override {
    calls.push_back("over");
    window = wnd ? wnd->GetSafeHwnd() : nullptr;
    lastPoint = point;
    return data->IsDataAvailable(kNodeFormat) ? DROPEFFECT_COPY : DROPEFFECT_NONE;
  }
  BOOL OnDrop(CWnd*, COleDataObject* data, DROPEFFECT effect, CPoint) override {
    calls.push_back("drop");
    dropEffect = effect;
    // GetGlobalData hands out a block the caller must free, which happens once the bytes are
    // copied. Null means the format is not on offer.
    HGLOBAL block = data->GetGlobalData(kNodeFormat);
    if (!block) return FALSE;
    dropped = BytesOf(block);
    GlobalFree(block);
    return accept;
  }
  DROPEFFECT OnDropEx(CWnd* wnd, COleDataObject* data, DROPEFFECT dropDefault, DROPEFFECT list,
                      CPoint point) override {
    calls.push_back("dropex");
    // The base answers -1 for "not handled", and the framework then goes on to OnDrop. Another
    // value is taken as the final effect and OnDrop is skipped.
    return exAnswer == static_cast<DROPEFFECT>(-1) ? COleDropTarget::OnDropEx(wnd, data, dropDefault, list, point)
                                                   : exAnswer;
  }
  void OnDragLeave(CWnd*) override { calls.push_back("leave"); }

  std::vector<std::string> calls;
  HWND window = nullptr;
  CPoint lastPoint;
  DROPEFFECT dropEffect = 0;
  std::string dropped;
  BOOL accept = TRUE;
  DROPEFFECT exAnswer = static_cast<DROPEFFECT>(-1);
};

class OleDrag : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(AfxOleInit());
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.lpszClassName = L"OleDragWindow";
    // The class stays registered after the first test, so later calls fail because it exists. The
    // result is not checked, and the windows are created either way.
    RegisterClassExW(&windowClass);
    // Popups without a border, so window and client origins coincide: the source starts at 100,
    // 100 and the target at 400, 100.
    source = CreateWindowExW(0, L"OleDragWindow", L"", WS_POPUP | WS_VISIBLE, 100, 100, 150, 100, nullptr, nullptr,
                             nullptr, nullptr);
    target = CreateWindowExW(0, L"OleDragWindow", L"", WS_POPUP | WS_VISIBLE, 400, 100, 150, 100, nullptr, nullptr,
                             nullptr, nullptr);
    SetFocus(source);
  }
  void TearDown() override {
    DestroyWindow(target);
    DestroyWindow(source);
    qt::PumpUntilIdle();
    // Comes last, after the windows are gone and their messages are handled, and balances
    // AfxOleInit.
    OleUninitialize();
  }

  // Press on the source, then move to and release at the screen point.
  void ScriptDragTo(int x, int y) {
    qw::InjectMouse(qw::MouseKind::Move, 120, 120);
    qw::InjectMouse(qw::MouseKind::LeftDown, 120, 120);
    qt::PumpUntilIdle();
    // The move and the release are left in the queue on purpose. DoDragDrop reads them in its
    // loop; pumping here would use them up before the drag begins.
    qw::InjectMouse(qw::MouseKind::Move, x, y, MK_LBUTTON);
    qw::InjectMouse(qw::MouseKind::LeftUp, x, y, MK_LBUTTON);
  }

  HWND source = nullptr;
  HWND target = nullptr;
};

TEST_F(OleDrag, CachedBlockReachesTheTargetAndTheEffectComesBack) {
  NodeDropTarget dropTarget;
  ASSERT_TRUE(dropTarget.Register(CWnd::FromHandle(target)));
  COleDataSource dataSource;
  // The explicit length of 8 keeps the zero bytes, at which a plain literal would stop. The data
  // source takes over the block.
  dataSource.CacheGlobalData(kNodeFormat, BlockOf(std::string("\x01\x00\x00\x00\x2a\x00\x00\x00", 8)));
  ScriptDragTo(430, 150);

  // The source allows move and copy; the target's OnDragOver picks copy, and that choice is what
  // the call returns.
  EXPECT_EQ(dataSource.DoDragDrop(DROPEFFECT_MOVE | DROPEFFECT_COPY), static_cast<DROPEFFECT>(DROPEFFECT_COPY));
  // Entering asks the over handler too, and so does the drop for its default effect.
  EXPECT_EQ(dropTarget.calls, (std::vector<std::string>{"enter", "over", "over", "over", "dropex", "drop"}));
  EXPECT_EQ(dropTarget.window, target);
  // Screen point 430, 150 less the target's origin of 400, 100.
  EXPECT_EQ(dropTarget.lastPoint, CPoint(30, 50));  // client coordinates
  EXPECT_EQ(dropTarget.dropEffect, static_cast<DROPEFFECT>(DROPEFFECT_COPY));
  EXPECT_EQ(dropTarget.dropped, std::string("\x01\x00\x00\x00\x2a\x00\x00\x00", 8));
}

// One row of the table below: how the target is set up, which effect the source gets back, and
// which callback has to be the last.
struct DropOutcome {
  const char* name;
  CLIPFORMAT format;
  BOOL accept;
  DROPEFFECT exAnswer;
  DROPEFFECT effect;
  const char* lastCall;
};

class OleDropOutcomes : public OleDrag, public testing::WithParamInterface<DropOutcome> {};

TEST_P(OleDropOutcomes, EffectOfTheDrop) {
  NodeDropTarget dropTarget;
  dropTarget.accept = GetParam().accept;
  dropTarget.exAnswer = GetParam().exAnswer;
  dropTarget.Register(CWnd::FromHandle(target));
  COleDataSource dataSource;
  dataSource.CacheGlobalData(GetParam().format, BlockOf("data"));
  ScriptDragTo(430, 150);

  EXPECT_EQ(dataSource.DoDragDrop(DROPEFFECT_MOVE | DROPEFFECT_COPY), GetParam().effect);
  ASSERT_FALSE(dropTarget.calls.empty());
  EXPECT_EQ(dropTarget.calls.back(), GetParam().lastCall);
}

// With -1 the drop passes through OnDropEx to OnDrop, whose FALSE turns the effect into none. A
// move answered by OnDropEx stands, and OnDrop is not called. With the other format OnDragOver
// answers none, so the release ends in a leave instead of a drop.
INSTANTIATE_TEST_SUITE_P(
    Answers, OleDropOutcomes,
    testing::Values(DropOutcome{"OnDropRefuses", kNodeFormat, FALSE, static_cast<DROPEFFECT>(-1), DROPEFFECT_NONE,
                                "drop"},
                    DropOutcome{"OnDropExDecides", kNodeFormat, TRUE, DROPEFFECT_MOVE, DROPEFFECT_MOVE, "dropex"},
                    DropOutcome{"FormatNotOffered", kOtherFormat, TRUE, static_cast<DROPEFFECT>(-1),
                                DROPEFFECT_NONE, "leave"}),
    [](const testing::TestParamInfo<DropOutcome>& info) { return std::string(info.param.name); });

TEST_F(OleDrag, TargetWithoutHandlersRefuses) {
  COleDropTarget dropTarget;
  ASSERT_TRUE(dropTarget.Register(CWnd::FromHandle(target)));
  // A target that is already registered cannot be registered again.
  EXPECT_FALSE(dropTarget.Register(CWnd::FromHandle(target)));
  COleDataSource dataSource;
  dataSource.CacheGlobalData(kNodeFormat, BlockOf("x"));
  ScriptDragTo(430, 150);
  // The base class handlers accept nothing, so the result is none even though data is on offer.
  EXPECT_EQ(dataSource.DoDragDrop(), static_cast<DROPEFFECT>(DROPEFFECT_NONE));
}

TEST_F(OleDrag, DestroyedTargetObjectRevokesItsWindow) {
  {
    COleDropTarget dropTarget;
    ASSERT_TRUE(dropTarget.Register(CWnd::FromHandle(target)));
  }
  // The target's destructor has already revoked the window, so revoking it by hand finds no
  // registration.
  EXPECT_EQ(RevokeDragDrop(target), DRAGDROP_E_NOTREGISTERED);
}

class CountedSource : public COleDataSource {
 public:
  // The counter is only borrowed and must outlive the object, whose destructor writes to it.
  explicit CountedSource(int* destroyed) : destroyed_(destroyed) {}
  ~CountedSource() override { ++*destroyed_; }

 private:
  int* destroyed_;
};

TEST(OleClipboardData, ClipboardOwnsTheSourceAndTheDataIsCopiedOut) {
  int destroyed = 0;
  // On the heap because SetClipboard gives up the creator's reference; the object deletes itself
  // when its last reference goes, so the test does not delete it.
  auto* source = new CountedSource(&destroyed);
  source->CacheGlobalData(kNodeFormat, BlockOf("clip"));
  source->SetClipboard();

  COleDataObject data;
  ASSERT_TRUE(data.AttachClipboard());
  EXPECT_TRUE(data.IsDataAvailable(kNodeFormat));
  EXPECT_FALSE(data.IsDataAvailable(kOtherFormat));
  EXPECT_EQ(data.GetGlobalData(kOtherFormat), nullptr);
  HGLOBAL copy = data.GetGlobalData(kNodeFormat);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(BytesOf(copy), "clip");
  GlobalFree(copy);
  // Gives up this object's hold first, so that emptying the clipboard below is what ends the
  // source.
  data.Release();

  EXPECT_EQ(destroyed, 0);
  OleSetClipboard(nullptr);
  EXPECT_EQ(destroyed, 1);
  COleDataObject empty;
  EXPECT_FALSE(empty.AttachClipboard());
}

TEST(OleClipboardData, StackSourceLeavesTheClipboardWhenDestroyed) {
  {
    COleDataSource source;
    source.CacheGlobalData(kNodeFormat, BlockOf("short"));
    // The source is a local, so the clipboard must not be left pointing at it. The check after the
    // block shows that its destruction empties the clipboard.
    OleSetClipboard(source.GetIDataObject(FALSE));
  }
  COleDataObject data;
  EXPECT_FALSE(data.AttachClipboard());
}

TEST(OleClipboardData, CachingAFormatAgainReplacesTheBlock) {
  COleDataSource source;
  source.CacheGlobalData(kNodeFormat, BlockOf("old"));
  source.CacheGlobalData(kNodeFormat, BlockOf("new"));
  COleDataObject data;
  // Attach releases the interface when data goes, so TRUE asks for a reference to balance that and
  // leave the source's own count intact.
  data.Attach(source.GetIDataObject(TRUE));
  HGLOBAL block = data.GetGlobalData(kNodeFormat);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(BytesOf(block), "new");
  GlobalFree(block);
}

TEST(OleClipboardData, CachedMediumIsHandedOutAsACopy) {
  COleDataSource source;
  STGMEDIUM cached{};
  cached.tymed = TYMED_HGLOBAL;
  cached.hGlobal = BlockOf("medium");
  // The source now owns the medium. cached.hGlobal is used below only to compare handles and is
  // not freed here.
  source.CacheData(kOtherFormat, &cached);
  COleDataObject data;
  data.Attach(source.GetIDataObject(TRUE));

  STGMEDIUM medium{};
  ASSERT_TRUE(data.GetData(kOtherFormat, &medium));
  EXPECT_EQ(medium.tymed, static_cast<DWORD>(TYMED_HGLOBAL));
  // A different handle shows that the receiver got a copy, which it has to release itself without
  // touching the cached block.
  EXPECT_NE(medium.hGlobal, cached.hGlobal);
  EXPECT_EQ(BytesOf(medium.hGlobal), "medium");
  ReleaseStgMedium(&medium);
  EXPECT_FALSE(data.GetData(kNodeFormat, &medium));
}

}  // namespace
