// A vehicle's click menus: items 0-255, each with sub-items 0-254 that show
// only when the item says it has them. One array sorted by slot, the item's
// own entry first and its sub-items after it; texts are ids in the map's
// MenuTexts.
#pragma once

#include <cstdint>
#include <vector>

namespace vuz {

class VehicleMenus {
 public:
  struct Entry {
    uint16_t slot;  // item * 256 + sub-item + 1; the item's own entry is item * 256
    bool hasSubItems;
    uint32_t text;
    int Item() const { return slot >> 8; }
    bool IsSubItem() const { return (slot & 0xFF) != 0; }
    int SubItem() const { return (slot & 0xFF) - 1; }
  };

  // Items are 0-255 and sub-items 0-254. A new text for an item keeps its sub-items.
  void SetItem(int item, uint32_t text, bool hasSubItems);
  // False when the item is not there.
  bool SetSubItem(int item, int subItem, uint32_t text);
  // The item with its sub-items.
  void RemoveItem(int item);
  bool Empty() const { return entries_.empty(); }
  const std::vector<Entry>& Entries() const { return entries_; }

 private:
  std::vector<Entry>::iterator Find(uint32_t slot);
  void Set(uint32_t slot, uint32_t text, bool hasSubItems);

  std::vector<Entry> entries_;
};

}  // namespace vuz
