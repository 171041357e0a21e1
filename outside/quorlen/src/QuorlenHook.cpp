#include "QuorlenHook.h"

#include <cstdio>
#include <map>
#include <mutex>

#include "quorlen_testhook.h"

namespace quorlenhook {
namespace {

struct HookState {
  std::mutex lock;
  std::vector<std::string> calls;
  std::map<std::string, int> results;
};

HookState& State() {
  static HookState state;
  return state;
}

}  // namespace

bool Record(const char* name, double lat, double lng, int* scripted) {
  char line[96];
  std::snprintf(line, sizeof(line), "%s %f %f", name, lat, lng);
  HookState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  state.calls.emplace_back(line);
  auto found = state.results.find(name);
  if (found == state.results.end()) return false;
  *scripted = found->second;
  return true;
}

std::vector<std::string> Calls() {
  std::lock_guard<std::mutex> guard(State().lock);
  return State().calls;
}

void ClearCalls() {
  std::lock_guard<std::mutex> guard(State().lock);
  State().calls.clear();
}

void SetResult(const std::string& call, int result) {
  std::lock_guard<std::mutex> guard(State().lock);
  State().results[call] = result;
}

void ClearResults() {
  std::lock_guard<std::mutex> guard(State().lock);
  State().results.clear();
}

}  // namespace quorlenhook
