#include "AtomTable.h"

#include <cwctype>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace qw::user {
namespace {

constexpr ATOM kFirstAtom = 0xC000;

std::wstring Folded(const std::wstring& name) {
  std::wstring folded = name;
  for (wchar_t& c : folded) c = static_cast<wchar_t>(std::towlower(c));
  return folded;
}

struct Atoms {
  std::mutex mutex;
  std::unordered_map<std::wstring, ATOM> byName;
  std::vector<std::wstring> names;
};

Atoms& State() {
  static Atoms* atoms = new Atoms;
  return *atoms;
}

}  // namespace

AtomTable& AtomTable::Instance() {
  static AtomTable table;
  return table;
}

ATOM AtomTable::Add(const std::wstring& name) {
  if (name.empty()) return 0;
  auto& state = State();
  std::lock_guard lock(state.mutex);
  const std::wstring key = Folded(name);
  auto it = state.byName.find(key);
  if (it != state.byName.end()) return it->second;
  if (state.names.size() >= 0x10000u - kFirstAtom) return 0;
  const ATOM atom = static_cast<ATOM>(kFirstAtom + state.names.size());
  state.names.push_back(name);
  state.byName.emplace(key, atom);
  return atom;
}

std::wstring AtomTable::NameOf(ATOM atom) const {
  auto& state = State();
  std::lock_guard lock(state.mutex);
  if (atom < kFirstAtom || static_cast<size_t>(atom - kFirstAtom) >= state.names.size()) return {};
  return state.names[atom - kFirstAtom];
}

bool SameName(const std::wstring& a, const std::wstring& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::towlower(a[i]) != std::towlower(b[i])) return false;
  }
  return true;
}

}  // namespace qw::user
