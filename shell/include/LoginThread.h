// The login thread: one per process. It runs the login window modally; the
// window sets the ready event once it is up, which lets the application open
// the main window, and the main window waits for the thread's end before it
// reads the login result.
#pragma once

#include <windows.h>

class CLoginThread {
 public:
  // What the thread runs: builds the login window and runs it modally.
  using Runner = void (*)();

  // Creates the ready event when missing and, when no thread exists yet, the
  // thread, then waits for the event without a time limit. True only when the
  // wait succeeded.
  static bool Start(Runner runner);
  static void SetReady();
  // The manual-reset event the login window sets once it is up.
  static HANDLE GetReadyEvent() { return m_hReady; }
  static bool WaitReady();
  static bool WaitEnd();
  // Closes the thread handle, then the event, and clears both.
  static void Close();

 private:
  static DWORD WINAPI ThreadProc(LPVOID param);

  static HANDLE m_hReady;
  static HANDLE m_hThread;
};
