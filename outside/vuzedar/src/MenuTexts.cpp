#include "MenuTexts.h"

namespace vuz {

uint32_t MenuTexts::Intern(std::wstring_view text) {
  auto found = ids_.find(text);
  if (found != ids_.end()) return found->second;
  const auto id = static_cast<uint32_t>(texts_.size());
  ids_.emplace(texts_.emplace_back(text), id);
  return id;
}

}  // namespace vuz
