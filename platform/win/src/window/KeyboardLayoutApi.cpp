// Keyboard layouts (input languages). Keys arrive as characters already, so a
// layout changes no key translation; the platform keeps which one is active
// and tells the focus window when it changes, as the system does.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <iterator>

#include "KeyboardLayouts.h"

namespace {

// English (United States) and Chinese (PRC), each with its default keyboard.
const HKL kLayouts[] = {reinterpret_cast<HKL>(0x04090409), reinterpret_cast<HKL>(0x08040804)};

std::atomic<size_t> g_active{0};

bool IndexOf(HKL hkl, size_t* index) {
  const auto found = std::find(std::begin(kLayouts), std::end(kLayouts), hkl);
  if (found == std::end(kLayouts)) return false;
  *index = static_cast<size_t>(found - std::begin(kLayouts));
  return true;
}

size_t Step(size_t from, bool forward) {
  const size_t count = std::size(kLayouts);
  return forward ? (from + 1) % count : (from + count - 1) % count;
}

}  // namespace

namespace qw::window {

LRESULT DefaultInputLanguageRequest(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  HKL wanted = reinterpret_cast<HKL>(lParam);
  if (wParam & INPUTLANGCHANGE_FORWARD) wanted = reinterpret_cast<HKL>(HKL_NEXT);
  if (wParam & INPUTLANGCHANGE_BACKWARD) wanted = reinterpret_cast<HKL>(HKL_PREV);
  ActivateKeyboardLayout(wanted, 0);
  return 0;
}

}  // namespace qw::window

WIN_EXTERN_C_BEGIN

HKL WINAPI GetKeyboardLayout(DWORD) { return kLayouts[g_active.load()]; }

int WINAPI GetKeyboardLayoutList(int nBuff, HKL* lpList) {
  const int count = static_cast<int>(std::size(kLayouts));
  if (nBuff == 0 || !lpList) return count;
  const int copied = std::min(nBuff, count);
  std::copy_n(std::begin(kLayouts), copied, lpList);
  return copied;
}

HKL WINAPI LoadKeyboardLayoutW(LPCWSTR pwszKLID, UINT Flags) {
  if (!pwszKLID) return nullptr;
  const auto id = static_cast<uintptr_t>(wcstoul(pwszKLID, nullptr, 16));
  size_t index = 0;
  const HKL hkl = reinterpret_cast<HKL>(id << 16 | (id & 0xFFFF));
  if (!IndexOf(hkl, &index)) return nullptr;
  if (Flags & KLF_ACTIVATE) ActivateKeyboardLayout(hkl, 0);
  return hkl;
}

// Returns the layout that was active, or null for a layout that is not installed.
HKL WINAPI ActivateKeyboardLayout(HKL hkl, UINT Flags) {
  const size_t previous = g_active.load();
  size_t next = previous;
  if (hkl == reinterpret_cast<HKL>(HKL_NEXT) || hkl == reinterpret_cast<HKL>(HKL_PREV)) {
    next = Step(previous, hkl == reinterpret_cast<HKL>(HKL_NEXT));
  } else if (!IndexOf(hkl, &next)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  g_active.store(next);
  if (next != previous) {
    if (HWND focus = GetFocus()) PostMessageW(focus, WM_INPUTLANGCHANGE, 0, reinterpret_cast<LPARAM>(kLayouts[next]));
  }
  return kLayouts[previous];
}

WIN_EXTERN_C_END
