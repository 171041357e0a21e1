#include "ScrollBarState.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <utility>

namespace qw::window {
namespace {

using Key = std::pair<HWND, int>;

std::mutex& StoreMutex() {
  static std::mutex mutex;
  return mutex;
}

std::map<Key, ScrollBarData>& Store() {
  static std::map<Key, ScrollBarData> store;
  return store;
}

ScrollBarData Defaults(int bar) {
  ScrollBarData data;
  // A scroll bar control starts empty; a window's own bar spans 0..100.
  if (bar == SB_CTL) data.max = 0;
  return data;
}

long long RangeSize(const ScrollBarData& data) {
  return static_cast<long long>(data.max) - data.min + 1;
}

}  // namespace

int MaxScrollPos(const ScrollBarData& data) {
  const long long highest = static_cast<long long>(data.max) - std::max<long long>(data.page, 1) + 1;
  return static_cast<int>(std::max<long long>(highest, data.min));
}

bool CanScroll(const ScrollBarData& data) {
  return data.max > data.min && static_cast<long long>(data.page) < RangeSize(data);
}

void ApplyScrollInfo(ScrollBarData& data, const SCROLLINFO& info) {
  if (info.fMask & SIF_RANGE) {
    data.min = info.nMin;
    data.max = std::max(info.nMin, info.nMax);
  }
  if (info.fMask & SIF_PAGE) data.page = info.nPage;
  data.page = static_cast<UINT>(std::min<long long>(data.page, RangeSize(data)));
  if (info.fMask & SIF_POS) data.pos = info.nPos;
  data.pos = std::clamp(data.pos, data.min, MaxScrollPos(data));
  if (!data.tracking) data.trackPos = data.pos;
}

std::optional<ScrollBarData> FindScrollBar(HWND hwnd, int bar) {
  std::lock_guard lock(StoreMutex());
  const auto found = Store().find(Key{hwnd, bar});
  if (found == Store().end()) return std::nullopt;
  return found->second;
}

ScrollBarData ScrollBarOf(HWND hwnd, int bar) { return FindScrollBar(hwnd, bar).value_or(Defaults(bar)); }

void StoreScrollBar(HWND hwnd, int bar, const ScrollBarData& data) {
  std::lock_guard lock(StoreMutex());
  Store()[Key{hwnd, bar}] = data;
}

void ForgetScrollBars(HWND hwnd) {
  std::lock_guard lock(StoreMutex());
  for (int bar : {SB_HORZ, SB_VERT, SB_CTL}) Store().erase(Key{hwnd, bar});
}

}  // namespace qw::window
