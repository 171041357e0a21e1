#include "VehicleMenus.h"

#include <algorithm>

#include "MenuSets.h"

namespace vuz {

namespace {

// Wider than a slot: item 256's own slot ends item 255's range.
uint32_t SlotOf(int item, int subItem) { return static_cast<uint32_t>(item * 256 + subItem + 1); }

template <typename Iterator>
Iterator Find(Iterator begin, Iterator end, uint32_t slot) {
  return std::lower_bound(begin, end, slot, [](const VehicleMenus::Entry& entry, uint32_t wanted) {
    return entry.slot < wanted;
  });
}

bool HasSlot(const VehicleMenus::EntryList& entries, uint32_t slot) {
  auto at = Find(entries.begin(), entries.end(), slot);
  return at != entries.end() && at->slot == slot;
}

}  // namespace

void VehicleMenus::Change::ApplyTo(const Change& change, VehicleMenus::EntryList& entries) {
  if (change.kind == kRemoveItem) {
    const int item = static_cast<int>(change.slot);
    entries.erase(Find(entries.begin(), entries.end(), SlotOf(item, -1)),
                  Find(entries.begin(), entries.end(), SlotOf(item + 1, -1)));
    return;
  }
  auto at = Find(entries.begin(), entries.end(), change.slot);
  if (at != entries.end() && at->slot == change.slot) {
    at->text = change.text;
    at->hasSubItems = change.hasSubItems;
  } else {
    entries.insert(at, Entry{static_cast<uint16_t>(change.slot), change.hasSubItems, change.text});
  }
}

const VehicleMenus::EntryList& VehicleMenus::Entries() const {
  static const VehicleMenus::EntryList none;
  return entries_ ? *entries_ : none;
}

void VehicleMenus::SetItem(MenuSets& sets, int item, uint32_t text, bool hasSubItems) {
  entries_ = sets.Apply(entries_, Change{Change::kSet, hasSubItems, SlotOf(item, -1), text});
}

bool VehicleMenus::SetSubItem(MenuSets& sets, int item, int subItem, uint32_t text) {
  if (!HasSlot(Entries(), SlotOf(item, -1))) return false;
  entries_ = sets.Apply(entries_, Change{Change::kSet, false, SlotOf(item, subItem), text});
  return true;
}

void VehicleMenus::RemoveItem(MenuSets& sets, int item) {
  const VehicleMenus::EntryList& entries = Entries();
  if (Find(entries.begin(), entries.end(), SlotOf(item, -1)) ==
      Find(entries.begin(), entries.end(), SlotOf(item + 1, -1))) {
    return;
  }
  entries_ = sets.Apply(entries_, Change{Change::kRemoveItem, false, static_cast<uint32_t>(item), 0});
}

}  // namespace vuz
