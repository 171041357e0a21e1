// The device tree at fleet scale: 500 groups, 100,000 vehicles with 4
// channels each, in the owner-drawn tree and in the standard tree view.
#include <afxwin.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "WndTree.h"

namespace {

constexpr int kGroups = 500;
constexpr int kVehiclesPerGroup = 200;
constexpr int kChannels = 4;
constexpr DWORD kTreeStyle =
    WS_CHILD | WS_VISIBLE | WS_VSCROLL | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS;

class Host {
 public:
  Host() {
    setenv("QORVI_DISPLAY", "headless", 0);
    parent_.CreateEx(0, AfxRegisterWndClass(0), L"host", WS_POPUP | WS_VISIBLE, 0, 0, 400, 700, nullptr, nullptr);
  }
  ~Host() { parent_.DestroyWindow(); }
  HWND MakeTree() {
    return ::CreateWindowExW(0, WC_TREEVIEWW, L"", kTreeStyle, 0, 0, 300, 640, parent_.m_hWnd,
                             reinterpret_cast<HMENU>(1001), nullptr, nullptr);
  }

 private:
  CWnd parent_;
};

Host& TheHost() {
  static Host host;
  return host;
}

std::wstring Name(const wchar_t* kind, int n) { return kind + std::to_wstring(n); }

// Fills through `insert` (parent, text) -> handle, between redraw off and on.
template <class Insert>
void Fill(HWND tree, Insert insert) {
  ::SendMessageW(tree, WM_SETREDRAW, FALSE, 0);
  int vehicle = 0;
  for (int g = 0; g < kGroups; ++g) {
    const HTREEITEM group = insert(TVI_ROOT, Name(L"Group ", g));
    for (int v = 0; v < kVehiclesPerGroup; ++v, ++vehicle) {
      const HTREEITEM car = insert(group, Name(L"Vehicle A-", 10000 + vehicle));
      for (int c = 1; c <= kChannels; ++c) insert(car, Name(L"CH", c));
    }
  }
  ::SendMessageW(tree, WM_SETREDRAW, TRUE, 0);
}

HTREEITEM InsertByMessage(HWND tree, HTREEITEM parent, const std::wstring& text) {
  TVINSERTSTRUCTW insert{};
  insert.hParent = parent;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT | TVIF_PARAM;
  insert.item.pszText = const_cast<LPWSTR>(text.c_str());
  return reinterpret_cast<HTREEITEM>(::SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
}

void ExpandAll(CWndTree& tree) {
  tree.SetRedraw(FALSE);
  for (HTREEITEM group = tree.GetRootItem(); group; group = tree.GetNextSiblingItem(group)) {
    tree.Expand(group, TVE_EXPAND);
    for (HTREEITEM car = tree.GetChildItem(group); car; car = tree.GetNextSiblingItem(car)) {
      tree.Expand(car, TVE_EXPAND);
    }
  }
  tree.SetRedraw(TRUE);
}

struct FilledTree {
  CWndTree tree;
  FilledTree() {
    tree.SubclassWindow(TheHost().MakeTree());
    Fill(tree.m_hWnd, [this](HTREEITEM parent, const std::wstring& text) {
      return tree.InsertItem(text.c_str(), -1, -1, parent);
    });
  }
  ~FilledTree() { tree.DestroyWindow(); }
};

void BM_WndTreeInsert(benchmark::State& state) {
  CWndTree tree;
  tree.SubclassWindow(TheHost().MakeTree());
  for (auto _ : state) {
    Fill(tree.m_hWnd, [&tree](HTREEITEM parent, const std::wstring& text) {
      return InsertByMessage(tree.m_hWnd, parent, text);
    });
    state.PauseTiming();
    tree.DeleteAllItems();
    state.ResumeTiming();
  }
  state.counters["items"] = kGroups * (1 + kVehiclesPerGroup * (1 + kChannels));
  tree.DestroyWindow();
}
BENCHMARK(BM_WndTreeInsert)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_StandardTreeInsert(benchmark::State& state) {
  const HWND tree = TheHost().MakeTree();
  for (auto _ : state) {
    Fill(tree, [tree](HTREEITEM parent, const std::wstring& text) { return InsertByMessage(tree, parent, text); });
    state.PauseTiming();
    ::SendMessageW(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
    state.ResumeTiming();
  }
  ::DestroyWindow(tree);
}
BENCHMARK(BM_StandardTreeInsert)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_WndTreeExpandAll(benchmark::State& state) {
  FilledTree filled;
  for (auto _ : state) {
    ExpandAll(filled.tree);
    state.PauseTiming();
    filled.tree.SetRedraw(FALSE);
    for (HTREEITEM group = filled.tree.GetRootItem(); group; group = filled.tree.GetNextSiblingItem(group)) {
      filled.tree.Expand(group, TVE_COLLAPSE);
    }
    filled.tree.SetRedraw(TRUE);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_WndTreeExpandAll)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_WndTreePaintBottomScreen(benchmark::State& state) {
  FilledTree filled;
  ExpandAll(filled.tree);
  filled.tree.EnsureVisible(filled.tree.GetLastVisibleItem());
  CClientDC dc(&filled.tree);
  for (auto _ : state) filled.tree.DrawTree(&dc);
  state.counters["rows"] = filled.tree.GetVisibleCount();
}
BENCHMARK(BM_WndTreePaintBottomScreen)->Unit(benchmark::kMillisecond);

void BM_WndTreeHitTestBottomScreen(benchmark::State& state) {
  FilledTree filled;
  ExpandAll(filled.tree);
  filled.tree.EnsureVisible(filled.tree.GetLastVisibleItem());
  const CPoint point(60, filled.tree.GetItemHeight() * (filled.tree.GetVisibleCount() / 2) + 3);
  for (auto _ : state) {
    UINT flags = 0;
    benchmark::DoNotOptimize(filled.tree.HitTest(point, &flags));
  }
}
BENCHMARK(BM_WndTreeHitTestBottomScreen)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
