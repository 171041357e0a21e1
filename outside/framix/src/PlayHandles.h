#pragma once

#include <memory>

namespace framix {

class Player;

int OpenHandle();
bool IsOpenHandle(int handle);
bool CloseHandle(int handle);
// The player of an open handle, or null.
std::shared_ptr<Player> FindPlayer(int handle);

}  // namespace framix
