// Where OutputDebugString goes. By default nowhere, or to standard error when
// QORVI_DEBUG_OUTPUT is set; another module (a log, a test) may take it over.
#pragma once

#include <functional>
#include <string>

namespace qw {

// An empty function restores the default. The sink is called on the thread
// that writes, without any lock held; it must be thread-safe.
void SetDebugOutputSink(std::function<void(const std::wstring&)> sink);

}  // namespace qw
