// The Win32 API of the platform stand-in.
#pragma once

#include "win/base.h"
#include "win/kernel.h"
#include "win/format.h"
#include "win/profile.h"
#include "win/registry.h"
#include "win/user.h"
