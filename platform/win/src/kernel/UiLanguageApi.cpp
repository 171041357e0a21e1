// The language the system's own windows speak on each thread.
#include <atomic>

#include "win/kernel.h"

namespace {

// A thread that never chose speaks the language the program chose first, as the
// system's windows of every thread speak the user's language on the operator's desktop.
std::atomic<LANGID> g_programLanguage{0};
thread_local LANGID t_uiLanguage = 0;

}  // namespace

WIN_EXTERN_C_BEGIN

LANGID WINAPI SetThreadUILanguage(LANGID LangId) {
  if (LangId != 0) {
    LANGID none = 0;
    g_programLanguage.compare_exchange_strong(none, LangId);
    t_uiLanguage = LangId;
  }
  return GetThreadUILanguage();
}

LANGID WINAPI GetThreadUILanguage(void) {
  if (t_uiLanguage != 0) return t_uiLanguage;
  const LANGID program = g_programLanguage.load();
  return program != 0 ? program : MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
}

WIN_EXTERN_C_END
