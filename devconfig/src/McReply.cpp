/*
 * Posts a message carrying a reply and releases the reply if posting fails.
 */
#include "McReply.h"

#include "wirox.h"

void PostMcReply(HWND target, UINT message, WPARAM wParam, LPARAM lParam, void* reply) {
  if (target == nullptr || !::PostMessageW(target, message, wParam, lParam)) WIROX_MCReleaseMsg(reply);
}
