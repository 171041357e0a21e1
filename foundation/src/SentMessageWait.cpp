/*
 * Runs a call on a helper thread while the calling thread keeps answering messages sent to its
 * windows, so a call that sends them such a message does not deadlock.
 */
#include "SentMessageWait.h"

#include <windows.h>

namespace {

DWORD WINAPI RunServedCall(LPVOID parameter) {
  (*static_cast<const std::function<void()>*>(parameter))();
  return 0;
}

}  // namespace

void CallServingSentMessages(const std::function<void()>& call) {
  // The callable is passed by address, which holds because this function returns only after the
  // thread has ended.
  HANDLE thread = CreateThread(nullptr, 0, RunServedCall, const_cast<std::function<void()>*>(&call), 0, nullptr);
  if (thread == nullptr) {
    call();
    return;
  }
  DWORD woken;
  while ((woken = MsgWaitForMultipleObjects(1, &thread, FALSE, INFINITE, QS_SENDMESSAGE)) == WAIT_OBJECT_0 + 1) {
    MSG pending;
    // Peeking delivers the sent messages; nothing posted is taken.
    PeekMessageW(&pending, nullptr, 0, 0, PM_NOREMOVE);
  }
  // If the message wait itself fails, a plain wait still keeps the callable alive for the thread.
  if (woken != WAIT_OBJECT_0) WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
}
