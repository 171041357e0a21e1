// The device status reply read as rapidjson's reader walks its text: each
// element of the reply's "data" array is built alone into one small document,
// reused from element to element, and filled into its record by the record
// filler. The whole reply is never held as one document (at 50,000 vehicles
// it is about 17 MB of text). A large reply's elements are found first and
// read in parts, each part on a thread of its own.
#pragma once

#include <rapidjson/document.h>

#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "DataElements.h"
#include "RecordFiller.h"

namespace wirox {

class StatusReply {
 public:
  using Record = std::array<char, kVehicleStateSize>;

  // When a reply is read in parts: from which size, at least how many elements
  // a part, on at most how many threads (0: one a core).
  struct Parting {
    size_t fromBytes = size_t{1} << 20;
    size_t elementsAPart = 2048;
    unsigned threads = 0;
  };

  // The records of the reply's "data" elements, in their order; nothing when
  // the reply is not JSON or its "result" is a number other than 0. "result"
  // may come after "data", so no record is handed out before the end.
  static std::optional<std::vector<Record>> Read(std::string_view body);
  static std::optional<std::vector<Record>> Read(std::string_view body, const Parting& parting);

  // The reader's events.
  bool Null();
  bool Bool(bool value);
  bool Int(int value);
  bool Uint(unsigned value);
  bool Int64(int64_t value);
  bool Uint64(uint64_t value);
  bool Double(double value);
  bool RawNumber(const char* text, rapidjson::SizeType length, bool copy);
  bool String(const char* text, rapidjson::SizeType length, bool copy);
  bool StartObject();
  bool Key(const char* text, rapidjson::SizeType length, bool copy);
  bool EndObject(rapidjson::SizeType members);
  bool StartArray();
  bool EndArray(rapidjson::SizeType elements);

 private:
  using ElementDocument =
      rapidjson::GenericDocument<rapidjson::UTF8<>, rapidjson::MemoryPoolAllocator<>, rapidjson::MemoryPoolAllocator<>>;
  // Which member of the reply the next value is.
  enum class Member { Other, Result, Data };

  StatusReply();

  static std::optional<std::vector<Record>> ReadWhole(std::string_view body);
  static std::optional<std::vector<Record>> ReadInParts(std::string_view body, const DataElements& elements,
                                                        const Parting& parting);
  // Reads the elements [first, last) into their records, marking those filled;
  // false when one of them is not JSON.
  bool ReadElements(std::string_view body, const std::vector<DataElements::Span>& spans, size_t first,
                    size_t last, Record* records, char* filled);

  bool Building() const { return elementDepth_ > 0; }
  bool AtDataElement() const { return inData_ && depth_ == 2; }
  // A value that is neither built nor a container: the reply's "result", or nothing.
  bool Scalar(std::optional<int64_t> number);
  void OpenContainer(bool array);
  void ClearElement();
  void BeginElement();
  void EndElement();
  // Fills a record from the element built; false when it gives none.
  bool FillRecord(Record& record) const;
  bool ResultOk() const;

  int depth_ = 0;
  int elementDepth_ = 0;
  Member member_ = Member::Other;
  bool resultSeen_ = false;
  bool dataSeen_ = false;
  bool inData_ = false;
  std::optional<int64_t> result_;
  std::vector<Record> records_;

  alignas(8) char valueMemory_[16384];
  alignas(8) char stackMemory_[4096];
  rapidjson::MemoryPoolAllocator<> values_;
  rapidjson::MemoryPoolAllocator<> stack_;
  ElementDocument element_;
};

}  // namespace wirox
