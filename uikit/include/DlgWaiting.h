// CDlgWaiting: the one waiting pop-up of the client. A borderless, topmost,
// colour-keyed window on a thread of its own plays the skin's "loading.gif"
// while the user interface thread is busy. While it is shown the registered
// windows are disabled; shows nest, and the last hide enables them again and
// brings the main window to the front. A time-out hides it by itself.
#pragma once

#include <windows.h>

#include <atomic>
#include <list>
#include <utility>
#include <vector>

#include "MutexLock.h"
#include "StaticObject.h"

namespace Gdiplus {
class Image;
}

#define WM_WAITING_SHOW 1124

class CDlgWaiting : public CStaticObject<CDlgWaiting> {
 public:
  static void Start();
  static void Shutdown();

  // Shows (non-zero) or hides once; returns whether the window was visible
  // before, or 0 when nothing was done.
  int Show(int flag);
  // Registers (or, with the flag clear, unregisters) the calling thread's main
  // window, stores the time-out and shows.
  void ShowWaitingWindow(DWORD timeoutMs, BOOL disableMainWindow);
  void AddWnd(HWND hwnd);
  void RemoveWnd(HWND hwnd);

  HWND GetSafeHwnd() const { return m_hWnd; }
  LONG GetShowCount() const { return m_nShowCount.load(); }
  int GetFrameCount() const { return m_nFrameCount; }
  int GetCurrentFrame() const { return m_nCurFrame; }
  // How long a caller waits for the window thread to have its window ready.
  static constexpr DWORD kReadyWaitMs = 10000;

  ~CDlgWaiting() override;

 private:
  friend class CStaticObject<CDlgWaiting>;
  CDlgWaiting();

  static DWORD WINAPI ThreadProc(LPVOID param);
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  void StartThread();
  void StopThread();
  void SetUp(HWND hwnd);
  void LoadAnimation(HWND hwnd);
  void NextFrame(HWND hwnd);
  void ShowOnWindowThread(HWND hwnd, BOOL show, DWORD timeoutMs);
  void FreeFrames();
  UINT FrameDelayMs(int frame) const;
  std::vector<HWND> ListedWindows();

  HWND m_hWnd = nullptr;
  int m_nCurFrame = 0;
  int m_nFrameCount = 0;
  std::atomic<LONG> m_nShowCount{0};
  HANDLE m_hReady = nullptr;
  HANDLE m_hThread = nullptr;
  std::vector<BYTE> m_delayBuffer;
  std::vector<std::pair<HDC, HBITMAP>> m_frames;
  BOOL m_bTimeout = TRUE;
  DWORD m_dwTimeout = 60000;
  COLORREF m_clrKey = RGB(255, 255, 255);
  Gdiplus::Image* m_pImage = nullptr;
  const UINT* m_pDelays = nullptr;
  CMutexLock m_lock;
  std::list<HWND> m_listWnd;
};
