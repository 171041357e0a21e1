/*
 * Moves messages from a thread's queue to its window procedures and carries sends between threads.
 * RetrieveMessage first runs what other threads have sent, then picks one message by a fixed order
 * of sources; HasMessageFor asks the same questions without taking anything, and WaitForQueue
 * sleeps between the two while still delivering sends. SendWithOptions puts a shared SentMessage
 * into the target's queue and waits until DeliverOneSent or ReplyMessage marks it replied. Queues
 * and the window table are guarded by WaitMutex(), which is released around procedures and hooks.
 * Two generation counters tell when a remembered procedure or paint candidate is out of date.
 */
#include "MessageCore.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include "CurrentQueue.h"
#include "HookTable.h"
#include "InputState.h"
#include "WindowTable.h"
#include "WindowTree.h"
#include "qw/Clock.h"
#include "qw/Platform.h"
#include "qw/WaitCore.h"

namespace qw::user {

constinit __attribute__((tls_model("initial-exec"))) thread_local DispatchCache t_dispatchCache;
// Starts at 1 while an empty DispatchCache holds 0, so a cache that was never filled cannot match,
// not even for a null window.
constinit std::atomic<uint64_t> g_procGeneration{1};
constinit std::atomic<uint64_t> g_paintGeneration{1};

namespace {

// A thread that has not looked at its queue for this long counts as hung.
constexpr uint64_t kHungAfterMs = 5000;

// libqorviwin is loaded with the program, so its thread-locals can live in the
// static TLS block (no __tls_get_addr call per message).
#define QW_FAST_TLS __attribute__((tls_model("initial-exec")))

// A stack, because a procedure handling one sent message may itself wait and be given another. The
// pointers stay valid because DeliverOneSent holds a shared_ptr until after the pop.
QW_FAST_TLS thread_local std::vector<SentMessage*> t_sentBeingHandled;

void LookUpProcOf(const ThreadQueue& queue, HWND hwnd) {
  const Window* window = WindowTable::Instance().Find(hwnd);
  // Leaving the old entry in place does no harm: it is for another window or an older generation,
  // so CachedProcFor misses and the dispatch takes the slow path.
  if (!window || window->threadId != queue.threadId) return;
  t_dispatchCache = DispatchCache{hwnd, window->proc, g_procGeneration.load(std::memory_order_relaxed)};
}

// Messages in a row for one window look it up once.
inline void RememberProcOf(const ThreadQueue& queue, HWND hwnd) {
  if (t_dispatchCache.hwnd == hwnd && t_dispatchCache.generation == g_procGeneration.load(std::memory_order_relaxed)) {
    return;
  }
  LookUpProcOf(queue, hwnd);
}

HWND const kThreadMessagesOnly = reinterpret_cast<HWND>(static_cast<intptr_t>(-1));

void CallCallWndProcHooks(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // CWPSTRUCT lists its members in reverse order, lParam first.
  CWPSTRUCT info{lParam, wParam, message, hwnd};
  CallHookChain(WH_CALLWNDPROC, HC_ACTION, TRUE, reinterpret_cast<LPARAM>(&info));
}

// Parents paint before their children, which they may paint over.
bool AncestorWaitsToPaint(const Window& window) {
  auto& table = WindowTable::Instance();
  for (const Window* ancestor = window.parent ? table.Find(window.parent) : nullptr; ancestor;
       ancestor = ancestor->parent ? table.Find(ancestor->parent) : nullptr) {
    // Only ancestors served by the same queue count; waiting for a window of another thread would
    // tie this thread to that one's pace.
    if (ancestor->hasInvalid && !ancestor->redrawOff && ancestor->queue == window.queue) return true;
  }
  return false;
}

// Returns the first window in list order that may paint now. The lock must be held for as long as
// the pointer is used.
const Window* FindPaintCandidate(const ThreadQueue& queue, const MessageFilter& filter) {
  auto& table = WindowTable::Instance();
  for (HWND hwnd : queue.windowsToPaint) {
    const Window* window = table.Find(hwnd);
    // Hidden windows keep their update regions: the cheap test first.
    if (!window || !(window->style & WS_VISIBLE)) continue;
    if (window->hasInvalid && !window->redrawOff && IsVisibleInTree(*window) && filter.HasWindow(hwnd) &&
        !AncestorWaitsToPaint(*window)) {
      return window;
    }
  }
  return nullptr;
}

// Every look at the queue asks for the next window to paint; the answer for
// all of the thread's windows is kept until a paint state changes.
const Window* PaintCandidate(const ThreadQueue& queue, const MessageFilter& filter) {
  if (queue.windowsToPaint.empty() || !filter.HasNumber(WM_PAINT)) return nullptr;
  // The remembered answer covers all windows of the thread, so a filter for one window needs its
  // own scan.
  if (filter.hwnd != nullptr) return FindPaintCandidate(queue, filter);
  const uint64_t generation = g_paintGeneration.load(std::memory_order_relaxed);
  if (queue.paintScan.generation != generation) {
    const Window* found = FindPaintCandidate(queue, filter);
    // "Nothing to paint" is remembered too, as a null handle, which spares idle threads the scan.
    queue.paintScan = PaintScan{generation, found != nullptr ? found->handle : nullptr};
  }
  // The handle is kept rather than a pointer and looked up anew, so a window that has gone gives
  // null.
  return queue.paintScan.window != nullptr ? WindowTable::Instance().Find(queue.paintScan.window) : nullptr;
}

const Timer* DueTimer(const ThreadQueue& queue, const MessageFilter& filter, uint64_t now) {
  if (!filter.HasNumber(WM_TIMER)) return nullptr;
  const Timer* earliest = nullptr;
  for (const Timer& timer : queue.timers) {
    if (timer.due > now || !filter.HasWindow(timer.hwnd)) continue;
    // The longest overdue timer wins, and equal times go to the earlier entry. At 120, with timers
    // due at 100 and 90, the one due at 90 is returned.
    if (!earliest || timer.due < earliest->due) earliest = &timer;
  }
  return earliest;
}

bool HasPosted(const ThreadQueue& queue, const MessageFilter& filter) {
  // The common filter, any window and any number, needs no walk through the ring.
  if (filter.hwnd == nullptr && filter.first == 0 && filter.last == 0) return !queue.posted.empty();
  for (size_t n = 0; n < queue.posted.size(); ++n) {
    if (filter.Matches(queue.posted[n])) return true;
  }
  return false;
}

bool TakePosted(ThreadQueue& queue, const MessageFilter& filter, bool remove, MSG* msg) {
  for (size_t n = 0; n < queue.posted.size(); ++n) {
    if (!filter.Matches(queue.posted[n])) continue;
    *msg = queue.posted[n];
    if (remove) queue.posted.RemoveAt(n);
    return true;
  }
  return false;
}

MSG MakeMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, uint64_t now) {
  return MSG{hwnd, message, wParam, lParam, static_cast<DWORD>(now), POINT{0, 0}};
}

bool TakeInput(ThreadQueue& queue, const MessageFilter& filter, bool remove, MSG* msg) {
  for (auto it = queue.input.begin(); it != queue.input.end(); ++it) {
    // The filter is applied to the message as it would be delivered, not as it was stored.
    const MSG delivered = DeliveredInput(queue, *it);
    if (!filter.Matches(delivered)) continue;
    *msg = delivered;
    if (remove) {
      // The stored entry takes the delivered form before NoteInputTaken sees it, and it is erased
      // last because both steps still use it.
      it->msg = delivered;
      NoteInputTaken(queue, *it);
      queue.input.erase(it);
    }
    return true;
  }
  return false;
}

bool HasInput(const ThreadQueue& queue, const MessageFilter& filter) {
  return std::any_of(queue.input.begin(), queue.input.end(),
                     [&](const InputMessage& input) { return filter.Matches(DeliveredInput(queue, input)); });
}

bool HoverDue(const ThreadQueue& queue, const MessageFilter& filter, uint64_t now) {
  const MouseTracking& tracking = queue.tracking;
  return (tracking.flags & TME_HOVER) && tracking.hoverDue != 0 && tracking.hoverDue <= now &&
         filter.HasNumber(WM_MOUSEHOVER) && filter.HasWindow(tracking.hwnd);
}

MSG HoverMessage(ThreadQueue& queue, bool remove, uint64_t now) {
  MouseTracking& tracking = queue.tracking;
  const InputState& input = InputState::Instance();
  POINT pt = input.cursor;
  if (const Window* window = WindowTable::Instance().Find(tracking.hwnd)) {
    // lParam carries client coordinates, while msg.pt below keeps the screen position.
    const POINT origin = ClientOriginOnScreen(*window);
    pt.x -= origin.x;
    pt.y -= origin.y;
  }
  WPARAM keys = 0;
  if (input.asyncKeys[VK_LBUTTON] & 0x80) keys |= MK_LBUTTON;
  if (input.asyncKeys[VK_RBUTTON] & 0x80) keys |= MK_RBUTTON;
  if (input.asyncKeys[VK_SHIFT] & 0x80) keys |= MK_SHIFT;
  if (input.asyncKeys[VK_CONTROL] & 0x80) keys |= MK_CONTROL;
  MSG msg = MakeMessage(tracking.hwnd, WM_MOUSEHOVER, keys, MAKELPARAM(pt.x, pt.y), now);
  msg.pt = input.cursor;
  if (remove) {
    // A hover request is used up by one message. The window is forgotten only when no other kind
    // of tracking is still asked for.
    tracking.flags &= ~static_cast<DWORD>(TME_HOVER);
    tracking.hoverDue = 0;
    if (!tracking.flags) tracking.hwnd = nullptr;
  }
  return msg;
}

// A waiting thread is not hung. If it has retrieved since the last check, the time restarts at
// this check; otherwise more than 5000 ms must have passed. With activeMs at 10000 it counts as
// hung from 15001.
bool IsHung(ThreadQueue& queue, uint64_t now) {
  if (queue.waiting) return false;
  if (queue.retrievals != queue.retrievalsSeen) {
    queue.retrievalsSeen = queue.retrievals;
    queue.activeMs = now;
    return false;
  }
  return now > queue.activeMs + kHungAfterMs;
}

}  // namespace

bool MessageFilter::HasNumber(UINT message) const {
  if (first == 0 && last == 0) return true;
  if (first <= last) return message >= first && message <= last;
  // With first above last the range is turned inside out. For 0x200 and 0x100, 0x50 and 0x300
  // match but 0x180 does not.
  return message >= first || message <= last;
}

bool MessageFilter::HasWindow(HWND target) const {
  if (hwnd == nullptr) return true;
  if (hwnd == kThreadMessagesOnly) return target == nullptr;
  // A window filter also lets through messages for its descendants, but not thread messages, whose
  // target is null.
  return target == hwnd || (target && IsDescendant(hwnd, target));
}

LRESULT CallWindowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool sent) {
  WNDPROC proc = nullptr;
  bool hooks = false;
  {
    std::lock_guard lock(WaitMutex());
    const Window* window = WindowTable::Instance().Find(hwnd);
    if (!window) return 0;
    // Copied under the lock and called outside it, since the procedure may send, post or destroy
    // windows. A hook that replaces the procedure therefore takes effect from the next message.
    proc = window->proc;
    hooks = sent && !HookTable::Instance().Empty();
  }
  if (hooks) CallCallWndProcHooks(hwnd, message, wParam, lParam);
  return proc ? proc(hwnd, message, wParam, lParam) : 0;
}

bool DeliverOneSent(std::unique_lock<WaitLock>& lock, ThreadQueue& queue) {
  if (queue.sent.empty()) return false;
  std::shared_ptr<SentMessage> sent = std::move(queue.sent.front());
  // Taken out before the lock is released, so a nested delivery inside the procedure cannot run
  // the same message twice.
  queue.sent.pop_front();
  const Window* window = WindowTable::Instance().Find(sent->hwnd);
  const bool alive = window && window->threadId == queue.threadId;
  LRESULT result = 0;
  // `window` must not be used from here on; only `alive`, worked out under the lock, is still
  // good.
  lock.unlock();
  if (alive) {
    t_sentBeingHandled.push_back(sent.get());
    result = CallWindowProcedure(sent->hwnd, sent->message, sent->wParam, sent->lParam, true);
    t_sentBeingHandled.pop_back();
  }
  lock.lock();
  // ReplyMessage may have answered already, and then its result stands and the sender has been
  // woken.
  if (!sent->replied) {
    sent->result = result;
    sent->failed = !alive;
    sent->replied = true;
    if (sent->sender) WakeParker(*sent->sender);
  }
  return true;
}

// The release pairs with the acquire in CachedProcFor, which reads the counter without the lock.
void NoteWindowProcChange() { g_procGeneration.fetch_add(1, std::memory_order_release); }

// Relaxed is enough because PaintCandidate reads the counter with the lock held.
void NotePaintStateChange() { g_paintGeneration.fetch_add(1, std::memory_order_relaxed); }

SentMessage* CurrentSentMessage() { return t_sentBeingHandled.empty() ? nullptr : t_sentBeingHandled.back(); }

bool RetrieveMessage(std::unique_lock<WaitLock>& lock, ThreadQueue& queue, const MessageFilter& filter,
                     UINT removeFlags, MSG* msg) {
  if (!queue.sent.empty()) {
    while (DeliverOneSent(lock, queue)) {
    }
  }
  // The sign of life that IsHung looks for; it counts even when nothing is found.
  queue.retrievals++;
  // Everything waiting now counts as seen, even what the filter skips, so a later wait for new
  // messages sleeps until something else arrives.
  queue.newBits = 0;
  const bool remove = (removeFlags & PM_REMOVE) != 0;
  if (TakePosted(queue, filter, remove, msg)) {
    if (remove && msg->hwnd) RememberProcOf(queue, msg->hwnd);
    return true;
  }
  if (!queue.input.empty() && TakeInput(queue, filter, remove, msg)) {
    if (remove) RememberProcOf(queue, msg->hwnd);
    return true;
  }
  // Posted messages and input are served before this point and so do not pay for reading the
  // clock.
  const uint64_t now = ClockNowMs();
  if (queue.quitPending && filter.HasNumber(WM_QUIT)) {
    *msg = MakeMessage(nullptr, WM_QUIT, static_cast<WPARAM>(queue.quitCode), 0, now);
    // A mere look leaves the flag set, so WM_QUIT is found again by the next retrieval.
    if (remove) queue.quitPending = false;
    return true;
  }
  // PM_REMOVE makes no difference here: WM_PAINT is made from the window's state and comes back
  // until the window no longer needs painting.
  if (const Window* window = PaintCandidate(queue, filter)) {
    *msg = MakeMessage(window->handle, WM_PAINT, 0, 0, now);
    return true;
  }
  if (const Timer* due = DueTimer(queue, filter, now)) {
    *msg = MakeMessage(due->hwnd, WM_TIMER, due->id, reinterpret_cast<LPARAM>(due->proc), now);
    // Counted from now, not from the missed time, so late ticks are not made up. A 100 ms timer
    // due at 1000 and taken at 1350 falls due next at 1450, with one message instead of four.
    if (remove) const_cast<Timer*>(due)->due = now + due->period;
    return true;
  }
  if (HoverDue(queue, filter, now)) {
    *msg = HoverMessage(queue, remove, now);
    return true;
  }
  return false;
}

// Must stay in step with RetrieveMessage. If it said yes to something that is never retrieved,
// GetMessageW would loop without sleeping.
bool HasMessageFor(const ThreadQueue& queue, const MessageFilter& filter) {
  const uint64_t now = ClockNowMs();
  return !queue.sent.empty() || HasPosted(queue, filter) || HasInput(queue, filter) ||
         (queue.quitPending && filter.HasNumber(WM_QUIT)) || PaintCandidate(queue, filter) ||
         DueTimer(queue, filter, now) || HoverDue(queue, filter, now);
}

UINT WaitingBits(const ThreadQueue& queue) {
  const MessageFilter all;
  UINT bits = 0;
  if (!queue.posted.empty() || queue.quitPending) bits |= QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;
  if (!queue.sent.empty()) bits |= QS_SENDMESSAGE;
  for (const InputMessage& input : queue.input) bits |= InputBitOf(input.msg.message);
  if (PaintCandidate(queue, all)) bits |= QS_PAINT;
  if (DueTimer(queue, all, ClockNowMs())) bits |= QS_TIMER;
  // A due hover is reported as mouse movement.
  if (HoverDue(queue, all, ClockNowMs())) bits |= QS_MOUSEMOVE;
  return bits;
}

uint64_t NextTimerDue(const ThreadQueue& queue) {
  // Timers due already need no wake-up: whoever wants them sees them now.
  const uint64_t now = ClockNowMs();
  uint64_t next = kNoDeadline;
  for (const Timer& timer : queue.timers) {
    // Strictly later, the counterpart of DueTimer's test. At 1000, timers due at 900, 1300 and
    // 1200 give 1200.
    if (timer.due > now) next = std::min(next, timer.due);
  }
  const MouseTracking& tracking = queue.tracking;
  if ((tracking.flags & TME_HOVER) && tracking.hoverDue > now) next = std::min(next, tracking.hoverDue);
  return next;
}

bool WaitForQueue(std::unique_lock<WaitLock>& lock, ThreadQueue& queue, WaitRecord& record, uint64_t deadline,
                  Predicate ready) {
  for (;;) {
    if (record.satisfied || ready()) return true;
    // Delivery releases the lock and anything may have changed meanwhile, so all tests start over.
    if (DeliverOneSent(lock, queue)) continue;
    if (DeadlinePassed(deadline)) return false;
    // ready() may consume what it found (an auto-reset event), so its answer
    // inside the wait is the one that counts.
    bool readyInWait = false;
    // Tells IsHung that the thread is idle by choice. It has to be cleared on the way out, before
    // any procedure runs.
    queue.waiting = true;
    queue.activeMs = ClockNowMs();
    for (;;) {
      // Sent messages are delivered by the outer loop, after `waiting` has been cleared.
      if (record.satisfied || !queue.sent.empty()) break;
      readyInWait = ready();
      if (readyInWait) break;
      const uint64_t wakeAt = std::min(deadline, NextTimerDue(queue));
      // Either the deadline or a timer has come. The outer loop tests ready() again and only then
      // gives up on the deadline; a timer nobody wants does not end the wait.
      if (DeadlinePassed(wakeAt)) break;
      SleepOnce(lock, record, wakeAt);
    }
    queue.waiting = false;
    queue.activeMs = ClockNowMs();
    if (readyInWait || record.satisfied) return true;
  }
}

LRESULT SendWithOptions(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT smtoFlags, uint64_t deadline,
                        bool* ok) {
  *ok = false;
  std::unique_lock lock(WaitMutex());
  const Window* window = WindowTable::Instance().Find(hwnd);
  if (!window) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  // Within one thread this is a plain call: the deadline and the SMTO flags have no effect.
  if (window->threadId == CurrentThreadId()) {
    lock.unlock();
    *ok = true;
    return CallWindowProcedure(hwnd, message, wParam, lParam, true);
  }
  // Shared ownership keeps the queue alive during the wait, even if the window goes.
  std::shared_ptr<ThreadQueue> target = window->queue;
  const uint64_t now = ClockNowMs();
  if ((smtoFlags & SMTO_ABORTIFHUNG) && IsHung(*target, now)) {
    SetLastError(ERROR_TIMEOUT);
    return 0;
  }
  // Shared with the receiver, which may still be working on the message after this call has timed
  // out and returned.
  auto sent = std::make_shared<SentMessage>(
      SentMessage{hwnd, message, wParam, lParam, CurrentThreadId(), &CurrentParker()});
  target->sent.push_back(sent);
  target->newBits |= QS_SENDMESSAGE;
  target->WakeOwner();
  ThreadQueue& mine = CurrentQueue();
  auto replied = [&] { return sent->replied; };
  WaitRecord record(true);
  // The normal wait keeps delivering messages sent to this thread, so two threads sending to each
  // other do not lock up. SMTO_BLOCK gives that up: WaitUntil is not handed the queue.
  const bool done = (smtoFlags & SMTO_BLOCK) ? WaitUntil(lock, deadline, replied)
                                             : WaitForQueue(lock, mine, record, deadline, replied);
  if (!done) {
    // Withdraws a message that has not been picked up. If the receiver is already handling it, it
    // has left the list and nothing is erased.
    std::erase(target->sent, sent);
    SetLastError(ERROR_TIMEOUT);
    return 0;
  }
  // Answered, but without a procedure having run: the window was gone when its turn came.
  if (sent->failed) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  *ok = true;
  return sent->result;
}

}  // namespace qw::user
