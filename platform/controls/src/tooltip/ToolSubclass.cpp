/*
 * Lets tooltips see the mouse messages of the windows they serve by replacing those windows'
 * procedures. A table behind one lock maps each window to its former procedure and its tooltips.
 * Add installs Procedure with the first tooltip and Remove takes it out with the last; in between,
 * Procedure relays mouse messages and then calls the former procedure.
 */
#include "tooltip/ToolSubclass.h"

#include <commctrl.h>

#include <algorithm>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace qc {
namespace {

struct Entry {
  WNDPROC previous = nullptr;
  std::vector<HWND> tooltips;
};

std::mutex& Lock() {
  static std::mutex lock;
  return lock;
}

std::unordered_map<HWND, Entry>& Entries() {
  static std::unordered_map<HWND, Entry> entries;
  return entries;
}

bool IsRelayed(UINT message) {
  return (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST && message != WM_MOUSEWHEEL &&
          message != WM_MOUSEHWHEEL) ||
         message == WM_NCMOUSEMOVE;
}

}  // namespace

void ToolSubclass::Add(HWND window, HWND tooltip) {
  if (!IsWindow(window)) return;
  std::lock_guard<std::mutex> guard(Lock());
  auto [entry, added] = Entries().try_emplace(window);
  // Only a new entry is subclassed; a second time would save Procedure as its own predecessor and
  // make it call itself endlessly.
  if (added) {
    entry->second.previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ToolSubclass::Procedure)));
  }
  auto& tips = entry->second.tooltips;
  if (std::find(tips.begin(), tips.end(), tooltip) == tips.end()) tips.push_back(tooltip);
}

void ToolSubclass::Remove(HWND window, HWND tooltip) {
  std::lock_guard<std::mutex> guard(Lock());
  auto found = Entries().find(window);
  if (found == Entries().end()) return;
  auto& tips = found->second.tooltips;
  tips.erase(std::remove(tips.begin(), tips.end(), tooltip), tips.end());
  const auto current = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_WNDPROC));
  // If someone else has subclassed the window since, restoring would cut them out, so the entry
  // stays and messages just pass through.
  if (tips.empty() && current == &ToolSubclass::Procedure) {
    SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(found->second.previous));
    Entries().erase(found);
  }
}

LRESULT CALLBACK ToolSubclass::Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  WNDPROC previous = nullptr;
  std::vector<HWND> tips;
  {
    std::lock_guard<std::mutex> guard(Lock());
    auto found = Entries().find(hwnd);
    if (found == Entries().end()) return DefWindowProcW(hwnd, message, wParam, lParam);
    previous = found->second.previous;
    // Copied so the lock is released before any message is sent; a handler that called Add or
    // Remove would otherwise block on it.
    tips = found->second.tooltips;
    // The window's last message: the entry goes now, while the copied procedure still serves the
    // final call.
    if (message == WM_NCDESTROY) {
      Entries().erase(found);
      SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
    }
  }
  if (IsRelayed(message)) {
    MSG relayed{hwnd, message, wParam, lParam, 0, {}};
    for (HWND tip : tips) {
      if (IsWindow(tip)) SendMessageW(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relayed));
    }
  }
  return CallWindowProcW(previous, hwnd, message, wParam, lParam);
}

}  // namespace qc
