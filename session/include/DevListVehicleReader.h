// Reads one device element of a list from the JSON reader's events, without
// building a document: the first value of each member's name, the same for
// the members of the first "mdvr" member when it is an object, and of the
// arrays there their length and first items. The element is parsed in place
// in a copy the reader keeps, so its texts stay valid until the next Parse;
// one reader a thread, reused from one element to the next.
#pragma once

#include <rapidjson/reader.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

class CDevListVehicleReader {
 public:
  struct Value {
    enum class Kind : uint8_t { kOther, kInteger, kText, kObject, kArray };
    Kind kind = Kind::kOther;
    int integer = 0;              // kInteger: a value that fits 32 bits, signed or not
    const char* text = nullptr;   // kText, not zero-terminated: it may hold zero bytes
    uint32_t length = 0;          // kText: its bytes; kArray of "mdvr": its elements
    uint32_t firstItem = 0;       // kArray of "mdvr": where its kept items start
  };
  // Items kept of each array of "mdvr": no name list has more slots.
  static constexpr size_t kKeptItems = 12;

  CDevListVehicleReader();
  CDevListVehicleReader(const CDevListVehicleReader&) = delete;
  CDevListVehicleReader& operator=(const CDevListVehicleReader&) = delete;
  ~CDevListVehicleReader();

  // False when the element does not parse: the scan only passed over it.
  bool Parse(const char* text, size_t length);

  // Inline, so that a look-up by a literal name has its key made at compile time.
  template <size_t N>
  const Value* Find(const char (&name)[N]) const {
    return m_Members.Find(name, N - 1);
  }
  template <size_t N>
  const Value* FindInMdvr(const char (&name)[N]) const {
    return m_MdvrMembers.Find(name, N - 1);
  }
  // The n-th item of an array of "mdvr"; n below min(length, kKeptItems).
  const Value& Item(const Value& array, size_t n) const { return m_Items[array.firstItem + n]; }

 private:
  class Handler;

  // The members of one object by name; like FindMember, a look-up answers
  // the first member of a name. A hash table, so that reading an object by
  // some forty names does not compare every member's name each time.
  class Members {
   public:
    Members();
    void Clear();
    // Where the value of a new member goes; null for a later member of a known name.
    Value* Add(const char* name, size_t length);
    const Value* Find(const char* name, size_t length) const {
      const uint32_t slot = m_Slots[Probe(KeyOf(name, length), name, length)];
      return slot == 0 ? nullptr : &m_Entries[slot - 1].value;
    }

   private:
    static constexpr size_t kSlots = 64;  // a power of two, kept at most half full
    struct Entry {
      uint64_t key;
      const char* name;
      size_t length;
      Value value;
    };

    // The length and the first seven bytes of a name: most names differ there.
    static uint64_t KeyOf(const char* name, size_t length) {
      uint64_t key = length & 0xFF;
      for (size_t n = 0; n < 7 && n < length; ++n) key |= uint64_t{static_cast<unsigned char>(name[n])} << (8 * n + 8);
      return key;
    }
    static size_t HomeOf(uint64_t key) { return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 32); }
    // The slot of the name's entry, or the free slot where it would go.
    size_t Probe(uint64_t key, const char* name, size_t length) const {
      const size_t mask = m_Slots.size() - 1;
      size_t at = HomeOf(key) & mask;
      for (; m_Slots[at] != 0; at = (at + 1) & mask) {
        const Entry& entry = m_Entries[m_Slots[at] - 1];
        if (entry.key == key && entry.length == length && memcmp(entry.name, name, length) == 0) break;
      }
      return at;
    }
    void Grow();

    std::vector<Entry> m_Entries;   // the first member of each name, in the order met
    std::vector<uint32_t> m_Slots;  // an entry's index plus one, 0 for none
  };

  std::string m_Copy;
  rapidjson::Reader m_Reader;
  Members m_Members;
  Members m_MdvrMembers;
  std::vector<Value> m_Items;
};
