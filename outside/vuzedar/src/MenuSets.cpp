#include "MenuSets.h"

#include <functional>

namespace vuz {

bool MenuSets::Edit::operator==(const Edit& other) const {
  return from == other.from && change.kind == other.change.kind && change.hasSubItems == other.change.hasSubItems &&
         change.slot == other.change.slot && change.text == other.change.text;
}

size_t MenuSets::EditHash::operator()(const Edit& edit) const {
  size_t hash = std::hash<const void*>()(edit.from);
  const uint64_t packed = (uint64_t{edit.change.slot} << 34) ^ (uint64_t{edit.change.text} << 2) ^
                          (uint64_t{edit.change.kind} << 1) ^ uint64_t{edit.change.hasSubItems};
  return hash ^ (std::hash<uint64_t>()(packed) + 0x9e3779b97f4a7c15ULL + (hash << 6) + (hash >> 2));
}

MenuSets::Shared MenuSets::Apply(const Shared& from, const VehicleMenus::Change& change) {
  const Edit edit{from.get(), change};
  const auto known = edits_.find(edit);
  if (known != edits_.end()) return known->second.to;
  auto entries = from ? std::make_shared<VehicleMenus::EntryList>(*from) : std::make_shared<VehicleMenus::EntryList>();
  VehicleMenus::Change::ApplyTo(change, *entries);
  entries->shrink_to_fit();
  Shared to = std::move(entries);
  if (edits_.size() >= kMaxRememberedEdits) edits_.clear();
  edits_.emplace(edit, Result{from, to});
  return to;
}

}  // namespace vuz
