#include "VehicleMenus.h"

#include <algorithm>

namespace vuz {

namespace {

// Wider than a slot: item 256's own slot ends item 255's range.
uint32_t SlotOf(int item, int subItem) { return static_cast<uint32_t>(item * 256 + subItem + 1); }

}  // namespace

std::vector<VehicleMenus::Entry>::iterator VehicleMenus::Find(uint32_t slot) {
  return std::lower_bound(entries_.begin(), entries_.end(), slot,
                          [](const Entry& entry, uint32_t wanted) { return entry.slot < wanted; });
}

void VehicleMenus::Set(uint32_t slot, uint32_t text, bool hasSubItems) {
  auto at = Find(slot);
  if (at != entries_.end() && at->slot == slot) {
    at->text = text;
    at->hasSubItems = hasSubItems;
  } else {
    entries_.insert(at, Entry{static_cast<uint16_t>(slot), hasSubItems, text});
  }
}

void VehicleMenus::SetItem(int item, uint32_t text, bool hasSubItems) { Set(SlotOf(item, -1), text, hasSubItems); }

bool VehicleMenus::SetSubItem(int item, int subItem, uint32_t text) {
  const uint32_t own = SlotOf(item, -1);
  auto at = Find(own);
  if (at == entries_.end() || at->slot != own) return false;
  Set(SlotOf(item, subItem), text, false);
  return true;
}

void VehicleMenus::RemoveItem(int item) {
  entries_.erase(Find(SlotOf(item, -1)), Find(SlotOf(item + 1, -1)));
}

}  // namespace vuz
