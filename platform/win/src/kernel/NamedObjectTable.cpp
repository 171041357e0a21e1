/*
 * Maps names to weak references under one mutex, so a lookup hands out a share in the object while
 * the table itself keeps nothing alive.
 */
#include "NamedObjectTable.h"

namespace qw {

NamedObjectTable& NamedObjectTable::Instance() {
  static NamedObjectTable* table = new NamedObjectTable;  // outlives other modules' static destructors
  return *table;
}

std::shared_ptr<KernelObject> NamedObjectTable::Find(const std::wstring& name) {
  std::lock_guard lock(mutex_);
  auto it = objects_.find(name);
  return it == objects_.end() ? nullptr : it->second.lock();
}

std::shared_ptr<KernelObject> NamedObjectTable::FindOrAdd(
    const std::wstring& name, const std::function<std::shared_ptr<KernelObject>()>& make, bool& existed) {
  std::lock_guard lock(mutex_);
  // Sweeping on each call keeps the map from filling with names whose objects are gone.
  std::erase_if(objects_, [](const auto& entry) { return entry.second.expired(); });
  if (auto it = objects_.find(name); it != objects_.end()) {
    existed = true;
    return it->second.lock();
  }
  existed = false;
  // `make` runs with mutex_ held, so it must not call back into this table: the mutex is not
  // recursive.
  auto object = make();
  if (object) objects_[name] = object;
  return object;
}

}  // namespace qw
