#include "DevListScan.h"

#include "DevListText.h"

#include <rapidjson/reader.h>

#include <climits>
#include <optional>
#include <string_view>

namespace {

// The members of the root that decide whether the list is used, and the
// arrays of "data" whose elements are noted. Only a member's first
// occurrence counts, as a look-up by name finds the first.
enum class Array { kNone, kDevices, kGroups };

// A whole text as the reader's input stream; past its end it reads zeros.
class WholeText {
 public:
  using Ch = char;

  WholeText(const char* text, size_t length) : m_pBase(text), m_pNext(text), m_pEnd(text + length) {}
  Ch Peek() const { return m_pNext != m_pEnd ? *m_pNext : '\0'; }
  Ch Take() { return m_pNext != m_pEnd ? *m_pNext++ : '\0'; }
  size_t Tell() const { return static_cast<size_t>(m_pNext - m_pBase); }

  // Unused by a reader that does not parse in place.
  Ch* PutBegin() { return nullptr; }
  void Put(Ch) {}
  void Flush() {}
  size_t PutEnd(Ch*) { return 0; }

 private:
  const char* m_pBase;
  const char* m_pNext;
  const char* m_pEnd;
};

}  // namespace

template <class Stream>
class CDevListScan::Handler : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, Handler<Stream>> {
 public:
  Handler(CDevListScan& scan, Stream& stream, Listener& listener)
      : m_Scan(scan), m_Stream(stream), m_Listener(listener) {}

  // True when the root is an object with a "result" that is not a non-zero
  // 32-bit integer and a "data" that is an object.
  bool Usable() const { return m_bRootObject && m_bResultSeen && !m_bResultFails && m_bDataIsObject; }

  // Inside a device element every event is the element's.
  bool Default() {
    OnValue(Kind::kOther);
    return true;
  }
  bool Null() { return InElement() ? m_pElement->Null() : Default(); }
  bool Bool(bool value) { return InElement() ? m_pElement->Bool(value) : Default(); }
  bool Int64(int64_t value) { return InElement() ? m_pElement->Int64(value) : Default(); }
  bool Uint64(uint64_t value) { return InElement() ? m_pElement->Uint64(value) : Default(); }
  bool Double(double value) { return InElement() ? m_pElement->Double(value) : Default(); }
  bool String(const char* text, rapidjson::SizeType length, bool copy) {
    return InElement() ? m_pElement->String(text, length, copy) : Default();
  }
  bool Int(int value) {
    if (InElement()) return m_pElement->Int(value);
    OnValue(value != 0 ? Kind::kNonZeroInt : Kind::kOther);
    return true;
  }
  bool Uint(unsigned value) {
    if (InElement()) return m_pElement->Uint(value);
    OnValue(value != 0 && value <= static_cast<unsigned>(INT_MAX) ? Kind::kNonZeroInt : Kind::kOther);
    return true;
  }
  // The reader reuses the key's memory, so the key is classified at once.
  bool Key(const char* name, rapidjson::SizeType length, bool copy) {
    if (InElement()) return m_pElement->Key(name, length, copy);
    const std::string_view key(name, length);
    m_Key = key == "result"    ? Name::kResult
            : key == "data"    ? Name::kData
            : key == "devices" ? Name::kDevices
            : key == "groups"  ? Name::kGroups
                               : Name::kOther;
    return true;
  }
  bool StartObject() {
    if (InElement()) return Open() && m_pElement->StartObject();
    if (m_nDepth == 0) m_bRootObject = true;
    if (InNotedArray() && m_Open == Array::kDevices) BeginElement();
    if (InNotedArray()) m_nElementStart = ObjectStart();
    OnValue(Kind::kObject);
    ++m_nDepth;
    return true;
  }
  bool EndObject(rapidjson::SizeType members) {
    if (InElement()) {
      m_pElement->EndObject(members);
      if (--m_nElementOpen > 0) return true;
      EndElement();
    }
    --m_nDepth;
    if (InNotedArray() && m_Open == Array::kGroups) m_Scan.m_Groups.push_back({m_nElementStart, ObjectEnd() - m_nElementStart});
    if (m_nDepth == 1) m_bInData = false;
    return true;
  }
  bool StartArray() {
    if (InElement()) return Open() && m_pElement->StartArray();
    OnValue(Kind::kArray);
    ++m_nDepth;
    return true;
  }
  bool EndArray(rapidjson::SizeType count) {
    if (InElement()) {
      --m_nElementOpen;
      return m_pElement->EndArray(count);
    }
    --m_nDepth;
    if (m_nDepth == 2 && m_Open == Array::kDevices) m_Scan.m_nDeviceCount = count;
    if (m_nDepth == 2) m_Open = Array::kNone;
    return true;
  }

 private:
  enum class Kind { kNonZeroInt, kObject, kArray, kOther };
  enum class Name { kResult, kData, kDevices, kGroups, kOther };

  // The iterative reader calls the handler with the stream still at the bracket.
  size_t ObjectStart() const { return m_Stream.Tell(); }
  size_t ObjectEnd() const { return m_Stream.Tell() + 1; }

  bool InNotedArray() const { return m_nDepth == 3 && m_Open != Array::kNone; }
  bool InElement() const { return m_nElementOpen > 0; }

  bool Open() {
    ++m_nElementOpen;
    return true;
  }

  // The element's own opening brace is its handler's first event.
  void BeginElement() {
    m_Element.emplace(m_Scan.m_Element.Begin());
    m_pElement = &*m_Element;
    m_nElementOpen = 1;
    m_pElement->StartObject();
  }

  void EndElement() {
    m_pElement = nullptr;
    m_Element.reset();
    ++m_Scan.m_nDeviceObjects;
    m_Listener.OnDeviceRead(m_Scan.m_Element);
  }

  // A value about to be read: a member of the root or of "data" is looked at.
  void OnValue(Kind kind) {
    if (m_nDepth == 1) OnRootMember(kind);
    if (m_nDepth == 2 && m_bInData) OnDataMember(kind);
  }

  void OnRootMember(Kind kind) {
    if (m_Key == Name::kResult && !m_bResultSeen) {
      m_bResultSeen = true;
      m_bResultFails = kind == Kind::kNonZeroInt;
    } else if (m_Key == Name::kData && !m_bDataSeen) {
      m_bDataSeen = true;
      m_bDataIsObject = kind == Kind::kObject;
      m_bInData = m_bDataIsObject;
    }
  }

  void OnDataMember(Kind kind) {
    if (m_Key == Name::kDevices && !m_bDevicesSeen) {
      m_bDevicesSeen = true;
      if (kind == Kind::kArray) m_Open = Array::kDevices;
    } else if (m_Key == Name::kGroups && !m_bGroupsSeen) {
      m_bGroupsSeen = true;
      if (kind == Kind::kArray) m_Open = Array::kGroups;
    }
  }

  CDevListScan& m_Scan;
  Stream& m_Stream;
  Listener& m_Listener;
  std::optional<CDevListVehicleReader::Handler> m_Element;
  CDevListVehicleReader::Handler* m_pElement = nullptr;
  size_t m_nElementOpen = 0;  // containers of the device element open
  Name m_Key = Name::kOther;
  int m_nDepth = 0;
  bool m_bRootObject = false;
  bool m_bResultSeen = false;
  bool m_bResultFails = false;
  bool m_bDataSeen = false;
  bool m_bDataIsObject = false;
  bool m_bInData = false;
  bool m_bDevicesSeen = false;
  bool m_bGroupsSeen = false;
  Array m_Open = Array::kNone;
  size_t m_nElementStart = 0;
};

template <class Stream>
bool CDevListScan::ScanStream(Stream& stream, Listener& listener) {
  Forget();
  Handler<Stream> handler(*this, stream, listener);
  rapidjson::Reader reader;
  if (reader.Parse<rapidjson::kParseIterativeFlag>(stream, handler).IsError()) return false;
  if (!handler.Usable()) Forget();
  return true;
}

void CDevListScan::Forget() {
  m_nDeviceObjects = 0;
  m_nDeviceCount = 0;
  m_Groups.clear();
}

bool CDevListScan::Scan(const char* text, size_t length, Listener& listener) {
  if (text == nullptr) {
    Forget();
    return false;
  }
  WholeText stream(text, length);
  return ScanStream(stream, listener);
}

bool CDevListScan::Scan(CDevListText& text, size_t offset, Listener& listener) {
  CDevListText::Reader stream(text, offset);
  return ScanStream(stream, listener);
}
