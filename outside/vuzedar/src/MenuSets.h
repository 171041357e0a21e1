// The vehicles' menu arrays, shared. A fleet's vehicles mostly get the same
// menus through the same calls in the same order, so an edit the map has made
// to an array before yields the array it made then: vehicles built alike end
// up sharing one array, and an edit costs a lookup, not a copy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "VehicleMenus.h"

namespace vuz {

class MenuSets {
 public:
  using Shared = std::shared_ptr<const VehicleMenus::EntryList>;

  // `from` (null: no menus) with the change made; `from` itself is left as it is.
  Shared Apply(const Shared& from, const VehicleMenus::Change& change);
  size_t RememberedEdits() const { return edits_.size(); }

  // Enough for the few ways a fleet's menus are built; past it the edits are
  // forgotten (the arrays stay with their vehicles).
  static constexpr size_t kMaxRememberedEdits = 4096;

 private:
  struct Edit {
    const void* from;
    VehicleMenus::Change change;
    bool operator==(const Edit& other) const;
  };
  struct EditHash {
    size_t operator()(const Edit& edit) const;
  };
  struct Result {
    Shared from;  // held so that its address is not reused while the edit is remembered
    Shared to;
  };

  std::unordered_map<Edit, Result, EditHash> edits_;
};

}  // namespace vuz
