// The cursors a drag shows by default for the effect the target under the
// pointer answers: an arrow with a box for a move, with a plus for a copy,
// with a bent arrow for a link, and a barred circle where nothing may drop.
#pragma once

#include <ole2.h>

namespace qw::ole {

HCURSOR DragEffectCursor(DWORD effect);

}  // namespace qw::ole
