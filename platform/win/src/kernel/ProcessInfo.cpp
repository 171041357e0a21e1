/*
 * Turns the text files under /proc into ProcessInfo records. ReadProcessInfo takes the owner from
 * the process folder, then parent, times and thread count from its stat file, and the image path
 * from its exe link. ListOwnProcesses runs that for each numeric folder and keeps those of the
 * calling user. A process may end between any two of these reads, so a failed stat or parse yields
 * no record rather than a partial one.
 */
#include "ProcessInfo.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace qw {
namespace {

constexpr char kDeletedSuffix[] = " (deleted)";

uint64_t BootUnixSeconds() {
  std::ifstream stat("/proc/stat");
  std::string key;
  uint64_t value = 0;
  while (stat >> key) {
    // The btime line holds the boot time in seconds since the Unix epoch; other lines are skipped
    // up to their end, so that the next read starts at a key.
    if (key == "btime" && stat >> value) return value;
    stat.ignore(1 << 20, '\n');
  }
  return 0;
}

uint64_t TicksToMs(uint64_t ticks) {
  static const uint64_t perSecond = static_cast<uint64_t>(::sysconf(_SC_CLK_TCK));
  // Multiplying first keeps the fraction of a second: at 100 ticks per second, 250 ticks give 2500
  // ms, where dividing first would give 2000.
  return ticks * 1000 / perSecond;
}

std::string ReadImagePath(pid_t pid) {
  char buffer[4096];
  const std::string link = "/proc/" + std::to_string(pid) + "/exe";
  const ssize_t length = ::readlink(link.c_str(), buffer, sizeof(buffer) - 1);
  // readlink adds no terminator, so the string below is built from the returned length.
  if (length <= 0) return {};
  std::string path(buffer, static_cast<size_t>(length));
  const size_t suffix = sizeof(kDeletedSuffix) - 1;
  // Linux appends this suffix to the link once the program file has been unlinked, for instance
  // when it was replaced while running. Cutting it keeps the path the program was started from.
  if (path.size() > suffix && path.compare(path.size() - suffix, suffix, kDeletedSuffix) == 0) {
    path.resize(path.size() - suffix);
  }
  return path;
}

// Fields of /proc/<pid>/stat after the parenthesised name, which may hold blanks.
bool ReadStat(pid_t pid, ProcessInfo& info, std::string& shortName) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(file, line)) return false;
  const size_t open = line.find('(');
  // The last parenthesis ends the name, since the name may contain one itself: "42 (a) b) S 1"
  // gives "a) b", and the fields start at "S".
  const size_t close = line.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close < open) return false;
  shortName = line.substr(open + 1, close - open - 1);
  std::istringstream fields(line.substr(close + 2));
  std::vector<std::string> values;
  for (std::string value; fields >> value;) values.push_back(value);
  // values[0] is field 3 (state); field N is values[N - 3].
  if (values.size() < 20) return false;
  info.parentPid = static_cast<pid_t>(std::strtol(values[1].c_str(), nullptr, 10));
  info.userMs = TicksToMs(std::strtoull(values[11].c_str(), nullptr, 10));
  info.kernelMs = TicksToMs(std::strtoull(values[12].c_str(), nullptr, 10));
  info.threads = static_cast<int>(std::strtol(values[17].c_str(), nullptr, 10));
  // Field 22 counts ticks since boot, so the boot time is added to get a Unix time. As btime has
  // whole seconds, the sum is no finer than that in absolute terms.
  info.startUnixMs = BootUnixSeconds() * 1000 + TicksToMs(std::strtoull(values[19].c_str(), nullptr, 10));
  return true;
}

}  // namespace

std::optional<ProcessInfo> ReadProcessInfo(pid_t pid) {
  struct stat st;
  if (pid <= 0 || ::stat(("/proc/" + std::to_string(pid)).c_str(), &st) != 0) return std::nullopt;
  ProcessInfo info;
  info.pid = pid;
  info.owner = st.st_uid;
  std::string shortName;
  if (!ReadStat(pid, info, shortName)) return std::nullopt;
  // For other users' processes the path stays empty and the name falls back to the one in the stat
  // file.
  if (info.owner == ::getuid()) info.imagePath = ReadImagePath(pid);
  const size_t slash = info.imagePath.rfind('/');
  info.name = info.imagePath.empty() ? shortName : info.imagePath.substr(slash + 1);
  return info;
}

std::vector<ProcessInfo> ListOwnProcesses() {
  std::vector<ProcessInfo> processes;
  DIR* folder = ::opendir("/proc");
  if (!folder) return processes;
  while (const dirent* entry = ::readdir(folder)) {
    char* end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    // Skips entries such as "self" or "meminfo", where strtol stops before the end of the name.
    if (*end != '\0' || pid <= 0) continue;
    auto info = ReadProcessInfo(static_cast<pid_t>(pid));
    if (info && info->owner == ::getuid()) processes.push_back(*info);
  }
  ::closedir(folder);
  std::sort(processes.begin(), processes.end(),
            [](const ProcessInfo& a, const ProcessInfo& b) { return a.pid < b.pid; });
  return processes;
}

}  // namespace qw
