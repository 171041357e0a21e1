#include "ClassTable.h"

#include <algorithm>

#include "AtomTable.h"

namespace qw::user {

ClassTable& ClassTable::Instance() {
  static ClassTable* table = new ClassTable;
  return *table;
}

std::shared_ptr<WindowClass> ClassTable::Add(const WNDCLASSEXW& info) {
  const std::wstring name = info.lpszClassName;
  if (Find(name.c_str())) return nullptr;
  auto windowClass = std::make_shared<WindowClass>();
  windowClass->name = name;
  windowClass->atom = AtomTable::Instance().Add(name);
  windowClass->info = info;
  windowClass->info.lpszClassName = windowClass->name.c_str();
  if (!IS_INTRESOURCE(info.lpszMenuName)) windowClass->info.lpszMenuName = nullptr;
  classes_.push_back(windowClass);
  return windowClass;
}

std::shared_ptr<WindowClass> ClassTable::Find(LPCWSTR name) const {
  if (!name) return nullptr;
  const bool byAtom = IS_INTRESOURCE(name);
  const ATOM atom = static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(name));
  for (const auto& windowClass : classes_) {
    if (byAtom ? windowClass->atom == atom : SameName(windowClass->name, name)) return windowClass;
  }
  return nullptr;
}

void ClassTable::Remove(const std::shared_ptr<WindowClass>& windowClass) {
  std::erase(classes_, windowClass);
}

}  // namespace qw::user
