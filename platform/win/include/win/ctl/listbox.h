// List boxes: styles, messages, notifications.
#pragma once

#include "win/ctl/common.h"
