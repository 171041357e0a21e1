#include "WireHeader.h"

namespace wiroxwire {

namespace {

rapidjson::Value Text(std::string_view value, rapidjson::Document::AllocatorType& allocator) {
  return rapidjson::Value(value.data(), static_cast<rapidjson::SizeType>(value.size()), allocator);
}

}  // namespace

WireHeader::WireHeader(const char* type) {
  doc_.SetObject();
  Set("type", type);
}

WireHeader& WireHeader::Set(const char* name, std::string_view value) {
  doc_.AddMember(rapidjson::Value(name, doc_.GetAllocator()), Text(value, doc_.GetAllocator()), doc_.GetAllocator());
  return *this;
}

WireHeader& WireHeader::Set(const char* name, int64_t value) {
  doc_.AddMember(rapidjson::Value(name, doc_.GetAllocator()), rapidjson::Value(value), doc_.GetAllocator());
  return *this;
}

WireHeader& WireHeader::SetBool(const char* name, bool value) {
  doc_.AddMember(rapidjson::Value(name, doc_.GetAllocator()), rapidjson::Value(value), doc_.GetAllocator());
  return *this;
}

WireHeader& WireHeader::SetList(const char* name, const std::vector<std::string>& values) {
  rapidjson::Value list(rapidjson::kArrayType);
  for (const std::string& value : values) list.PushBack(Text(value, doc_.GetAllocator()), doc_.GetAllocator());
  doc_.AddMember(rapidjson::Value(name, doc_.GetAllocator()), list, doc_.GetAllocator());
  return *this;
}

}  // namespace wiroxwire
