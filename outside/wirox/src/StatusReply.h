// The device status reply read as rapidjson's reader walks its text: each
// element of the reply's "data" array is built alone into one small document,
// reused from element to element, and filled into its record by the record
// filler. The whole reply is never held as one document (at 50,000 vehicles
// it is about 17 MB of text).
#pragma once

#include <rapidjson/document.h>

#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "RecordFiller.h"

namespace wirox {

class StatusReply {
 public:
  using Record = std::array<char, kVehicleStateSize>;

  // The records of the reply's "data" elements, in their order; nothing when
  // the reply is not JSON or its "result" is a number other than 0. "result"
  // may come after "data", so no record is handed out before the end.
  static std::optional<std::vector<Record>> Read(std::string_view body);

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

  bool Building() const { return elementDepth_ > 0; }
  bool AtDataElement() const { return inData_ && depth_ == 2; }
  // A value that is neither built nor a container: the reply's "result", or nothing.
  bool Scalar(std::optional<int64_t> number);
  void OpenContainer(bool array);
  void BeginElement();
  void EndElement();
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
