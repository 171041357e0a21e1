// A long JSON array written in parts at once, as a platform's server answers
// a large list from all its cores; the items come out in their order.
#pragma once

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace qorvisim {

using ListWriter = rapidjson::Writer<rapidjson::StringBuffer>;
// Writes the items [begin, end) of the list, each as one JSON value (or none).
using ListItemsWriter = std::function<void(ListWriter& w, size_t begin, size_t end)>;

// A part is at least this many items: a short list is written by the caller alone.
constexpr size_t kListItemsAPart = 4096;

// The JSON array of `count` items, in at most `maxParts` parts, between
// `head` and `tail` (the reply around the list): a list of tens of megabytes
// is copied once, into the text that is sent.
std::string ListInParts(size_t count, unsigned maxParts, const ListItemsWriter& writeItems,
                        std::string_view head = {}, std::string_view tail = {});

}  // namespace qorvisim
