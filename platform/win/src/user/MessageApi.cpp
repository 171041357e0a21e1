// Posting, sending, retrieving and dispatching messages.
#include <algorithm>
#include <mutex>
#include <vector>

#include "AtomTable.h"
#include "CurrentQueue.h"
#include "HookTable.h"
#include "MessageCore.h"
#include "PaintState.h"
#include "WindowTable.h"
#include "qw/Clock.h"
#include "qw/Platform.h"
#include "qw/WaitCore.h"
#include "qw/Waits.h"

using namespace qw;
using namespace qw::user;

namespace {

// A filter value that asks for messages without a window. It names no real window, so
// IsValidFilterWindow accepts it before any table lookup.
HWND const kThreadMessagesOnly = reinterpret_cast<HWND>(static_cast<intptr_t>(-1));

// Inlined into PostMessageW, which every posted message passes.
[[gnu::always_inline]] inline void Enqueue(ThreadQueue& queue, const MSG& msg) {
  queue.posted.push_back(msg);
  // Both bits are set so that a wait whose mask holds either one wakes. The caller holds the lock,
  // as the push, the bits and the wake-up belong together.
  queue.newBits |= QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;
  queue.WakeOwner();
}

MSG PostedMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return MSG{hwnd, message, wParam, lParam, static_cast<DWORD>(MessageTimeNow()), POINT{0, 0}};
}

BOOL PostToAllTopLevel(UINT message, WPARAM wParam, LPARAM lParam) {
  // Works on a copy of the list, because PostMessageW takes the lock itself for each window. A
  // window that goes in between only makes its own post fail, and the result stays TRUE.
  std::vector<HWND> targets;
  {
    std::lock_guard lock(WaitMutex());
    targets = WindowTable::Instance().TopLevel();
  }
  for (HWND hwnd : targets) PostMessageW(hwnd, message, wParam, lParam);
  return TRUE;
}

bool IsValidFilterWindow(HWND hwnd) {
  if (hwnd == nullptr || hwnd == kThreadMessagesOnly) return true;
  std::lock_guard lock(WaitMutex());
  return WindowTable::Instance().Find(hwnd) != nullptr;
}

// Call with the lock released, since hooks run application code. `hooks` is sampled earlier, under
// the lock. The hooks get the caller's own MSG and may change it.
void RunGetMessageHooks(bool hooks, UINT removeFlags, MSG* msg) {
  if (hooks) CallHookChain(WH_GETMESSAGE, HC_ACTION, removeFlags & PM_REMOVE, reinterpret_cast<LPARAM>(msg));
}

// Compares the address alone, not the timer's window or id, against the timers of the calling
// thread.
bool IsRegisteredTimerProc(LPARAM proc) {
  std::lock_guard lock(WaitMutex());
  const auto& timers = CurrentQueue().timers;
  return std::any_of(timers.begin(), timers.end(),
                     [proc](const Timer& timer) { return reinterpret_cast<LPARAM>(timer.proc) == proc; });
}

bool QueueHasWakeBits(const ThreadQueue& queue, DWORD wakeMask, bool inputAvailable) {
  const UINT waiting = WaitingBits(queue);
  // Without inputAvailable, a posted message that an earlier retrieval saw and left does not
  // count, because RetrieveMessage cleared newBits. Timers, paints and sent messages are judged by
  // what is waiting now, so they count either way.
  const UINT arrived = inputAvailable ? waiting : (queue.newBits | (waiting & (QS_TIMER | QS_PAINT | QS_SENDMESSAGE)));
  return (arrived & wakeMask) != 0;
}

}  // namespace

WIN_EXTERN_C_BEGIN

BOOL WINAPI PostThreadMessageW(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam) {
  std::unique_lock lock(WaitMutex());
  ThreadQueue* queue = WindowTable::Instance().QueueOfThread(idThread);
  if (!queue || !queue->alive) {
    SetLastError(ERROR_INVALID_THREAD_ID);
    return FALSE;
  }
  Enqueue(*queue, PostedMessage(nullptr, Msg, wParam, lParam));
  return TRUE;
}

BOOL WINAPI PostMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  if (hWnd == nullptr) return PostThreadMessageW(CurrentThreadId(), Msg, wParam, lParam);
  if (hWnd == HWND_BROADCAST) return PostToAllTopLevel(Msg, wParam, lParam);
  const MSG msg = PostedMessage(hWnd, Msg, wParam, lParam);  // the clock is read before the lock is taken
  std::unique_lock lock(WaitMutex());
  const Window* window = WindowTable::Instance().Find(hWnd);
  // A window being destroyed still has its table entry, so finding it is not enough: posts to it
  // are refused as well.
  if (!window || window->destroying || !window->queue->alive) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  Enqueue(*window->queue, msg);
  return TRUE;
}

void WINAPI PostQuitMessage(int nExitCode) {
  std::lock_guard lock(WaitMutex());
  ThreadQueue& queue = CurrentQueue();
  // Only a flag is set and no message is queued, so RetrieveMessage can hold WM_QUIT back until no
  // posted or input message matches. A second call just replaces the exit code.
  queue.quitPending = true;
  queue.quitCode = nExitCode;
  queue.newBits |= QS_POSTMESSAGE;
}

LRESULT WINAPI SendMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  if (hWnd == HWND_BROADCAST) {
    std::vector<HWND> targets;
    {
      // The lock covers only the copying of the list, as the procedures must run without it. The
      // single results are dropped and a broadcast returns 0.
      std::lock_guard lock(WaitMutex());
      targets = WindowTable::Instance().TopLevel();
    }
    for (HWND hwnd : targets) SendMessageW(hwnd, Msg, wParam, lParam);
    return 0;
  }
  bool ok = false;
  return SendWithOptions(hWnd, Msg, wParam, lParam, SMTO_NORMAL, kNoDeadline, &ok);
}

LRESULT WINAPI SendMessageTimeoutW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam, UINT fuFlags, UINT uTimeout,
                                   PDWORD_PTR lpdwResult) {
  bool ok = false;
  const LRESULT result = SendWithOptions(hWnd, Msg, wParam, lParam, fuFlags, DeadlineAfter(uTimeout), &ok);
  // On failure the caller's result is set to 0, so it never keeps an old value. The return value
  // alone tells a failure from a procedure that answered 0.
  if (lpdwResult) *lpdwResult = ok ? static_cast<DWORD_PTR>(result) : 0;
  return ok ? 1 : 0;
}

BOOL WINAPI SendNotifyMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  std::unique_lock lock(WaitMutex());
  const Window* window = WindowTable::Instance().Find(hWnd);
  if (!window) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (window->threadId == CurrentThreadId()) {
    // CallWindowProcedure takes the lock itself and then runs application code, so the lock has to
    // be given up first.
    lock.unlock();
    CallWindowProcedure(hWnd, Msg, wParam, lParam, true);
    return TRUE;
  }
  auto sent = std::make_shared<SentMessage>(SentMessage{hWnd, Msg, wParam, lParam, CurrentThreadId()});
  // No sender is filled in: nobody waits for the answer, and DeliverOneSent then has no thread to
  // wake.
  sent->notifyOnly = true;
  window->queue->sent.push_back(std::move(sent));
  window->queue->newBits |= QS_SENDMESSAGE;
  window->queue->WakeOwner();
  return TRUE;
}

DWORD WINAPI InSendMessageEx(LPVOID) {
  std::lock_guard lock(WaitMutex());
  const SentMessage* sent = CurrentSentMessage();
  if (!sent) return ISMEX_NOSEND;
  DWORD flags = sent->notifyOnly ? ISMEX_NOTIFY : ISMEX_SEND;
  if (sent->replied) flags |= ISMEX_REPLIED;
  return flags;
}

BOOL WINAPI InSendMessage(void) { return InSendMessageEx(nullptr) != ISMEX_NOSEND; }

// Lets the sender go on while the procedure is still running. DeliverOneSent later sees `replied`
// set and leaves this result alone, so the procedure's own return value is dropped. A second reply
// returns FALSE.
BOOL WINAPI ReplyMessage(LRESULT lResult) {
  std::lock_guard lock(WaitMutex());
  SentMessage* sent = CurrentSentMessage();
  if (!sent || sent->replied) return FALSE;
  sent->result = lResult;
  sent->replied = true;
  if (sent->sender) WakeParker(*sent->sender);
  return TRUE;
}

BOOL WINAPI PeekMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg) {
  const MessageFilter filter{hWnd, wMsgFilterMin, wMsgFilterMax};
  std::unique_lock lock(WaitMutex());
  ThreadQueue& queue = CurrentQueue();
  if (!RetrieveMessage(lock, queue, filter, wRemoveMsg, lpMsg)) return FALSE;
  // A message that is only looked at stays in the queue, so it is not noted as taken.
  if (wRemoveMsg & PM_REMOVE) queue.NoteTaken(*lpMsg);
  const bool hooks = !HookTable::Instance().Empty();
  lock.unlock();
  RunGetMessageHooks(hooks, wRemoveMsg, lpMsg);
  return TRUE;
}

BOOL WINAPI GetMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax) {
  if (!IsValidFilterWindow(hWnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    // The BOOL result has three outcomes: -1 for a bad window, 0 for WM_QUIT and 1 for other
    // messages. Loops that test only for non-zero treat -1 as a message.
    return -1;
  }
  const MessageFilter filter{hWnd, wMsgFilterMin, wMsgFilterMax};
  std::unique_lock lock(WaitMutex());
  ThreadQueue& queue = CurrentQueue();
  WaitRecord record(true);
  // HasMessageFor also reports waiting sent messages, which yield nothing to return. The loop then
  // goes round again: RetrieveMessage delivers them, finds no match and the thread goes back to
  // waiting.
  while (!RetrieveMessage(lock, queue, filter, PM_REMOVE, lpMsg)) {
    WaitForQueue(lock, queue, record, kNoDeadline, [&] { return HasMessageFor(queue, filter); });
  }
  queue.NoteTaken(*lpMsg);
  const bool hooks = !HookTable::Instance().Empty();
  lock.unlock();
  RunGetMessageHooks(hooks, PM_REMOVE, lpMsg);
  // Read after the hooks have run, so a hook that rewrites the message also decides the return
  // value.
  return lpMsg->message == WM_QUIT ? FALSE : TRUE;
}

LRESULT WINAPI DispatchMessageW(const MSG* lpMsg) {
  if (lpMsg->message == WM_TIMER && lpMsg->lParam != 0) {
    // lParam is about to be called as code, and a WM_TIMER may also have been posted by hand. If
    // no timer of this thread has that address, the message is dropped.
    if (!IsRegisteredTimerProc(lpMsg->lParam)) return 0;
    auto proc = reinterpret_cast<TIMERPROC>(lpMsg->lParam);
    // The time is cut to 32 bits and so wraps after about 49.7 days.
    proc(lpMsg->hwnd, WM_TIMER, lpMsg->wParam, static_cast<DWORD>(ClockNowMs()));
    return 0;
  }
  if (lpMsg->hwnd == nullptr) return 0;
  if (lpMsg->message == WM_PAINT) return DispatchPaint(lpMsg->hwnd);
  WNDPROC proc = nullptr;
  // Usual path: RetrieveMessage has stored the procedure, so neither lock nor lookup is needed. On
  // a miss, CallWindowProcedure looks it up, with sent = false to keep the WH_CALLWNDPROC hooks
  // out.
  if (CachedProcFor(lpMsg->hwnd, &proc)) {
    return proc ? proc(lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam) : 0;
  }
  return CallWindowProcedure(lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam, false);
}

BOOL WINAPI WaitMessage(void) {
  std::unique_lock lock(WaitMutex());
  ThreadQueue& queue = CurrentQueue();
  WaitRecord record(true);
  // Passing false means that old posted messages, already seen by a retrieval, do not end the
  // wait; new ones do.
  WaitForQueue(lock, queue, record, kNoDeadline, [&] { return QueueHasWakeBits(queue, QS_ALLEVENTS, false); });
  return TRUE;
}

DWORD WINAPI MsgWaitForMultipleObjectsEx(DWORD nCount, const HANDLE* pHandles, DWORD dwMilliseconds,
                                         DWORD dwWakeMask, DWORD dwFlags) {
  WaitObjects objects;
  // At most 63 handles: the index after the last one is needed to report messages.
  if (nCount > MAXIMUM_WAIT_OBJECTS - 1 || !objects.Resolve(pHandles, nCount)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
  }
  const bool waitAll = (dwFlags & MWMO_WAITALL) != 0;
  const bool inputAvailable = (dwFlags & MWMO_INPUTAVAILABLE) != 0;
  const DWORD threadId = CurrentThreadId();
  // Zero asks for a poll: WaitForQueue tests once, delivers sent messages and returns without
  // sleeping.
  const uint64_t deadline = dwMilliseconds == 0 ? 0 : DeadlineAfter(dwMilliseconds);
  std::unique_lock lock(WaitMutex());
  ThreadQueue& queue = CurrentQueue();
  WaitRecord record(true);
  ObjectWaitScope registered(record, objects, waitAll, threadId);
  int index = -1;
  bool abandoned = false;
  const bool ready = WaitForQueue(lock, queue, record, deadline, [&] {
    // Runs again at each wake-up and may take the objects it finds. Objects are tried before the
    // message bits, so they win when both are ready.
    if (nCount > 0) index = TryAcquireWaitables(objects.Data(), nCount, waitAll, threadId, &abandoned);
    return index >= 0 || QueueHasWakeBits(queue, dwWakeMask, inputAvailable);
  });
  // The wait may have been completed through the record instead of the lambda, and then the index
  // and the abandoned flag are found there.
  if (record.satisfied) {
    index = record.index;
    abandoned = record.abandoned;
  }
  NoteAcquired(objects.Data(), nCount, index, waitAll);
  if (!ready) return WAIT_TIMEOUT;
  if (index >= 0) return (abandoned ? WAIT_ABANDONED_0 : WAIT_OBJECT_0) + static_cast<DWORD>(index);
  // With two handles, 0 and 1 name an object and 2 means that messages are waiting.
  return WAIT_OBJECT_0 + nCount;
}

DWORD WINAPI MsgWaitForMultipleObjects(DWORD nCount, const HANDLE* pHandles, BOOL fWaitAll, DWORD dwMilliseconds,
                                       DWORD dwWakeMask) {
  return MsgWaitForMultipleObjectsEx(nCount, pHandles, dwMilliseconds, dwWakeMask, fWaitAll ? MWMO_WAITALL : 0);
}

DWORD WINAPI GetQueueStatus(UINT flags) {
  std::lock_guard lock(WaitMutex());
  ThreadQueue& queue = CurrentQueue();
  const UINT current = WaitingBits(queue) & flags;
  const UINT arrived = queue.newBits & flags;
  queue.newBits = 0;
  // The low word holds what arrived since the bits were last cleared, the high word what is
  // waiting now.
  return MAKELONG(arrived, current);
}

DWORD WINAPI GetMessagePos(void) {
  std::lock_guard lock(WaitMutex());
  const POINT pt = CurrentQueue().lastMessagePos;
  // Each coordinate is cut to 16 bits; left of or above the primary screen they are negative, so
  // callers must read the halves as signed.
  return static_cast<DWORD>(MAKELONG(pt.x, pt.y));
}

LONG WINAPI GetMessageTime(void) {
  std::lock_guard lock(WaitMutex());
  return static_cast<LONG>(CurrentQueue().lastMessageTime);
}

UINT WINAPI RegisterWindowMessageW(LPCWSTR lpString) {
  const ATOM atom = lpString ? AtomTable::Instance().Add(lpString) : 0;
  if (!atom) SetLastError(ERROR_INVALID_PARAMETER);
  return atom;
}

// Shares the atom table with window messages, so the same string gives the same number for both.
UINT WINAPI RegisterClipboardFormatW(LPCWSTR lpszFormat) { return RegisterWindowMessageW(lpszFormat); }

WIN_EXTERN_C_END
