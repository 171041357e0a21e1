// The modal message tip every window shows its messages with, and the two
// process-wide flags that tell whether a modal pop-up or a tip is open.
#pragma once

#include <afxwin.h>

#include <atomic>

// Shows a CDlgMsgTip of `type` (0 OK; 1 OK, Cancel; 3 Yes, No, Cancel) and
// returns the button that ended it: IDOK, IDCANCEL, IDYES or IDNO.
int ShowMsgTip(const CString& text, const CString& title, int type);
// The application's gates of Enter and Esc: while one is 0 the key never reaches
// the class library's dialog handling on the main thread. A tip opens both for
// as long as it runs, so the keys reach it. Null pointers: no gates.
void SetMsgTipKeyGates(std::atomic<int>* allowEnter, std::atomic<int>* allowEsc);
// The same with the language text of `textId`.
int ShowMsgTipById(const CString& title, int textId, int type);

// Non-zero when the user may watch live video; otherwise tells the user so and returns 0.
int CheckVideoPreviewRight();
// Widens column `column` to fill what columns 0 to column - 1 leave of the
// client width; returns the control's answer, or the column's width when it
// is already as wide.
class CListCtrl;
int FitListLastColumn(CListCtrl* list, int column);

void SetModalOpenFlag(int flag);
int GetModalOpenFlag();
void SetMsgTipOpenFlag(int flag);
int GetMsgTipOpenFlag();
