// The library side of the test hook.
#pragma once

namespace quorlenhook {

// Records the call; true with the scripted result when one is set for it.
bool Record(const char* name, double lat, double lng, int* scripted);

}  // namespace quorlenhook
