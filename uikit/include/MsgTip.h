// The modal message tip every window shows its messages with, and the two
// process-wide flags that tell whether a modal pop-up or a tip is open.
#pragma once

#include <afxwin.h>

// Shows a CDlgMsgTip of `type` (0 OK; 1 OK, Cancel; 3 Yes, No, Cancel) and
// returns the button that ended it: IDOK, IDCANCEL, IDYES or IDNO.
int ShowMsgTip(const CString& text, const CString& title, int type);
// The same with the language text of `textId`.
int ShowMsgTipById(const CString& title, int textId, int type);

void SetModalOpenFlag(int flag);
int GetModalOpenFlag();
void SetMsgTipOpenFlag(int flag);
int GetMsgTipOpenFlag();
