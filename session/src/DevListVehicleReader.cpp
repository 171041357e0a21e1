#include "DevListVehicleReader.h"

#include <algorithm>

// Keeps the element's members while the reader walks it. Only three levels
// matter: the element, its "mdvr" object and the arrays of that; values
// deeper in are passed over, and so is every later member of a known name.
class CDevListVehicleReader::Handler : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, Handler> {
 public:
  explicit Handler(CDevListVehicleReader& reader) : m_Reader(reader) {}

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
    value.text = text;
    value.length = length;
    return Scalar(value);
  }
  bool Key(const char* name, rapidjson::SizeType length, bool) {
    m_pKey = name;
    m_nKeyLength = length;
    return true;
  }
  bool StartObject() { return Open(Value::Kind::kObject); }
  bool EndObject(rapidjson::SizeType) { return Close(); }
  bool StartArray() { return Open(Value::Kind::kArray); }
  bool EndArray(rapidjson::SizeType) { return Close(); }

 private:
  // What the container open at a level is to the element.
  enum class Scope : uint8_t { kPassedOver, kElement, kMdvr, kNameList };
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
    if (current == Scope::kMdvr && kind == Value::Kind::kArray) return Scope::kNameList;
    return Scope::kPassedOver;
  }

  CDevListVehicleReader& m_Reader;
  const char* m_pKey = nullptr;
  size_t m_nKeyLength = 0;
  size_t m_nDepth = 0;  // containers open
  Scope m_Scopes[kScopes] = {};
  Value* m_pList = nullptr;  // the array of "mdvr" open at the name-list level
};

CDevListVehicleReader::CDevListVehicleReader() = default;
CDevListVehicleReader::~CDevListVehicleReader() = default;

bool CDevListVehicleReader::Parse(const char* text, size_t length) {
  m_Members.Clear();
  m_MdvrMembers.Clear();
  m_Items.clear();
  m_Copy.assign(text, length);
  rapidjson::InsituStringStream stream(m_Copy.data());
  Handler handler(*this);
  m_Reader.Parse<rapidjson::kParseInsituFlag | rapidjson::kParseIterativeFlag>(stream, handler);
  return !m_Reader.HasParseError();
}

CDevListVehicleReader::Members::Members() : m_Slots(kSlots, 0) {}

void CDevListVehicleReader::Members::Clear() {
  m_Entries.clear();
  if (m_Slots.size() > kSlots) m_Slots.resize(kSlots);
  std::fill(m_Slots.begin(), m_Slots.end(), 0);
}

CDevListVehicleReader::Value* CDevListVehicleReader::Members::Add(const char* name, size_t length) {
  const uint64_t key = KeyOf(name, length);
  const size_t at = Probe(key, name, length);
  if (m_Slots[at] != 0) return nullptr;
  m_Entries.push_back(Entry{key, name, length, Value{}});
  if (2 * m_Entries.size() > m_Slots.size()) {
    Grow();
  } else {
    m_Slots[at] = static_cast<uint32_t>(m_Entries.size());
  }
  return &m_Entries.back().value;
}

// Twice the slots, every entry placed anew: the names are all different.
void CDevListVehicleReader::Members::Grow() {
  m_Slots.assign(2 * m_Slots.size(), 0);
  for (size_t entry = 0; entry < m_Entries.size(); ++entry) {
    const Entry& placed = m_Entries[entry];
    m_Slots[Probe(placed.key, placed.name, placed.length)] = static_cast<uint32_t>(entry + 1);
  }
}
