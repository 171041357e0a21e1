// The common controls. Each control's declarations live in a header of its own
// under win/ and join here.
#pragma once

#include "windows.h"
#include "win/imagelist.h"
