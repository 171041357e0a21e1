#pragma once

namespace framix {

int OpenHandle();
bool IsOpenHandle(int handle);
bool CloseHandle(int handle);

}  // namespace framix
