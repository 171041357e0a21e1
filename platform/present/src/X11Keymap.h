// X key symbols as the window system's virtual keys and characters.
#pragma once

#include "win/base.h"

namespace qw::present {

// 0 for a key symbol without a virtual key.
UINT VirtualKeyFromKeysym(unsigned long keysym);
// The key symbol of a virtual key (lower-case letters), 0 for none.
unsigned long KeysymFromVirtualKey(UINT vk);
// The character a key symbol types, 0 for none.
wchar_t CharacterFromKeysym(unsigned long keysym);

}  // namespace qw::present
