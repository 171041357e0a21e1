/*
 * Splits a long JSON array into ranges that threads write at once, each into its own buffer, so
 * the output needs no lock; `writeItems` must allow calls in parallel. The calling thread writes
 * the first range and joins the others before the buffers move into the result. Its pieces are
 * views into those buffers, valid while the result lives.
 */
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

}  // namespace

std::vector<std::string_view> ListText::Pieces() const {
  std::vector<std::string_view> pieces{head, "["};
  for (const auto& part : parts) {
    const std::string_view items = Items(part);
    if (items.empty()) continue;
    if (pieces.size() > 2) pieces.emplace_back(",");
    pieces.push_back(items);
  }
  pieces.emplace_back("]");
  pieces.emplace_back(tail);
  return pieces;
}

ListText ListInParts(size_t count, unsigned maxParts, const ListItemsWriter& writeItems, std::string head,
                     std::string tail) {
  // With 10000 items and `maxParts` 8 this gives 10000 / 4096 = 2 parts, split at item 5000; an
  // empty list still gets one part.
  const size_t parts = std::clamp<size_t>(count / kListItemsAPart, 1, std::max(maxParts, 1u));
  std::vector<rapidjson::StringBuffer> buffers(parts);
  const auto partBegin = [&](size_t part) { return count * part / parts; };
  std::vector<std::thread> writers;
  for (size_t part = 1; part < parts; ++part) {
    writers.emplace_back([&, part] { WritePart(buffers[part], partBegin(part), partBegin(part + 1), writeItems); });
  }
  WritePart(buffers[0], 0, partBegin(1), writeItems);
  for (std::thread& writer : writers) writer.join();
  return {std::move(head), std::move(buffers), std::move(tail)};
}

}  // namespace qorvisim
