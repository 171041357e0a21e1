// GDI objects live in the process handle table: a stale handle finds nothing.
#pragma once

#include <atomic>
#include <memory>

#include "qw/KernelObject.h"
#include "win/gdi.h"

namespace qw::gdi {

class GdiObject : public KernelObject {
 public:
  explicit GdiObject(DWORD type) : type_(type) {}
  DWORD Type() const { return type_; }

  bool IsStock() const { return stock_; }
  void MarkStock() { stock_ = true; }

  // Objects selected into a device context cannot be deleted.
  void AddSelection() { selections_.fetch_add(1); }
  void RemoveSelection() { selections_.fetch_sub(1); }
  bool IsSelected() const { return selections_.load() > 0; }

 private:
  DWORD type_;
  bool stock_ = false;
  std::atomic<int> selections_{0};
};

HGDIOBJ RegisterObject(std::shared_ptr<GdiObject> object);
std::shared_ptr<GdiObject> LookupObject(HGDIOBJ handle);

template <class T>
std::shared_ptr<T> Lookup(HGDIOBJ handle) {
  return std::dynamic_pointer_cast<T>(LookupObject(handle));
}

// Removes the handle unless the object is stock or selected.
bool DeleteGdiObject(HGDIOBJ handle);

}  // namespace qw::gdi
