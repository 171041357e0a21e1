// GetCurrentProcess() and GetCurrentThread() return pseudo handles that name
// the caller; they resolve to the caller's objects.
#pragma once

#include <memory>

#include "qw/KernelObject.h"

namespace qw {

inline const HANDLE kCurrentProcessHandle = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1));
inline const HANDLE kCurrentThreadHandle = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-2));

bool IsPseudoHandle(HANDLE handle);
// The object behind a handle or pseudo handle; null when unknown.
std::shared_ptr<KernelObject> ResolveHandle(HANDLE handle);

}  // namespace qw
