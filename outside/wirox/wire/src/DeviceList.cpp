#include "DeviceList.h"

#include "WireFrame.h"

namespace wiroxwire {

namespace {

constexpr const char* kListInBody = "listInBody";

size_t ListBytes(const std::vector<std::string>& devices) {
  size_t bytes = 0;
  for (const std::string& device : devices) bytes += device.size() + 3;
  return bytes;
}

std::vector<std::string> FromBody(std::string_view body) {
  std::vector<std::string> list;
  while (!body.empty()) {
    const size_t end = body.find('\n');
    const std::string_view line = body.substr(0, end);
    if (!line.empty() && line.size() <= DeviceList::kMaxIdnoBytes) list.emplace_back(line);
    if (end == std::string_view::npos) break;
    body.remove_prefix(end + 1);
  }
  return list;
}

std::vector<std::string> FromHeader(const rapidjson::Value& header, const char* name) {
  std::vector<std::string> list;
  auto member = header.FindMember(name);
  if (member == header.MemberEnd() || !member->value.IsArray()) return list;
  for (const auto& entry : member->value.GetArray()) {
    if (entry.IsString() && entry.GetStringLength() <= DeviceList::kMaxIdnoBytes) {
      list.emplace_back(entry.GetString(), entry.GetStringLength());
    }
  }
  return list;
}

}  // namespace

void DeviceList::Put(WireHeader& header, const char* name, const std::vector<std::string>& devices,
                     std::string* body) {
  if (ListBytes(devices) <= kMaxInHeader) {
    header.SetList(name, devices);
    return;
  }
  header.Set(kListInBody, name);
  body->clear();
  body->reserve(ListBytes(devices));
  for (const std::string& device : devices) {
    body->append(device);
    body->push_back('\n');
  }
}

std::vector<std::string> DeviceList::Take(const rapidjson::Value& header, const char* name, std::string_view body) {
  if (!header.IsObject()) return {};
  if (WireFrame::String(header, kListInBody) == name) return FromBody(body);
  return FromHeader(header, name);
}

}  // namespace wiroxwire
