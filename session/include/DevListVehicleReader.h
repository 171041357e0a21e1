// Reads one device element of a list from the JSON reader's events, without
// building a document: the first value of each member's name, the same for
// the members of the first "mdvr" member when it is an object, and of the
// arrays there their length and first items, and the members of each object
// of its "devs" array that make a device record. The element is either parsed
// on its own, in place in a copy the reader keeps, or handed over event by
// event from the parse of the whole list (a Handler), its texts copied; they
// stay valid until the next element. One reader a thread, reused from one
// element to the next.
#pragma once

#include <rapidjson/reader.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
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
  // An object of "devs": the first value of each member a device record takes.
  struct Device {
    Value id, idno, simCard, deviceType, deviceSubType, channelCount, ioCount, sensorCount, module, main, online;
    uint16_t met = 0;  // a bit for each member above kept
  };

  CDevListVehicleReader();
  CDevListVehicleReader(const CDevListVehicleReader&) = delete;
  CDevListVehicleReader& operator=(const CDevListVehicleReader&) = delete;
  ~CDevListVehicleReader();

  // False when the element does not parse.
  bool Parse(const char* text, size_t length);

  // Takes an element's events from a parse of the text it lies in, from its
  // opening brace to its closing one; a new Handler for each element.
  class Handler;
  Handler Begin();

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
  // The objects of the element's "devs" array, in their order.
  const std::vector<Device>& Devices() const { return m_Devices; }

 private:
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

  // Texts of an element handed over by events, kept in blocks that do not
  // move while more are added.
  struct Block {
    std::unique_ptr<char[]> bytes;
    size_t size;
  };
  static constexpr size_t kBlockBytes = 4096;

  void Clear();
  const char* Keep(const char* text, size_t length);
  // The place of a member of a "devs" object; null for a member not read or met before.
  static Value* DeviceMember(Device& device, const char* name, size_t length);

  std::string m_Copy;
  std::vector<Block> m_Blocks;
  size_t m_nBlock = 0;
  size_t m_nBlockUsed = 0;
  rapidjson::Reader m_Reader;
  Members m_Members;
  Members m_MdvrMembers;
  std::vector<Value> m_Items;
  std::vector<Device> m_Devices;
};

// Keeps the element's members while the reader walks it. Only three levels
// matter: the element, its "mdvr" object and the arrays of that, or its
// "devs" array and the objects in it; values
// deeper in are passed over, and so is every later member of a known name.
// A parse that is not in place hands texts and names over only for the call:
// those are kept.
class CDevListVehicleReader::Handler : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, Handler> {
 public:
  Handler(CDevListVehicleReader& reader, bool keepTexts) : m_Reader(reader), m_bKeepTexts(keepTexts) {}

  bool Null() { return Scalar(Value{}); }
  bool Bool(bool) { return Scalar(Value{}); }
  bool Int(int number) { return Scalar(Integer(number)); }
  bool Uint(unsigned number) { return Scalar(Integer(static_cast<int>(number))); }
  bool Int64(int64_t) { return Scalar(Value{}); }
  bool Uint64(uint64_t) { return Scalar(Value{}); }
  bool Double(double) { return Scalar(Value{}); }
  bool String(const char* text, rapidjson::SizeType length, bool) {
    Value value;
    value.kind = Value::Kind::kText;
    value.text = m_bKeepTexts ? m_Reader.Keep(text, length) : text;
    value.length = length;
    return Scalar(value);
  }
  bool Key(const char* name, rapidjson::SizeType length, bool) {
    m_pKey = m_bKeepTexts ? m_Reader.Keep(name, length) : name;
    m_nKeyLength = length;
    return true;
  }
  bool StartObject() { return Open(Value::Kind::kObject); }
  bool EndObject(rapidjson::SizeType) { return Close(); }
  bool StartArray() { return Open(Value::Kind::kArray); }
  bool EndArray(rapidjson::SizeType) { return Close(); }

 private:
  // What the container open at a level is to the element.
  enum class Scope : uint8_t { kPassedOver, kElement, kMdvr, kNameList, kDevs, kDevice };
  static constexpr size_t kScopes = 4;  // the element's level and two below it

  static Value Integer(int number) {
    Value value;
    value.kind = Value::Kind::kInteger;
    value.integer = number;
    return value;
  }

  bool Scalar(const Value& value) {
    if (Value* slot = Place(value.kind)) *slot = value;
    return true;
  }

  bool Open(Value::Kind kind) {
    if (Current() == Scope::kDevs) return OpenDevice(kind);
    Value* slot = Place(kind);
    if (slot != nullptr) slot->kind = kind;
    const Scope scope = ScopeOf(kind, slot);
    ++m_nDepth;
    if (m_nDepth < kScopes) m_Scopes[m_nDepth] = scope;
    if (scope == Scope::kNameList) {
      slot->firstItem = static_cast<uint32_t>(m_Reader.m_Items.size());
      m_pList = slot;
    }
    return true;
  }

  // An object of "devs" starts a device; anything else there is passed over.
  bool OpenDevice(Value::Kind kind) {
    ++m_nDepth;
    const bool device = kind == Value::Kind::kObject;
    if (device) m_Reader.m_Devices.emplace_back();
    if (m_nDepth < kScopes) m_Scopes[m_nDepth] = device ? Scope::kDevice : Scope::kPassedOver;
    return true;
  }

  bool Close() {
    --m_nDepth;
    return true;
  }

  Scope Current() const { return m_nDepth < kScopes ? m_Scopes[m_nDepth] : Scope::kPassedOver; }

  // Where a value met at the current level is kept; null when it is passed over.
  Value* Place(Value::Kind kind) {
    switch (Current()) {
      case Scope::kElement:
        return m_Reader.m_Members.Add(m_pKey, m_nKeyLength);
      case Scope::kMdvr:
        return m_Reader.m_MdvrMembers.Add(m_pKey, m_nKeyLength);
      case Scope::kNameList:
        if (m_pList->length++ < kKeptItems) {
          m_Reader.m_Items.emplace_back();
          m_Reader.m_Items.back().kind = kind;
          return &m_Reader.m_Items.back();
        }
        return nullptr;
      case Scope::kDevice:
        return DeviceMember(m_Reader.m_Devices.back(), m_pKey, m_nKeyLength);
      case Scope::kDevs:
      case Scope::kPassedOver:
        break;
    }
    return nullptr;
  }

  // The scope of a container opened at the current level, kept in `slot`.
  Scope ScopeOf(Value::Kind kind, const Value* slot) const {
    if (m_nDepth == 0) return kind == Value::Kind::kObject ? Scope::kElement : Scope::kPassedOver;
    if (slot == nullptr) return Scope::kPassedOver;
    const Scope current = Current();
    const bool mdvr = m_nKeyLength == 4 && memcmp(m_pKey, "mdvr", 4) == 0;
    if (current == Scope::kElement && kind == Value::Kind::kObject && mdvr) return Scope::kMdvr;
    const bool devs = m_nKeyLength == 4 && memcmp(m_pKey, "devs", 4) == 0;
    if (current == Scope::kElement && kind == Value::Kind::kArray && devs) return Scope::kDevs;
    if (current == Scope::kMdvr && kind == Value::Kind::kArray) return Scope::kNameList;
    return Scope::kPassedOver;
  }

  CDevListVehicleReader& m_Reader;
  const bool m_bKeepTexts;
  const char* m_pKey = nullptr;
  size_t m_nKeyLength = 0;
  size_t m_nDepth = 0;  // containers open
  Scope m_Scopes[kScopes] = {};
  Value* m_pList = nullptr;  // the array of "mdvr" open at the name-list level
};
