/*
 * Keeps one process-wide map from window to drop target, holding a reference for each registered
 * entry. The exported functions forward to it, and a lookup climbs from a window through its
 * parents. A mutex guards the map, and entries of destroyed windows are swept out before each
 * registration and lookup.
 */
#include "DropTargetRegistry.h"

#include <vector>

namespace qw::ole {

DropTargetRegistry& DropTargetRegistry::Instance() {
  // Never deleted, so calls made during process exit still find it.
  static DropTargetRegistry* registry = new DropTargetRegistry;
  return *registry;
}

HRESULT DropTargetRegistry::Register(HWND hwnd, IDropTarget* target) {
  if (!target) return E_INVALIDARG;
  if (!IsWindow(hwnd)) return DRAGDROP_E_INVALIDHWND;
  DropDeadEntries();
  {
    std::lock_guard lock(mutex_);
    if (!targets_.emplace(hwnd, target).second) return DRAGDROP_E_ALREADYREGISTERED;
  }
  target->AddRef();
  return S_OK;
}

HRESULT DropTargetRegistry::Revoke(HWND hwnd) {
  IDropTarget* target = nullptr;
  {
    std::lock_guard lock(mutex_);
    const auto found = targets_.find(hwnd);
    if (found == targets_.end()) return DRAGDROP_E_NOTREGISTERED;
    target = found->second;
    targets_.erase(found);
  }
  // Released outside the lock: the last Release may run code that calls back into the registry,
  // and the mutex is not recursive.
  target->Release();
  return S_OK;
}

IDropTarget* DropTargetRegistry::FindFor(HWND hwnd, HWND* owner) {
  DropDeadEntries();
  std::lock_guard lock(mutex_);
  for (HWND window = hwnd; window; window = GetAncestor(window, GA_PARENT)) {
    const auto found = targets_.find(window);
    if (found == targets_.end()) continue;
    // Taken under the lock, so a concurrent Revoke cannot drop the last reference before the
    // caller has its own.
    found->second->AddRef();
    *owner = window;
    return found->second;
  }
  *owner = nullptr;
  return nullptr;
}

void DropTargetRegistry::DropDeadEntries() {
  std::vector<IDropTarget*> dead;
  {
    std::lock_guard lock(mutex_);
    for (auto it = targets_.begin(); it != targets_.end();) {
      if (IsWindow(it->first)) {
        ++it;
        continue;
      }
      dead.push_back(it->second);
      it = targets_.erase(it);
    }
  }
  for (IDropTarget* target : dead) target->Release();
}

}  // namespace qw::ole

WIN_EXTERN_C_BEGIN

HRESULT WINAPI RegisterDragDrop(HWND hwnd, LPDROPTARGET pDropTarget) {
  return qw::ole::DropTargetRegistry::Instance().Register(hwnd, pDropTarget);
}

HRESULT WINAPI RevokeDragDrop(HWND hwnd) { return qw::ole::DropTargetRegistry::Instance().Revoke(hwnd); }

WIN_EXTERN_C_END
