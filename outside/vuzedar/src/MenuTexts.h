// The texts of a map's vehicle menus, each kept once. A fleet's menus repeat
// the same labels and channel names on every vehicle.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>

namespace vuz {

class MenuTexts {
 public:
  uint32_t Intern(std::wstring_view text);
  const std::wstring& At(uint32_t id) const { return texts_[id]; }
  size_t Count() const { return texts_.size(); }

 private:
  // A deque never moves its strings, so the index may view them.
  std::deque<std::wstring> texts_;
  std::unordered_map<std::wstring_view, uint32_t> ids_;
};

}  // namespace vuz
