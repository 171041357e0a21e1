#include "ListInParts.h"

#include <algorithm>
#include <string_view>
#include <thread>
#include <vector>

namespace qorvisim {
namespace {

void WritePart(rapidjson::StringBuffer& buffer, size_t begin, size_t end, const ListItemsWriter& writeItems) {
  ListWriter w(buffer);
  w.StartArray();
  writeItems(w, begin, end);
  w.EndArray();
}

// A part's items without its brackets.
std::string_view Items(const rapidjson::StringBuffer& part) { return {part.GetString() + 1, part.GetSize() - 2}; }

std::string Join(const std::vector<rapidjson::StringBuffer>& parts, std::string_view head, std::string_view tail) {
  size_t size = head.size() + 2 + parts.size() + tail.size();
  for (const auto& part : parts) size += part.GetSize();
  std::string list;
  list.reserve(size);
  list += head;
  list += '[';
  bool first = true;
  for (const auto& part : parts) {
    const std::string_view items = Items(part);
    if (items.empty()) continue;
    if (!first) list += ',';
    list += items;
    first = false;
  }
  list += ']';
  list += tail;
  return list;
}

}  // namespace

std::string ListInParts(size_t count, unsigned maxParts, const ListItemsWriter& writeItems, std::string_view head,
                        std::string_view tail) {
  const size_t parts = std::clamp<size_t>(count / kListItemsAPart, 1, std::max(maxParts, 1u));
  std::vector<rapidjson::StringBuffer> buffers(parts);
  const auto partBegin = [&](size_t part) { return count * part / parts; };
  std::vector<std::thread> writers;
  for (size_t part = 1; part < parts; ++part) {
    writers.emplace_back([&, part] { WritePart(buffers[part], partBegin(part), partBegin(part + 1), writeItems); });
  }
  WritePart(buffers[0], 0, partBegin(1), writeItems);
  for (std::thread& writer : writers) writer.join();
  return Join(buffers, head, tail);
}

}  // namespace qorvisim
