// A day's folder of recordings as a disk, another program or a cut write may
// leave it: one file whose name (up to the first line break of the input)
// and contents (the rest) come from the input, searched as the client
// searches a day. Every record handed out holds a time of day, its end not
// before its begin, and texts that end inside their fields.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>

#include "FuzzScratch.h"
#include "LocalSearch.h"
#include "Settings.h"

namespace {

namespace fs = std::filesystem;

const char kIdno[] = "10001";
constexpr int kYear = 2026, kMonth = 12, kDay = 14;

const fs::path& DayFolder() {
  static const fs::path folder = [] {
    const fs::path root = FuzzScratch::Path("recordings");
    tapeli::Settings settings;
    settings.rootFolder = root.string();
    settings.initialized = true;
    tapeli::SetSettings(settings);
    return root / kIdno / "2026-12-14";
  }();
  return folder;
}

int SecondOfDay(const SYSTEMTIME& time) { return time.wHour * 3600 + time.wMinute * 60 + time.wSecond; }

bool ValidTime(const SYSTEMTIME& time) {
  return time.wMonth >= 1 && time.wMonth <= 12 && time.wDay >= 1 && time.wDay <= 31 && time.wHour < 24 &&
         time.wMinute < 60 && time.wSecond < 60;
}

void OnRecord(const LocalRecFileRecord* record, void*) {
  if (!ValidTime(record->begin) || !ValidTime(record->end)) __builtin_trap();
  if (SecondOfDay(record->end) < SecondOfDay(record->begin)) __builtin_trap();
  if (record->path[259] != 0 || record->devIdno[63] != 0 || record->channel < 0) __builtin_trap();
}

struct Finish {
  std::mutex lock;
  std::condition_variable changed;
  bool done = false;
};

void OnMessage(int, int, void* user) {
  auto* finish = static_cast<Finish*>(user);
  std::lock_guard guard(finish->lock);
  finish->done = true;
  finish->changed.notify_all();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t split = input.find('\n');
  const std::string name = input.substr(0, split);
  if (name.empty() || name.size() > 200 || name == "." || name == ".." ||
      name.find_first_of(std::string("/\0", 2)) != std::string::npos) {
    return 0;
  }
  const fs::path& folder = DayFolder();
  fs::remove_all(folder);
  fs::create_directories(folder);
  std::ofstream(folder / name, std::ios::binary)
      << (split == std::string::npos ? std::string() : input.substr(split + 1));
  Finish finish;
  {
    tapeli::LocalSearch search;
    search.SetMessageCallback(OnMessage, &finish);
    search.SetDataCallback(OnRecord, nullptr);
    tapeli::SearchQuery query;
    query.idno = kIdno;
    query.year = kYear;
    query.month = kMonth;
    query.day = kDay;
    search.Start(query);
    std::unique_lock guard(finish.lock);
    finish.changed.wait(guard, [&] { return finish.done; });
  }
  fs::remove_all(folder);
  return 0;
}
