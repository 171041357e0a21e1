// A long JSON array written in parts at once, as a platform's server answers
// a large list from all its cores; the items come out in their order.
#pragma once

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qorvisim {

using ListWriter = rapidjson::Writer<rapidjson::StringBuffer>;
// Writes the items [begin, end) of the list, each as one JSON value (or none).
using ListItemsWriter = std::function<void(ListWriter& w, size_t begin, size_t end)>;

// A part is at least this many items: a short list is written by the caller alone.
constexpr size_t kListItemsAPart = 4096;

// A reply around a long list, kept in the parts the list was written in: it
// is sent piece by piece, and a list of tens of megabytes is never copied
// into one text.
struct ListText {
  std::string head;
  std::vector<rapidjson::StringBuffer> parts;  // each a JSON array of its items
  std::string tail;

  // The reply in order: the head, the parts' items inside one pair of
  // brackets with commas between them, the tail.
  std::vector<std::string_view> Pieces() const;
};

// The JSON array of `count` items, in at most `maxParts` parts, between
// `head` and `tail` (the reply around the list).
ListText ListInParts(size_t count, unsigned maxParts, const ListItemsWriter& writeItems, std::string head = {},
                     std::string tail = {});

}  // namespace qorvisim
