// CCmdUI: the state a command's user-interface item is asked to show
// (ON_UPDATE_COMMAND_UI). For a control it changes the control itself.
#pragma once

#include <windows.h>

class CCmdTarget;
class CWnd;

class CCmdUI {
 public:
  virtual ~CCmdUI() = default;

  virtual void Enable(BOOL on = TRUE);
  virtual void SetCheck(int check = 1);
  virtual void SetRadio(BOOL on = TRUE) { SetCheck(on ? 1 : 0); }
  virtual void SetText(LPCTSTR text);

  // Asks `target` to update the item; without a handler the item is
  // disabled when `disableIfNoHandler`. True when a handler ran.
  BOOL DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler);

  UINT m_nID = 0;
  UINT m_nIndex = 0;
  CWnd* m_pOther = nullptr;
  BOOL m_bEnableChanged = FALSE;
  BOOL m_bContinueRouting = FALSE;
};
