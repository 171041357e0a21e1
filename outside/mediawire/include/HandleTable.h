// Handles of one kind of library object: non-zero integers that are never
// reused, each naming a shared object.
#pragma once

#include <map>
#include <memory>
#include <mutex>

namespace mediawire {

template <typename T>
class HandleTable {
 public:
  int Add(std::shared_ptr<T> item) {
    std::lock_guard lock(lock_);
    const int handle = next_++;
    items_.emplace(handle, std::move(item));
    return handle;
  }
  std::shared_ptr<T> Find(int handle) const {
    std::lock_guard lock(lock_);
    auto found = items_.find(handle);
    return found == items_.end() ? nullptr : found->second;
  }
  std::shared_ptr<T> Remove(int handle) {
    std::lock_guard lock(lock_);
    auto found = items_.find(handle);
    if (found == items_.end()) return nullptr;
    auto item = std::move(found->second);
    items_.erase(found);
    return item;
  }

 private:
  mutable std::mutex lock_;
  std::map<int, std::shared_ptr<T>> items_;
  int next_ = 1;
};

}  // namespace mediawire
