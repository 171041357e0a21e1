// The pointer leaving an X window, for the presenter tests.
#pragma once

// The X server's report that the pointer left `window` for a window that is
// not one of its children, with no button held.
bool SendPointerLeave(unsigned long window);
