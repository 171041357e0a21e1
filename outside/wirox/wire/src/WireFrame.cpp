#include "WireFrame.h"

#include <rapidjson/error/en.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace wiroxwire {

bool WireFrame::Decode(std::string_view frame, rapidjson::Document* header, std::string_view* body,
                       std::string* error) {
  if (frame.empty()) {
    *error = "empty message";
    return false;
  }
  size_t end = frame.find('\n');
  std::string_view head = frame.substr(0, end);
  if (head.size() > kMaxHeaderBytes) {
    *error = "message header too long";
    return false;
  }
  *body = end == std::string_view::npos ? std::string_view() : frame.substr(end + 1);
  header->Parse<rapidjson::kParseIterativeFlag | rapidjson::kParseStopWhenDoneFlag>(head.data(), head.size());
  if (header->HasParseError()) {
    *error = std::string("malformed message header: ") + rapidjson::GetParseError_En(header->GetParseError());
    return false;
  }
  if (!header->IsObject() || !header->HasMember("type") || !(*header)["type"].IsString()) {
    *error = "message header without a type";
    return false;
  }
  return true;
}

std::string WireFrame::Encode(const rapidjson::Value& header, std::string_view body) {
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  header.Accept(writer);
  std::string out;
  out.reserve(buffer.GetSize() + 1 + body.size());
  out.append(buffer.GetString(), buffer.GetSize());
  if (!body.empty()) {
    out += '\n';
    out.append(body);
  }
  return out;
}

std::string_view WireFrame::String(const rapidjson::Value& object, const char* name) {
  if (!object.IsObject()) return {};
  auto member = object.FindMember(name);
  if (member == object.MemberEnd() || !member->value.IsString()) return {};
  return std::string_view(member->value.GetString(), member->value.GetStringLength());
}

int64_t WireFrame::Int(const rapidjson::Value& object, const char* name, int64_t fallback, int64_t low, int64_t high) {
  if (!object.IsObject()) return fallback;
  auto member = object.FindMember(name);
  if (member == object.MemberEnd() || !member->value.IsInt64()) return fallback;
  int64_t value = member->value.GetInt64();
  return value < low || value > high ? fallback : value;
}

bool WireFrame::Has(const rapidjson::Value& object, const char* name) {
  return object.IsObject() && object.HasMember(name);
}

}  // namespace wiroxwire
