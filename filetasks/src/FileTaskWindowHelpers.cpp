#include "FileTaskWindowHelpers.h"

BOOL PassKeyPastDialog(MSG* msg) {
  if (msg->message != WM_KEYDOWN || (msg->wParam != VK_RETURN && msg->wParam != VK_ESCAPE)) return FALSE;
  ::TranslateMessage(msg);
  ::DispatchMessage(msg);
  return TRUE;
}
