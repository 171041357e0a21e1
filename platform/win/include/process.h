// The C run-time's thread start and end.
#pragma once

#include <cstdint>

#include "win/base.h"

extern "C" {
WINBASEAPI uintptr_t _beginthreadex(void* security, unsigned stackSize, unsigned(__stdcall* startAddress)(void*),
                                    void* argList, unsigned initFlag, unsigned* threadId);
WINBASEAPI void _endthreadex(unsigned returnCode);
}
