// Hot-key control: messages and modifier flags.
#pragma once

#include "win/ctl/common.h"
