// Scroll bars: the scroll bar control and the scroll bars of windows.
#pragma once

#include "win/ctl/common.h"
