#include "DevListScan.h"

#include "DevListText.h"

#include <rapidjson/reader.h>

#include <climits>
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

  const char* Next() const { return m_pNext; }
  const char* End() const { return m_pEnd; }
  void MoveTo(const char* next) { m_pNext = next; }
  static bool Refill() { return false; }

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

// Bytes that a search stops at.
struct Stops {
  explicit constexpr Stops(std::string_view bytes) {
    for (const char c : bytes) stop[static_cast<unsigned char>(c)] = true;
  }
  bool stop[256] = {};
};

// Those that change a bracket search's state, outside strings and in them.
constexpr Stops kOutsideStops{"\"{}[]"};
constexpr Stops kStringStops{"\"\\"};

// Finds the bracket that closes the one the search starts at, following only
// strings, their escapes, and brackets of either kind: `end` when it is not
// in [next, end). `depth` and `state` carry the search over to the next
// stretch of a text that is still arriving.
struct BracketSearch {
  enum State { kOutside, kInString, kEscaped };

  const char* Find(const char* next, const char* end) {
    for (const char* at = next; at != end; ++at) {
      if (state == kEscaped) {
        state = kInString;
        continue;
      }
      at = SkipPlainBytes(at, end, state == kInString ? kStringStops : kOutsideStops);
      if (at == end) break;
      if (Step(*at)) return at;
    }
    return end;
  }

  size_t depth = 0;
  State state = kOutside;

 private:
  // Most of a list is names and numbers: they are passed over a byte a step,
  // with no state to follow.
  static const char* SkipPlainBytes(const char* at, const char* end, const Stops& stops) {
    while (at != end && !stops.stop[static_cast<unsigned char>(*at)]) ++at;
    return at;
  }

  // Takes one stop byte; true at the closing bracket.
  bool Step(char c) {
    if (state == kInString) {
      state = c == '"' ? kOutside : kEscaped;
      return false;
    }
    if (c == '"') {
      state = kInString;
    } else if (c == '{' || c == '[') {
      ++depth;
    } else if (--depth == 0) {
      return true;
    }
    return false;
  }
};

// Passes over the object the stream stands at without reading it: the stream
// is left one byte before the closing bracket, so that the reader, taking
// what it thinks the opening brace, meets the closing one next and sees an
// empty object. What the object holds is read, and judged, when it is parsed
// on its own. A text that ends first leaves the stream at its end.
template <class Stream>
void PassOverObject(Stream& stream) {
  BracketSearch search;
  for (;;) {
    const char* close = search.Find(stream.Next(), stream.End());
    if (close != stream.End()) return stream.MoveTo(close - 1);
    stream.MoveTo(close);
    if (!stream.Refill()) return;
  }
}

}  // namespace

template <class Stream>
class CDevListScan::Handler : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, Handler<Stream>> {
 public:
  Handler(CDevListScan& scan, Stream& stream) : m_Scan(scan), m_Stream(stream) {}

  // True when the root is an object with a "result" that is not a non-zero
  // 32-bit integer and a "data" that is an object.
  bool Usable() const { return m_bRootObject && m_bResultSeen && !m_bResultFails && m_bDataIsObject; }

  bool Default() {
    OnValue(Kind::kOther);
    return true;
  }
  bool Int(int value) {
    OnValue(value != 0 ? Kind::kNonZeroInt : Kind::kOther);
    return true;
  }
  bool Uint(unsigned value) {
    OnValue(value != 0 && value <= static_cast<unsigned>(INT_MAX) ? Kind::kNonZeroInt : Kind::kOther);
    return true;
  }
  // The reader reuses the key's memory, so the key is classified at once.
  bool Key(const char* name, rapidjson::SizeType length, bool) {
    const std::string_view key(name, length);
    m_Key = key == "result"    ? Name::kResult
            : key == "data"    ? Name::kData
            : key == "devices" ? Name::kDevices
            : key == "groups"  ? Name::kGroups
                               : Name::kOther;
    return true;
  }
  bool StartObject() {
    if (m_nDepth == 0) m_bRootObject = true;
    if (InNotedArray()) m_nElementStart = ObjectStart();
    if (InNotedArray() && m_Open == Array::kDevices) PassOverObject(m_Stream);
    OnValue(Kind::kObject);
    ++m_nDepth;
    return true;
  }
  bool EndObject(rapidjson::SizeType) {
    --m_nDepth;
    if (InNotedArray()) Note({m_nElementStart, ObjectEnd() - m_nElementStart});
    if (m_nDepth == 1) m_bInData = false;
    return true;
  }
  bool StartArray() {
    OnValue(Kind::kArray);
    ++m_nDepth;
    return true;
  }
  bool EndArray(rapidjson::SizeType count) {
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

  void Note(const Span& span) {
    if (m_Open == Array::kGroups) {
      m_Scan.m_Groups.push_back(span);
      return;
    }
    m_Scan.m_Devices.push_back(span);
    if (m_Scan.m_pListener != nullptr) m_Scan.m_pListener->OnDeviceNoted(span);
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
bool CDevListScan::ScanStream(Stream& stream, Listener* listener) {
  m_pListener = listener;
  Forget();
  Handler<Stream> handler(*this, stream);
  rapidjson::Reader reader;
  if (reader.Parse<rapidjson::kParseIterativeFlag>(stream, handler).IsError()) return false;
  if (!handler.Usable()) Forget();
  return true;
}

void CDevListScan::Forget() {
  m_Devices.clear();
  m_Groups.clear();
  m_nDeviceCount = 0;
}

bool CDevListScan::Scan(const char* text, size_t length, Listener* listener) {
  if (text == nullptr) {
    Forget();
    return false;
  }
  WholeText stream(text, length);
  return ScanStream(stream, listener);
}

bool CDevListScan::Scan(CDevListText& text, size_t offset, Listener* listener) {
  CDevListText::Reader stream(text, offset);
  return ScanStream(stream, listener);
}
