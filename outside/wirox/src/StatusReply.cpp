/*
 * Turns the text of a status reply into fixed-size records along one of two paths. A small reply,
 * or one whose elements can't be located beforehand, goes through a single reader pass: events
 * inside a data object are forwarded to the element document, while the others track only depth
 * and the current member. In a large reply the text around the array takes that same pass, and the
 * elements are then parsed by separate readers into slots set aside for them. Both paths drop
 * elements that give no record and keep the order of the rest.
 */
#include "StatusReply.h"

#include <windows.h>

#include <rapidjson/encodedstream.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <thread>

#include "WireFrame.h"

namespace wirox {

namespace {

unsigned UsableProcessors() {
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return info.dwNumberOfProcessors;
}

}  // namespace

// The document keeps pointers to both pools, so they must be declared before it. Its stack starts
// at 2048 of the 4096 bytes, which leaves room for the pool's own bookkeeping.
StatusReply::StatusReply()
    : values_(valueMemory_, sizeof(valueMemory_)),
      stack_(stackMemory_, sizeof(stackMemory_)),
      element_(&values_, sizeof(stackMemory_) / 2, &stack_) {}

bool StatusReply::ReadElements(std::string_view body, const std::vector<DataElements::Span>& spans, size_t first,
                               size_t last, Record* records, char* filled) {
  for (size_t i = first; i < last; ++i) {
    ClearElement();
    const DataElements::Span& span = spans[i];
    if (element_.Parse<rapidjson::kParseIterativeFlag>(body.data() + span.begin, span.end - span.begin).HasParseError()) {
      return false;
    }
    // An element that is valid JSON but no object is skipped, not an error, just as the single
    // pass starts an element only at an object.
    filled[i] = element_.IsObject() && FillRecord(records[i]);
  }
  return true;
}

std::optional<std::vector<StatusReply::Record>> StatusReply::Read(std::string_view body) { return Read(body, Parting{}); }

std::optional<std::vector<StatusReply::Record>> StatusReply::Read(std::string_view body, const Parting& parting) {
  if (body.size() >= parting.fromBytes) {
    if (std::optional<DataElements> elements = DataElements::Find(body)) return ReadInParts(body, *elements, parting);
  }
  return ReadWhole(body);
}

std::optional<std::vector<StatusReply::Record>> StatusReply::ReadInParts(std::string_view body,
                                                                         const DataElements& elements,
                                                                         const Parting& parting) {
  // The reply around the array, the array emptied, gives the result and is
  // checked as a whole; the elements are checked as they are read.
  std::string around(body.substr(0, elements.ArrayBegin() + 1));
  // For example, {"data":[{..},{..}],"result":0} becomes {"data":[],"result":0}, so a result after
  // the array is still checked before any thread starts.
  around.append(body.substr(elements.ArrayEnd()));
  if (!ReadWhole(around)) return std::nullopt;

  const std::vector<DataElements::Span>& spans = elements.Elements();
  const unsigned cores = parting.threads != 0 ? parting.threads : UsableProcessors();
  // With the defaults, 50,000 elements give 24 parts, cut to 8 on 8 cores; under 2048 elements the
  // quotient 0 is raised to 1.
  const size_t parts = std::clamp<size_t>(spans.size() / std::max<size_t>(parting.elementsAPart, 1), 1, cores);
  std::vector<Record> records(spans.size());
  // Bytes rather than bool, since vector<bool> packs neighbours into shared bits that threads
  // could not write independently.
  std::vector<char> filled(spans.size(), 0);
  std::vector<char> partRead(parts, 0);
  auto readPart = [&](size_t part) {
    StatusReply reader;
    // Neighbouring parts share a bound, so no element is missed or read twice: 10 elements in 3
    // parts give 0-3, 3-6 and 6-10.
    partRead[part] = reader.ReadElements(body, spans, spans.size() * part / parts, spans.size() * (part + 1) / parts,
                                         records.data(), filled.data());
  };
  std::vector<std::thread> threads;
  for (size_t part = 1; part < parts; ++part) threads.emplace_back(readPart, part);
  readPart(0);
  for (std::thread& thread : threads) thread.join();
  if (std::find(partRead.begin(), partRead.end(), 0) != partRead.end()) return std::nullopt;

  // Closes the gaps in place. The write index never passes the read index, so no unread record is
  // overwritten: flags 1, 0, 1 move record 2 to slot 1.
  size_t kept = 0;
  for (size_t i = 0; i < records.size(); ++i) {
    if (filled[i]) records[kept++] = records[i];
  }
  records.resize(kept);
  return records;
}

std::optional<std::vector<StatusReply::Record>> StatusReply::ReadWhole(std::string_view body) {
  StatusReply reply;
  rapidjson::MemoryStream memory(body.data(), body.size());
  // The encoded stream skips a UTF-8 byte order mark, and the memory stream stops at the given
  // size, so the body needs no terminator.
  rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> text(memory);
  rapidjson::Reader reader;
  if (reader.Parse<rapidjson::kParseIterativeFlag>(text, reply).IsError() || !reply.ResultOk()) return std::nullopt;
  return std::move(reply.records_);
}

// As WireFrame::Int reads "result": only a number that fits 32 bits counts.
bool StatusReply::ResultOk() const { return !result_ || *result_ < INT32_MIN || *result_ > INT32_MAX || *result_ == 0; }

// Takes the value for the result only directly after its key at the top level. A value that is no
// integer leaves it empty, which ResultOk accepts.
bool StatusReply::Scalar(std::optional<int64_t> number) {
  if (depth_ == 1 && member_ == Member::Result) result_ = number;
  member_ = Member::Other;
  return true;
}

bool StatusReply::Null() { return Building() ? element_.Null() : Scalar(std::nullopt); }
bool StatusReply::Bool(bool value) { return Building() ? element_.Bool(value) : Scalar(std::nullopt); }
bool StatusReply::Int(int value) { return Building() ? element_.Int(value) : Scalar(value); }
bool StatusReply::Uint(unsigned value) { return Building() ? element_.Uint(value) : Scalar(value); }
bool StatusReply::Int64(int64_t value) { return Building() ? element_.Int64(value) : Scalar(value); }

bool StatusReply::Uint64(uint64_t value) {
  if (Building()) return element_.Uint64(value);
  return Scalar(value <= INT64_MAX ? std::optional<int64_t>(static_cast<int64_t>(value)) : std::nullopt);
}

bool StatusReply::Double(double value) { return Building() ? element_.Double(value) : Scalar(std::nullopt); }

bool StatusReply::RawNumber(const char* text, rapidjson::SizeType length, bool copy) {
  return Building() ? element_.RawNumber(text, length, copy) : Scalar(std::nullopt);
}

bool StatusReply::String(const char* text, rapidjson::SizeType length, bool copy) {
  return Building() ? element_.String(text, length, copy) : Scalar(std::nullopt);
}

bool StatusReply::Key(const char* text, rapidjson::SizeType length, bool copy) {
  if (Building()) return element_.Key(text, length, copy);
  if (depth_ != 1) return true;
  // The first of two equal members counts, as a document's look-up finds it.
  const std::string_view name(text, length);
  // A repeated key falls back to Other, so {"result":0,"result":5} keeps 0.
  member_ = Member::Other;
  if (name == "result" && !resultSeen_) {
    resultSeen_ = true;
    member_ = Member::Result;
  } else if (name == "data" && !dataSeen_) {
    dataSeen_ = true;
    member_ = Member::Data;
  }
  return true;
}

bool StatusReply::StartObject() {
  if (Building()) {
    ++elementDepth_;
    return element_.StartObject();
  }
  // The reply's object is depth 1 and its data array depth 2. While an element is built, only
  // elementDepth_ moves and depth_ stays at 2.
  if (AtDataElement()) {
    BeginElement();
    return element_.StartObject();
  }
  OpenContainer(false);
  return true;
}

bool StatusReply::EndObject(rapidjson::SizeType members) {
  if (!Building()) {
    --depth_;
    return true;
  }
  element_.EndObject(members);
  // Elements begin with an object, so only the end of an object can bring this count to 0.
  if (--elementDepth_ == 0) EndElement();
  return true;
}

bool StatusReply::StartArray() {
  if (Building()) {
    ++elementDepth_;
    return element_.StartArray();
  }
  OpenContainer(true);
  return true;
}

bool StatusReply::EndArray(rapidjson::SizeType elements) {
  if (Building()) {
    --elementDepth_;
    return element_.EndArray(elements);
  }
  // Tested before the depth drops: the data array closes at depth 2, while an array nested in it
  // closes at 3 and leaves the flag set.
  if (AtDataElement()) inData_ = false;
  --depth_;
  return true;
}

void StatusReply::OpenContainer(bool array) {
  // Must read the member before it is reset below. A "data" that is not an array never sets the
  // flag, so its contents are ignored.
  inData_ = inData_ || (array && depth_ == 1 && member_ == Member::Data);
  member_ = Member::Other;
  ++depth_;
}

// The value is nulled first because it refers to pool memory. Clearing the stack pool relies on
// the document having released its stack, as it does at the end of each Parse or Populate.
void StatusReply::ClearElement() {
  element_.SetNull();
  values_.Clear();
  stack_.Clear();
}

void StatusReply::BeginElement() {
  ClearElement();
  elementDepth_ = 1;
}

void StatusReply::EndElement() {
  // The element's events went to the document as they came; populating it with
  // no further events moves the finished element from its parse stack to its root.
  auto noFurtherEvents = [](ElementDocument&) { return true; };
  element_.Populate(noFurtherEvents);
  if (!FillRecord(records_.emplace_back())) records_.pop_back();
}

bool StatusReply::FillRecord(Record& record) const {
  return RecordFiller::VehicleState(wiroxwire::WireFrame::String(element_, "devIDNO"), element_, record.data());
}

}  // namespace wirox
