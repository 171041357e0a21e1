#include "StatusReply.h"

#include <rapidjson/encodedstream.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <cstdint>

#include "WireFrame.h"

namespace wirox {

StatusReply::StatusReply()
    : values_(valueMemory_, sizeof(valueMemory_)),
      stack_(stackMemory_, sizeof(stackMemory_)),
      element_(&values_, sizeof(stackMemory_) / 2, &stack_) {}

std::optional<std::vector<StatusReply::Record>> StatusReply::Read(std::string_view body) {
  StatusReply reply;
  rapidjson::MemoryStream memory(body.data(), body.size());
  rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> text(memory);
  rapidjson::Reader reader;
  if (reader.Parse<rapidjson::kParseIterativeFlag>(text, reply).IsError() || !reply.ResultOk()) return std::nullopt;
  return std::move(reply.records_);
}

// As WireFrame::Int reads "result": only a number that fits 32 bits counts.
bool StatusReply::ResultOk() const { return !result_ || *result_ < INT32_MIN || *result_ > INT32_MAX || *result_ == 0; }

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
  if (AtDataElement()) inData_ = false;
  --depth_;
  return true;
}

void StatusReply::OpenContainer(bool array) {
  inData_ = inData_ || (array && depth_ == 1 && member_ == Member::Data);
  member_ = Member::Other;
  ++depth_;
}

void StatusReply::BeginElement() {
  element_.SetNull();
  values_.Clear();
  stack_.Clear();
  elementDepth_ = 1;
}

void StatusReply::EndElement() {
  // The element's events went to the document as they came; populating it with
  // no further events moves the finished element from its parse stack to its root.
  auto noFurtherEvents = [](ElementDocument&) { return true; };
  element_.Populate(noFurtherEvents);
  Record& record = records_.emplace_back();
  if (!RecordFiller::VehicleState(wiroxwire::WireFrame::String(element_, "devIDNO"), element_, record.data())) {
    records_.pop_back();
  }
}

}  // namespace wirox
