// Hook chains per thread and hook type. Call members with WaitMutex() held.
#pragma once

#include <optional>
#include <vector>

#include "win/user.h"

namespace qw::user {

struct Hook {
  HHOOK handle;
  int type;
  HOOKPROC proc;
  DWORD threadId;
};

class HookTable {
 public:
  static HookTable& Instance() {
    static HookTable* table = new HookTable;  // every message asks whether it is empty
    return *table;
  }

  HHOOK Add(int type, HOOKPROC proc, DWORD threadId);
  bool Remove(HHOOK handle);
  void RemoveThread(DWORD threadId);
  bool Empty() const { return hooks_.empty(); }
  // The first hook of the chain (after == null) or the one after `after`, in
  // the chain `after` belongs to.
  std::optional<Hook> First(int type, DWORD threadId) const;
  std::optional<Hook> After(HHOOK after) const;

 private:
  std::vector<Hook> hooks_;  // newest first
  uintptr_t nextHandle_ = 0x30000;
};

// Runs the chain of `type` for the calling thread (lock not held).
// Returns the first hook's answer; 0 when the chain is empty.
LRESULT CallHookChain(int type, int code, WPARAM wParam, LPARAM lParam);

}  // namespace qw::user
