#include "HookTable.h"

#include <algorithm>
#include <mutex>

#include "qw/Platform.h"
#include "qw/WaitCore.h"

namespace qw::user {

HHOOK HookTable::Add(int type, HOOKPROC proc, DWORD threadId) {
  const HHOOK handle = reinterpret_cast<HHOOK>(nextHandle_);
  nextHandle_ += 4;
  hooks_.insert(hooks_.begin(), Hook{handle, type, proc, threadId});
  return handle;
}

bool HookTable::Remove(HHOOK handle) {
  return std::erase_if(hooks_, [handle](const Hook& hook) { return hook.handle == handle; }) > 0;
}

void HookTable::RemoveThread(DWORD threadId) {
  std::erase_if(hooks_, [threadId](const Hook& hook) { return hook.threadId == threadId; });
}

std::optional<Hook> HookTable::First(int type, DWORD threadId) const {
  for (const Hook& hook : hooks_) {
    if (hook.type == type && hook.threadId == threadId) return hook;
  }
  return std::nullopt;
}

std::optional<Hook> HookTable::After(HHOOK after) const {
  auto it = std::find_if(hooks_.begin(), hooks_.end(), [after](const Hook& hook) { return hook.handle == after; });
  if (it == hooks_.end()) return std::nullopt;
  const Hook current = *it;
  for (++it; it != hooks_.end(); ++it) {
    if (it->type == current.type && it->threadId == current.threadId) return *it;
  }
  return std::nullopt;
}

LRESULT CallHookChain(int type, int code, WPARAM wParam, LPARAM lParam) {
  std::optional<Hook> first;
  {
    std::lock_guard lock(WaitMutex());
    auto& table = HookTable::Instance();
    if (table.Empty()) return 0;
    first = table.First(type, CurrentThreadId());
  }
  return first ? first->proc(code, wParam, lParam) : 0;
}

}  // namespace qw::user
