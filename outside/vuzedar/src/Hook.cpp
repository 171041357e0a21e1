#include "Hook.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <deque>
#include <map>
#include <mutex>
#include <string_view>

#include "Basemap.h"
#include "Log.h"
#include "qw/Paths.h"
#include "vuzedar_testhook.h"

namespace vuz {
namespace {

constexpr size_t kMaxCalls = 20000;
constexpr size_t kMaxLogLines = 2000;

constexpr size_t kMaxNumbers = 6;

// A call as it came. The client makes several calls for every vehicle it
// shows, so a call's line is only written when the calls are read.
struct Call {
  const char* name = "";
  std::array<double, kMaxNumbers> numbers{};
  size_t count = 0;

  std::string Line() const {
    std::string line = name;
    for (size_t n = 0; n < count; ++n) {
      char text[32];
      std::snprintf(text, sizeof(text), " %g", numbers[n]);
      line += text;
    }
    return line;
  }
};

struct HookState {
  std::mutex lock;
  std::deque<Call> calls;
  std::map<std::string, int, std::less<>> results;
  std::deque<std::string> log;
};

HookState& State() {
  static HookState state;
  return state;
}

}  // namespace

std::optional<int> HookCall(const char* name, std::initializer_list<double> numbers) {
  Call call;
  call.name = name;
  call.count = std::min(numbers.size(), kMaxNumbers);
  std::copy_n(numbers.begin(), call.count, call.numbers.begin());
  HookState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  state.calls.push_back(call);
  if (state.calls.size() > kMaxCalls) state.calls.pop_front();
  if (state.results.empty()) return std::nullopt;
  auto found = state.results.find(std::string_view(name));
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
  std::vector<std::string> lines;
  lines.reserve(vuz::State().calls.size());
  for (const vuz::Call& call : vuz::State().calls) lines.push_back(call.Line());
  return lines;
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
