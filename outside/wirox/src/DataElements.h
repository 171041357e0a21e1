// Where the elements of a reply's "data" array lie in its text, found by one
// pass that follows only strings and brackets. The pass checks the separators
// between the elements and nothing more: each element, and the reply around the
// array, are left to a JSON reader.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace wirox {

class DataElements {
 public:
  struct Span {
    size_t begin;
    size_t end;
  };

  // Nothing unless the text is an object whose "data" member comes before any
  // member whose key has an escape, is an array, and is closed; its elements
  // separated by single commas.
  static std::optional<DataElements> Find(std::string_view text);

  // The offsets of the array's '[' and ']'.
  size_t ArrayBegin() const { return arrayBegin_; }
  size_t ArrayEnd() const { return arrayEnd_; }
  const std::vector<Span>& Elements() const { return elements_; }

 private:
  DataElements(std::string_view text, size_t arrayBegin) : text_(text), arrayBegin_(arrayBegin) {}

  bool ReadArray();
  size_t SkipSpace(size_t at) const;
  // The offset just past the value that starts at `at`, or npos when it is
  // cut off or empty.
  size_t ValueEnd(size_t at) const;
  size_t ContainerEnd(size_t at) const;
  size_t StringEnd(size_t at) const;

  std::string_view text_;
  size_t arrayBegin_;
  size_t arrayEnd_ = 0;
  std::vector<Span> elements_;
};

}  // namespace wirox
