// Whether the calling thread has initialised COM (CoInitialize or OleInitialize).
#pragma once

namespace qw::kernel {
bool IsComInitialized();
}  // namespace qw::kernel
