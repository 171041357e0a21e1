// The process-wide table of windows and thread queues. Call every member
// with WaitMutex() held.
#pragma once

#include <array>
#include <memory>
#include <unordered_map>
#include <vector>

#include "ThreadQueue.h"
#include "Window.h"

namespace qw::user {

class WindowTable {
 public:
  static WindowTable& Instance() {
    static WindowTable* table = new WindowTable;  // outlives the thread-exit cleanup of every thread
    return *table;
  }

  Window* Find(HWND hwnd) const {
    size_t serial = 0;
    if (!SerialOf(hwnd, &serial) || serial >= nextSerial_) return nullptr;
    const Chunk* chunk = chunks_[serial / kChunkSize].get();
    return chunk ? chunk->slots[serial % kChunkSize].get() : nullptr;
  }
  // Takes the window, gives it a handle never used before, and links it into
  // its parent (at the bottom) or the top-level list (at the top).
  Window& Add(std::unique_ptr<Window> window);
  // Unlinks and frees one window; its children must be gone already.
  // Drops its queued messages and timers and clears focus, activation and capture.
  void Erase(Window& window);
  // Erases the children first, then the window.
  void EraseTree(Window& window);

  // Top-level windows in z-order, topmost first; message-only windows apart.
  const std::vector<HWND>& TopLevel() const { return topLevel_; }
  const std::vector<HWND>& MessageOnly() const { return messageOnly_; }
  std::vector<HWND>& SiblingsOf(const Window& window);
  // Links the window at the top of its siblings; a top-level window that is
  // not topmost goes below the topmost ones.
  void InsertAtTopOfBand(const Window& window);
  bool IsTopmost(HWND hwnd) const;

  ThreadQueue* QueueOfThread(DWORD threadId) const;
  void AddQueue(const std::shared_ptr<ThreadQueue>& queue);
  void RemoveQueue(DWORD threadId);
  std::vector<ThreadQueue*> Queues() const;

 private:
  // Handles are serial numbers, so the table is an array of chunks indexed
  // by serial (a message's window is found without hashing). A chunk goes
  // once all of its windows are gone.
  static constexpr size_t kChunkSize = 256;
  struct Chunk {
    std::array<std::unique_ptr<Window>, kChunkSize> slots;
    size_t live = 0;
  };
  static constexpr uintptr_t kFirstHandle = 0x20000;
  static constexpr uintptr_t kHandleStep = 2;
  static bool SerialOf(HWND hwnd, size_t* serial) {
    const uintptr_t value = reinterpret_cast<uintptr_t>(hwnd);
    if (value < kFirstHandle || (value - kFirstHandle) % kHandleStep != 0) return false;
    *serial = (value - kFirstHandle) / kHandleStep;
    return true;
  }

  std::vector<std::unique_ptr<Chunk>> chunks_;
  size_t nextSerial_ = 0;
  std::unordered_map<DWORD, std::shared_ptr<ThreadQueue>> queues_;
  std::vector<HWND> topLevel_;
  std::vector<HWND> messageOnly_;
};

}  // namespace qw::user
