// A vehicle's click menus: items 0-255, each with sub-items 0-254 that show
// only when the item says it has them. One array sorted by slot, the item's
// own entry first and its sub-items after it; texts are ids in the map's
// MenuTexts. The array is shared with every vehicle whose menus were built the
// same way (see MenuSets) and never changed in place.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace vuz {

class MenuSets;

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
  using EntryList = std::vector<Entry>;

  // One edit of the array: an entry set (added or given a new text), or an
  // item removed with its sub-items.
  struct Change {
    enum Kind : uint8_t { kSet, kRemoveItem } kind;
    bool hasSubItems;
    uint32_t slot;  // kRemoveItem: the item
    uint32_t text;
    static void ApplyTo(const Change& change, EntryList& entries);
  };

  // Items are 0-255 and sub-items 0-254. A new text for an item keeps its sub-items.
  void SetItem(MenuSets& sets, int item, uint32_t text, bool hasSubItems);
  // False when the item is not there.
  bool SetSubItem(MenuSets& sets, int item, int subItem, uint32_t text);
  // The item with its sub-items.
  void RemoveItem(MenuSets& sets, int item);
  bool Empty() const { return Entries().empty(); }
  const EntryList& Entries() const;
  // Whether the two share one array.
  bool SharesWith(const VehicleMenus& other) const { return entries_ == other.entries_; }

 private:
  std::shared_ptr<const EntryList> entries_;
};

}  // namespace vuz
