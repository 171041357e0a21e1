// The drop targets registered for windows of the process.
#pragma once

#include <ole2.h>

#include <map>
#include <mutex>

namespace qw::ole {

class DropTargetRegistry {
 public:
  static DropTargetRegistry& Instance();

  HRESULT Register(HWND hwnd, IDropTarget* target);
  HRESULT Revoke(HWND hwnd);
  // The first window from `hwnd` up its parents that has a live target; the
  // target comes back AddRef'd. Null when none.
  IDropTarget* FindFor(HWND hwnd, HWND* owner);

 private:
  // Entries of windows that died without revoking; released on the caller's thread.
  void DropDeadEntries();

  std::mutex mutex_;
  std::map<HWND, IDropTarget*> targets_;
};

}  // namespace qw::ole
