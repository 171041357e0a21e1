// Named events, mutexes, semaphores and mappings of this process by name. An
// object leaves the table when its last handle is gone.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "qw/KernelObject.h"

namespace qw {

class NamedObjectTable {
 public:
  static NamedObjectTable& Instance();

  std::shared_ptr<KernelObject> Find(const std::wstring& name);
  // The live object of that name (`existed` true), else the one `make` builds,
  // which is entered under the name. `make` may return null.
  std::shared_ptr<KernelObject> FindOrAdd(const std::wstring& name,
                                          const std::function<std::shared_ptr<KernelObject>()>& make,
                                          bool& existed);

 private:
  std::mutex mutex_;
  std::map<std::wstring, std::weak_ptr<KernelObject>> objects_;
};

}  // namespace qw
