// Tab control: styles, messages, records and notifications.
#pragma once

#include "win/ctl/common.h"
