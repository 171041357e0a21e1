// What the fatal-signal handler knows about the crash it is reporting.
#pragma once

#include "win/exceptions.h"

namespace qw {

// The signal behind exception pointers that the handler made, or 0.
int CrashSignalOf(const EXCEPTION_POINTERS* pointers);

}  // namespace qw
