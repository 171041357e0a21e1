// The window system's own controls: buttons, statics, edits, list boxes,
// combo boxes and scroll bars.
#pragma once

#include "win/ctl/common.h"
#include "win/ctl/button.h"
#include "win/ctl/static.h"
#include "win/ctl/edit.h"
#include "win/ctl/listbox.h"
#include "win/ctl/combobox.h"
#include "win/ctl/scrollbar.h"
