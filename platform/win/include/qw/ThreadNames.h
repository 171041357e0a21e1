// Names of the program's threads as the system's tools (top -H, /proc) show
// them, so that decoders, network and windows can be told apart there.
#pragma once

#include <string>

namespace qw {

// The longest name a thread can carry here, in bytes.
constexpr size_t kThreadNameLimit = 15;

// Names the calling thread. A name that some earlier thread took gets a
// number ("Pool", "Pool-2", "Pool-3", ...); both are cut to the limit.
void NameCurrentThread(const std::string& name);

// The name for a thread that runs `routine`: its class's name for a member
// function, else the function's own name, else its library's name.
std::string ThreadNameForRoutine(const void* routine);

// A thread name made from a symbol, mangled or not: "CTreeItemPool::RunHelper"
// gives "TreeItemPool", "(anonymous namespace)::LoadAll" gives "LoadAll".
std::string ThreadNameFromSymbol(const std::string& symbol);

}  // namespace qw
