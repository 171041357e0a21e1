// Trackbar: styles, messages and notification codes.
#pragma once

#include "win/ctl/common.h"
