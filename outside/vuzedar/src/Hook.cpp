#include "Hook.h"

#include <cstdio>
#include <deque>
#include <map>
#include <mutex>

#include "Basemap.h"
#include "Log.h"
#include "qw/Paths.h"
#include "vuzedar_testhook.h"

namespace vuz {
namespace {

constexpr size_t kMaxCalls = 20000;
constexpr size_t kMaxLogLines = 2000;

struct HookState {
  std::mutex lock;
  std::deque<std::string> calls;
  std::map<std::string, int> results;
  std::deque<std::string> log;
};

HookState& State() {
  static HookState state;
  return state;
}

}  // namespace

std::optional<int> HookCall(const char* name, std::initializer_list<double> numbers) {
  std::string line = name;
  for (double n : numbers) {
    char text[32];
    std::snprintf(text, sizeof(text), " %g", n);
    line += text;
  }
  HookState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  state.calls.push_back(std::move(line));
  if (state.calls.size() > kMaxCalls) state.calls.pop_front();
  auto found = state.results.find(name);
  if (found == state.results.end()) return std::nullopt;
  return found->second;
}

void HookLog(const std::string& line) {
  HookState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  state.log.push_back(line);
  if (state.log.size() > kMaxLogLines) state.log.pop_front();
}

void Log(const std::string& line) {
  std::fprintf(stderr, "vuzedar: %s\n", line.c_str());
  HookLog(line);
}

}  // namespace vuz

namespace vuzhook {

std::vector<std::string> Calls() {
  std::lock_guard<std::mutex> guard(vuz::State().lock);
  return {vuz::State().calls.begin(), vuz::State().calls.end()};
}

void ClearCalls() {
  std::lock_guard<std::mutex> guard(vuz::State().lock);
  vuz::State().calls.clear();
}

void SetResult(const std::string& call, int result) {
  std::lock_guard<std::mutex> guard(vuz::State().lock);
  vuz::State().results[call] = result;
}

void ClearResults() {
  std::lock_guard<std::mutex> guard(vuz::State().lock);
  vuz::State().results.clear();
}

std::vector<std::string> LogLines() {
  std::lock_guard<std::mutex> guard(vuz::State().lock);
  return {vuz::State().log.begin(), vuz::State().log.end()};
}

void ClearLog() {
  std::lock_guard<std::mutex> guard(vuz::State().lock);
  vuz::State().log.clear();
}

std::string WaitForBasemap() {
  vuz::Basemap::Instance().Load(qw::ProgramFolder() + "/MapData");
  vuz::Basemap::Instance().WaitLoaded();
  return vuz::Basemap::Instance().Error();
}

}  // namespace vuzhook
