// Progress bar: styles and messages.
#pragma once

#include "win/ctl/common.h"
