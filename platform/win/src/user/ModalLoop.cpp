#include "qw/ModalLoop.h"

#include <algorithm>
#include <iterator>
#include <mutex>
#include <vector>

#include "CurrentQueue.h"
#include "MessageCore.h"
#include "WindowTable.h"
#include "qw/MessageQueue.h"
#include "qw/WaitCore.h"

namespace qw {
namespace {

using user::ModalFrame;

class FrameScope {
 public:
  explicit FrameScope(ModalFrame* frame) : frame_(frame) {
    std::lock_guard lock(WaitMutex());
    user::CurrentQueue().modalFrames.push_back(frame_);
  }
  ~FrameScope() {
    std::lock_guard lock(WaitMutex());
    std::erase(user::CurrentQueue().modalFrames, frame_);
  }
  FrameScope(const FrameScope&) = delete;
  FrameScope& operator=(const FrameScope&) = delete;

 private:
  ModalFrame* frame_;
};

bool IsEnded(const ModalFrame& frame) {
  std::lock_guard lock(WaitMutex());
  return frame.ended;
}

// Messages after which the loop goes back to idle processing; paints and
// system timers do not count, as they follow from idle work itself.
bool IsIdleMessage(const MSG& msg) { return msg.message != WM_PAINT && msg.message != WM_SYSTIMER; }

// A window that gets the class library's idle message while the queue is
// empty, until it answers 0.
struct Idler {
  HWND hwnd;
  bool wants = true;
};

// The loop's own window, then the windows of the loops this one runs inside,
// innermost first: their idle work (the main window's queued tasks among it)
// goes on while a dialog or a box above them is modal.
std::vector<Idler> IdlersOf(const ModalFrame* frame) {
  std::vector<Idler> idlers{{frame->hwnd}};
  std::lock_guard lock(WaitMutex());
  const auto& frames = user::CurrentQueue().modalFrames;
  auto own = std::find(frames.rbegin(), frames.rend(), frame);
  for (auto it = own == frames.rend() ? own : std::next(own); it != frames.rend(); ++it) {
    if (!(*it)->ended && (*it)->hwnd != frame->hwnd) idlers.push_back({(*it)->hwnd});
  }
  return idlers;
}

// Sends one round of idle messages; false once no window wants more.
bool KickIdle(std::vector<Idler>& idlers, int filterCode, LPARAM count) {
  bool anyWants = false;
  for (Idler& idler : idlers) {
    if (!idler.wants || !IsWindow(idler.hwnd)) continue;
    idler.wants = SendMessageW(idler.hwnd, WM_KICKIDLE, static_cast<WPARAM>(filterCode), count) != 0;
    anyWants = anyWants || idler.wants;
  }
  return anyWants;
}

}  // namespace

int RunModalLoop(HWND hwnd, const std::function<bool()>& keepRunning, int filterCode) {
  ModalFrame frame{hwnd};
  FrameScope scope(&frame);
  auto running = [&] { return !IsEnded(frame) && IsWindow(hwnd) && (!keepRunning || keepRunning()); };
  bool idle = true;
  LPARAM idleCount = 0;
  std::vector<Idler> idlers;
  MSG msg{};
  while (running()) {
    while (idle && !PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
      if (idleCount == 0) idlers = IdlersOf(&frame);
      idle = KickIdle(idlers, filterCode, idleCount++);
      if (!running()) break;
    }
    if (!running()) break;
    do {
      if (!GetMessageW(&msg, nullptr, 0, 0)) {
        PostQuitMessage(static_cast<int>(msg.wParam));
        return -1;
      }
      if (!CallMsgFilterW(&msg, filterCode)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
      if (!running()) break;
      if (IsIdleMessage(msg)) {
        idle = true;
        idleCount = 0;
      }
    } while (PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
  }
  std::lock_guard lock(WaitMutex());
  return frame.ended ? frame.result : -1;
}

bool EndModalLoop(HWND hwnd, int result) {
  {
    std::lock_guard lock(WaitMutex());
    const user::Window* window = user::WindowTable::Instance().Find(hwnd);
    if (!window) return false;
    auto& frames = window->queue->modalFrames;
    auto it = std::find_if(frames.rbegin(), frames.rend(),
                           [hwnd](const ModalFrame* frame) { return frame->hwnd == hwnd && !frame->ended; });
    if (it == frames.rend()) return false;
    (*it)->ended = true;
    (*it)->result = result;
  }
  // Wakes the loop when it waits for a message.
  PostMessageW(hwnd, WM_NULL, 0, 0);
  return true;
}

uint64_t NextTimerDueMs() {
  std::lock_guard lock(WaitMutex());
  return user::NextTimerDue(user::CurrentQueue());
}

}  // namespace qw
