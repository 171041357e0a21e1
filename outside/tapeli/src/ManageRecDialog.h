#pragma once

#include "win/base.h"

namespace tapeli {

constexpr int kSplitMinutesId = 1001;
constexpr int kSplitMegabytesId = 1002;
constexpr int kFolderId = 1003;

// The modal record-settings dialog; true when the user confirmed new settings.
bool RunManageRecDialog(HWND parent, bool english);

}  // namespace tapeli
