// The language the system's own windows speak on each thread.
#include "win/kernel.h"

namespace {

thread_local LANGID t_uiLanguage = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);

}  // namespace

WIN_EXTERN_C_BEGIN

LANGID WINAPI SetThreadUILanguage(LANGID LangId) {
  if (LangId != 0) t_uiLanguage = LangId;
  return t_uiLanguage;
}

LANGID WINAPI GetThreadUILanguage(void) { return t_uiLanguage; }

WIN_EXTERN_C_END
