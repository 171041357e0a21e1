// The message queue of one thread. Every field is guarded by WaitMutex().
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "MessageRing.h"
#include "qw/WaitCore.h"
#include "win/user.h"

namespace qw::user {

struct SentMessage {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD senderThreadId;
  Parker* sender = nullptr;  // woken by the reply
  bool notifyOnly = false;  // SendNotifyMessage: nobody waits for the result
  bool replied = false;
  bool failed = false;  // the receiver ended or the window was gone
  LRESULT result = 0;
};

struct Timer {
  HWND hwnd;
  UINT_PTR id;
  UINT period;
  uint64_t due;
  TIMERPROC proc;
};

// A mouse or keyboard message, with the character an injected key-down makes.
// Keys go to the window that has the thread's focus when the thread takes
// them, as on Windows: a key typed right after a click lands where the click
// put the focus, however late the thread gets to either.
struct InputMessage {
  MSG msg;
  wchar_t character = 0;
  bool toFocus = false;
};

// TrackMouseEvent of the thread.
struct MouseTracking {
  HWND hwnd = nullptr;
  DWORD flags = 0;  // TME_HOVER, TME_LEAVE, TME_NONCLIENT
  UINT hoverTime = 0;
  uint64_t hoverDue = 0;  // kNoDeadline-free: 0 when no hover is pending
};

struct ModalFrame {
  HWND hwnd;
  bool ended = false;
  int result = 0;
};

// The next window to paint as of a count of paint state changes.
struct PaintScan {
  uint64_t generation = 0;
  HWND window = nullptr;
};

class ThreadQueue {
 public:
  ThreadQueue(DWORD threadId, Parker& parker) : threadId(threadId), parker(parker) {}

  // Wakes the owner when it is blocked waiting for its queue; with the lock
  // held, once it is released.
  void WakeOwner() {
    if (waiting) WakeParker(parker);
  }
  void NoteTaken(const MSG& msg) {
    lastMessageTime = msg.time;
    lastMessagePos = msg.pt;
  }

  const DWORD threadId;
  Parker& parker;  // the owner's
  bool alive = true;
  MessageRing posted;
  std::deque<InputMessage> input;  // taken after posted messages, before WM_PAINT and WM_TIMER
  std::deque<std::shared_ptr<SentMessage>> sent;
  bool quitPending = false;
  int quitCode = 0;
  std::vector<Timer> timers;
  std::vector<HWND> windows;  // windows this thread owns, in creation order
  // Windows with an update region, in creation order (handles grow with it):
  // the next window to paint is looked for among these only.
  std::vector<HWND> windowsToPaint;
  mutable PaintScan paintScan;  // the last answer for all windows
  void AddWindowToPaint(HWND hwnd) {
    windowsToPaint.insert(std::lower_bound(windowsToPaint.begin(), windowsToPaint.end(), hwnd), hwnd);
  }
  void RemoveWindowToPaint(HWND hwnd) {
    const auto found = std::lower_bound(windowsToPaint.begin(), windowsToPaint.end(), hwnd);
    if (found != windowsToPaint.end() && *found == hwnd) windowsToPaint.erase(found);
  }
  bool waiting = false;  // the owner is blocked and must be woken for a new message
  UINT newBits = 0;  // QS_* bits of what arrived since the last look at the queue
  // Hung detection: a thread that neither waits for messages nor has taken
  // one for a while is hung. Counting is cheap; the clock is read by senders.
  uint64_t retrievals = 0;
  uint64_t retrievalsSeen = 0;
  uint64_t activeMs = 0;
  HWND focus = nullptr;
  HWND active = nullptr;
  HWND capture = nullptr;
  // Time and cursor position of the message last taken from the queue.
  DWORD lastMessageTime = 0;
  POINT lastMessagePos{};
  // Keys and buttons as of the input messages this thread has taken.
  BYTE keyState[256] = {};
  // The character of the key-down last taken, for TranslateMessage.
  InputMessage lastKeyDown{};
  MouseTracking tracking;
  std::vector<ModalFrame*> modalFrames;
};

}  // namespace qw::user
