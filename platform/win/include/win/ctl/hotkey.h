// Hot-key control: messages and modifier flags.
#pragma once

#include "win/ctl/common.h"

#define HOTKEY_CLASSW L"msctls_hotkey32"
#define HOTKEY_CLASS HOTKEY_CLASSW

// Modifier bits in the high byte of the HKM_SETHOTKEY / HKM_GETHOTKEY word.
#define HOTKEYF_SHIFT 0x01
#define HOTKEYF_CONTROL 0x02
#define HOTKEYF_ALT 0x04
#define HOTKEYF_EXT 0x08

// Combinations refused by HKM_SETRULES.
#define HKCOMB_NONE 0x0001
#define HKCOMB_S 0x0002
#define HKCOMB_C 0x0004
#define HKCOMB_A 0x0008
#define HKCOMB_SC 0x0010
#define HKCOMB_SA 0x0020
#define HKCOMB_CA 0x0040
#define HKCOMB_SCA 0x0080

#define HKM_SETHOTKEY (WM_USER + 1)
#define HKM_GETHOTKEY (WM_USER + 2)
#define HKM_SETRULES (WM_USER + 3)
