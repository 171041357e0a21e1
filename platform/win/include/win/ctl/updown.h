// Up-down control: styles, messages and notifications.
#pragma once

#include "win/ctl/common.h"
