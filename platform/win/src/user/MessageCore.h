// Delivery and retrieval of messages, shared by the queue functions, the
// window functions and the modal loop.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "ThreadQueue.h"
#include "core/ClockState.h"
#include "qw/WaitCore.h"

namespace qw::user {

struct MessageFilter {
  HWND hwnd = nullptr;  // null: all of the thread's; (HWND)-1: thread messages only
  UINT first = 0;
  UINT last = 0;

  bool HasNumber(UINT message) const;
  bool HasWindow(HWND target) const;  // WaitMutex() held
  bool Matches(const MSG& msg) const { return HasNumber(msg.message) && HasWindow(msg.hwnd); }
};

// Calls the procedure of `hwnd` on the calling thread, after the
// WH_CALLWNDPROC hooks when the message was sent. 0 for a dead window.
LRESULT CallWindowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool sent);

// Sends across threads or calls directly. `ok` tells whether the message was
// handled (false for a dead window, an ended thread or a time-out).
LRESULT SendWithOptions(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT smtoFlags, uint64_t deadline,
                        bool* ok);

// With the lock held: handles one message sent from another thread (the lock
// is released around the procedure). False when none waits.
bool DeliverOneSent(std::unique_lock<WaitLock>& lock, ThreadQueue& queue);

// With the lock held: handles waiting sent messages, then takes (or, without
// PM_REMOVE, copies) the next message in Windows order: posted, input,
// WM_QUIT, WM_PAINT, WM_TIMER, WM_MOUSEHOVER. Clears the queue's "new" bits.
bool RetrieveMessage(std::unique_lock<WaitLock>& lock, ThreadQueue& queue, const MessageFilter& filter,
                     UINT removeFlags, MSG* msg);

// With the lock held, without side effects: whether RetrieveMessage would find something.
bool HasMessageFor(const ThreadQueue& queue, const MessageFilter& filter);
// QS_* bits of what is waiting now.
UINT WaitingBits(const ThreadQueue& queue);
// The clock time at which the next timer falls due (kNoDeadline without timers).
uint64_t NextTimerDue(const ThreadQueue& queue);

// Blocks (lock held) until ready(), the deadline or the completion of the
// record's wait on kernel objects, delivering sent messages and waking for due
// timers on the way. Returns true unless the deadline passed.
bool WaitForQueue(std::unique_lock<WaitLock>& lock, ThreadQueue& queue, WaitRecord& record, uint64_t deadline,
                  Predicate ready);

// Call with the lock held whenever a window procedure changes or a window goes:
// it invalidates every thread's cached procedure.
void NoteWindowProcChange();

// Call with the lock held whenever what makes a window the next to paint
// changes (an update region made or emptied, shown or hidden, another parent,
// redraw switched, a window gone): the queues look for it again.
void NotePaintStateChange();

// The procedure of the window of the message last taken from the queue, so
// that dispatching it needs no second look into the window table.
struct DispatchCache {
  HWND hwnd = nullptr;
  WNDPROC proc = nullptr;
  uint64_t generation = 0;
};
extern constinit __attribute__((tls_model("initial-exec"))) thread_local DispatchCache t_dispatchCache;
// Counts changes of procedures and windows gone.
extern constinit std::atomic<uint64_t> g_procGeneration;

// Lock not held: the procedure of `hwnd` when the last message this thread
// took from its queue was for `hwnd` and no procedure changed since.
inline bool CachedProcFor(HWND hwnd, WNDPROC* proc) {
  const DispatchCache& cache = t_dispatchCache;
  if (cache.hwnd != hwnd || cache.generation != g_procGeneration.load(std::memory_order_acquire)) return false;
  *proc = cache.proc;
  return true;
}

// The clock time stamped on posted messages: the one clock, read at the
// resolution of a tick count (a few milliseconds), which is cheap.
inline uint64_t MessageTimeNow() { return CoarseClockNowMs(); }

// The message being handled for another thread's SendMessage, if any.
SentMessage* CurrentSentMessage();

}  // namespace qw::user
