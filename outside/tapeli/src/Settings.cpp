#include "Settings.h"

#include <mutex>

namespace tapeli {
namespace {
std::mutex g_lock;
Settings g_settings;
}  // namespace

Settings CurrentSettings() {
  std::lock_guard lock(g_lock);
  return g_settings;
}

void SetSettings(const Settings& settings) {
  std::lock_guard lock(g_lock);
  g_settings = settings;
}

}  // namespace tapeli
