// Registered window classes, by case-insensitive name or atom. Call members
// with WaitMutex() held.
#pragma once

#include <memory>
#include <vector>

#include "WindowClass.h"

namespace qw::user {

class ClassTable {
 public:
  static ClassTable& Instance();

  // Null when a class of that name exists.
  std::shared_ptr<WindowClass> Add(const WNDCLASSEXW& info);
  // `name` is a class name or an atom made with MAKEINTATOM.
  std::shared_ptr<WindowClass> Find(LPCWSTR name) const;
  void Remove(const std::shared_ptr<WindowClass>& windowClass);

 private:
  std::vector<std::shared_ptr<WindowClass>> classes_;
};

}  // namespace qw::user
