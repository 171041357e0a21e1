// Task memory: blocks handed between callers and callees (id lists, strings).
#include <objidl.h>

#include <cstdlib>

WIN_EXTERN_C_BEGIN

LPVOID WINAPI CoTaskMemAlloc(SIZE_T cb) { return std::malloc(cb ? cb : 1); }

void WINAPI CoTaskMemFree(LPVOID pv) { std::free(pv); }

WIN_EXTERN_C_END
