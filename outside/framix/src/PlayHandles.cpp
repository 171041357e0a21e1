#include "PlayHandles.h"

#include <mutex>
#include <set>

#include "framix.h"

namespace framix {
namespace {

std::mutex g_lock;
std::set<int> g_open;
int g_next = 1;

}  // namespace

int OpenHandle() {
  std::lock_guard<std::mutex> guard(g_lock);
  const int handle = g_next++;
  g_open.insert(handle);
  return handle;
}

bool IsOpenHandle(int handle) {
  std::lock_guard<std::mutex> guard(g_lock);
  return g_open.count(handle) != 0;
}

bool CloseHandle(int handle) {
  std::lock_guard<std::mutex> guard(g_lock);
  return g_open.erase(handle) != 0;
}

}  // namespace framix

FRAMIX_API int FRAMIX_OpenPlayHandle(void* /*decoderLibrary*/, int* decoder) {
  if (!decoder) return -1;
  *decoder = framix::OpenHandle();
  return 0;
}

FRAMIX_API int FRAMIX_ClosePlayHandle(int decoder) { return framix::CloseHandle(decoder) ? 0 : -1; }
