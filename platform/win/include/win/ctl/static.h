// Static controls: styles, messages, notifications.
#pragma once

#include "win/ctl/common.h"
