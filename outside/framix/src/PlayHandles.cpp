#include "PlayHandles.h"

#include <map>
#include <mutex>

#include "Player.h"
#include "framix.h"

namespace framix {
namespace {

std::mutex g_lock;
std::map<int, std::shared_ptr<Player>> g_open;
int g_next = 1;

}  // namespace

int OpenHandle() {
  auto player = std::make_shared<Player>();
  std::lock_guard<std::mutex> guard(g_lock);
  const int handle = g_next++;
  g_open.emplace(handle, std::move(player));
  return handle;
}

bool IsOpenHandle(int handle) {
  std::lock_guard<std::mutex> guard(g_lock);
  return g_open.count(handle) != 0;
}

std::shared_ptr<Player> FindPlayer(int handle) {
  std::lock_guard<std::mutex> guard(g_lock);
  auto found = g_open.find(handle);
  return found == g_open.end() ? nullptr : found->second;
}

// The player stops its thread when the last user lets it go, outside the lock.
bool CloseHandle(int handle) {
  std::shared_ptr<Player> player;
  {
    std::lock_guard<std::mutex> guard(g_lock);
    auto found = g_open.find(handle);
    if (found == g_open.end()) return false;
    player = std::move(found->second);
    g_open.erase(found);
  }
  return true;
}

}  // namespace framix

FRAMIX_API int FRAMIX_OpenPlayHandle(void* /*decoderLibrary*/, int* decoder) {
  if (!decoder) return -1;
  *decoder = framix::OpenHandle();
  return 0;
}

FRAMIX_API int FRAMIX_ClosePlayHandle(int decoder) { return framix::CloseHandle(decoder) ? 0 : -1; }
