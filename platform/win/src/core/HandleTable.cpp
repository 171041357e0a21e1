#include <atomic>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

#include "qw/KernelObject.h"

namespace qw {
namespace {

struct HandleTable {
  std::shared_mutex mutex;
  std::unordered_map<uintptr_t, std::shared_ptr<KernelObject>> entries;
  std::atomic<uintptr_t> next{0x1000};
};

HandleTable& Table() {
  static HandleTable* table = new HandleTable;  // outlives static destructors of other modules
  return *table;
}

}  // namespace

HANDLE RegisterHandle(std::shared_ptr<KernelObject> object) {
  if (!object) return nullptr;
  auto& table = Table();
  const uintptr_t value = table.next.fetch_add(4);
  std::unique_lock lock(table.mutex);
  table.entries.emplace(value, std::move(object));
  return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<KernelObject> LookupHandle(HANDLE handle) {
  auto& table = Table();
  std::shared_lock lock(table.mutex);
  auto it = table.entries.find(reinterpret_cast<uintptr_t>(handle));
  return it == table.entries.end() ? nullptr : it->second;
}

bool CloseHandleEntry(HANDLE handle) {
  std::shared_ptr<KernelObject> object;
  {
    auto& table = Table();
    std::unique_lock lock(table.mutex);
    auto it = table.entries.find(reinterpret_cast<uintptr_t>(handle));
    if (it == table.entries.end()) return false;
    object = std::move(it->second);
    table.entries.erase(it);
  }
  if (object.use_count() == 1) object->OnLastHandleClosed();
  return true;
}

HANDLE DuplicateHandleEntry(HANDLE handle) { return RegisterHandle(LookupHandle(handle)); }

}  // namespace qw
