// The Win32 API of the platform stand-in.
#pragma once

#include "win/base.h"
#include "win/kernel.h"
#include "win/format.h"
#include "win/profile.h"
#include "win/registry.h"
#include "win/user.h"
#include "win/exceptions.h"
#if __has_include("win/gdi.h")
#include "win/gdi.h"
#endif
#if __has_include("win/images.h")
#include "win/images.h"
#endif
#if __has_include("win/window.h")
#include "win/window.h"
#include "win/userext.h"
#endif
#if __has_include("win/dialogs.h")
#include "win/dialogs.h"
#endif
#include "win/controls.h"
