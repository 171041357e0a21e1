#include <atomic>

#include "pictor.h"

namespace {
std::atomic<int> g_initialized{0};
std::atomic<int> g_useSdl{0};
}  // namespace

PICTOR_API int PICTOR_InitializeEx(int useSdl) {
  g_useSdl = useSdl != 0;
  g_initialized = 1;
  return 0;
}

PICTOR_API int PICTOR_UnInitialize(void) {
  g_initialized = 0;
  return 0;
}

PICTOR_API int PICTOR_IsInitialized(void) { return g_initialized.load(); }
