// The common controls. Each control's declarations live in a header of its own
// under win/ctl/ and join here.
#pragma once

#include "windows.h"
#include "win/imagelist.h"
#include "win/ctl/listview.h"
#include "win/ctl/header.h"
#include "win/ctl/treeview.h"
#include "win/ctl/trackbar.h"
#include "win/ctl/progress.h"
#include "win/ctl/updown.h"
#include "win/ctl/tab.h"
#include "win/ctl/datetime.h"
#include "win/ctl/hotkey.h"
#include "win/ctl/syslink.h"
#include "win/ctl/tooltip.h"
