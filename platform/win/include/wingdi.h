// The drawing part of the Win32 API comes with windows.h.
#pragma once
#include "windows.h"
