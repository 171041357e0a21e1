// The registered window messages the multi-column list and its in-cell
// editors exchange with their owners; each is registered under its own name
// once, during static initialisation.
#pragma once

#include <windows.h>

extern const UINT WM_XLISTCTRL_COMBO_SELECTION;
extern const UINT WM_XLISTCTRL_EDIT_END;
extern const UINT WM_XLISTCTRL_CHECKBOX_CLICKED;
extern const UINT WM_XCOMBOLIST_COMPLETE;
extern const UINT WM_XCOMBOLIST_VK_RETURN;
extern const UINT WM_XCOMBOLIST_VK_ESCAPE;
extern const UINT WM_XCOMBOLIST_KEYDOWN;
extern const UINT WM_XCOMBOLIST_LBUTTONUP;
extern const UINT WM_XEDIT_KILL_FOCUS;
extern const UINT WM_XEDIT_VK_ESCAPE;
