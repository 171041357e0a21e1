// Combo boxes: styles, messages, notifications, GetComboBoxInfo.
#pragma once

#include "win/ctl/common.h"
