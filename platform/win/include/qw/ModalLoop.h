// The modal message loop under dialogs, menus, message boxes and the main
// window's loop.
#pragma once

#include <functional>

#include "win/user.h"

namespace qw {

// Pumps the calling thread's queue for `hwnd` until EndModalLoop(hwnd, ...),
// until `keepRunning` (checked after every message) answers false, or until
// the window is gone. While the queue is empty it sends WM_KICKIDLE
// (wParam `filterCode`, lParam counting up from 0) to the window until the
// window answers 0, then waits for the next message, after which idle sending
// resumes. Every message passes CallMsgFilter(`filterCode`) before dispatch.
// WM_QUIT ends the loop and is posted again for the loop outside.
// Returns the result given to EndModalLoop, else -1. Loops nest.
int RunModalLoop(HWND hwnd, const std::function<bool()>& keepRunning = {}, int filterCode = MSGF_DIALOGBOX);

// Ends the innermost modal loop running for `hwnd`; false when none runs.
bool EndModalLoop(HWND hwnd, int result);

}  // namespace qw
