#include "framix.h"
#include "strell.h"

STRELL_API void* STRELL_GetDecHandle(int index) { return index == 0 ? FRAMIX_GetDecHandle() : nullptr; }
