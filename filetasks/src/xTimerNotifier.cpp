/*
 * Runs a callback at intervals by means of a hidden utility window and a Windows timer. WindowProc
 * is static and gets only a window handle, so a map leads from the handle to its notifier. Enable
 * adds the entry and the destructor removes it; the owning thread must pump messages for the timer
 * to fire.
 */
#include "xTimerNotifier.h"

#include <map>

#include "xUtilWindow.h"

namespace {

// Used only on the UI thread.
std::map<HWND, xTimerNotifier*>& TimerWindows() {
  static std::map<HWND, xTimerNotifier*> timers;
  return timers;
}

}  // namespace

xTimerNotifier::xTimerNotifier() : m_hWnd(xCreateUtilWindow(GetModuleHandleW(nullptr), &xTimerNotifier::WindowProc)) {}

xTimerNotifier::~xTimerNotifier() {
  if (m_hWnd != nullptr) {
    if (m_bRunning) KillTimer(m_hWnd, kTimerId);
    xDestroyUtilWindow(m_hWnd);
    TimerWindows().erase(m_hWnd);
    m_hWnd = nullptr;
  }
  m_onTimer = nullptr;
}

void xTimerNotifier::Enable(bool enable) {
  // Enabling a running timer changes nothing, so a new m_nInterval takes effect only after turning
  // it off and on.
  if (enable == m_bRunning || m_hWnd == nullptr) return;
  if (enable) {
    SetTimer(m_hWnd, kTimerId, static_cast<UINT>(m_nInterval), nullptr);
    TimerWindows()[m_hWnd] = this;
  } else {
    KillTimer(m_hWnd, kTimerId);
  }
  m_bRunning = enable;
}

LRESULT CALLBACK xTimerNotifier::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER) {
    const auto entry = TimerWindows().find(window);
    if (entry != TimerWindows().end() && entry->second->m_onTimer) entry->second->m_onTimer(entry->second);
  }
  return DefWindowProcW(window, message, wParam, lParam);
}
