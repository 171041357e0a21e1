// Message maps: tables of handlers a class declares with BEGIN_MESSAGE_MAP.
// Each entry matches a message (and for commands and notifications a code and
// an id range) and calls the handler with the arguments cracked from the
// message.
#pragma once

#include <windows.h>

class CCmdTarget;
class CWnd;

// The message a parent passes on to the control that sent it.
#define WM_REFLECT_BASE 0xBC00
// All WM_CTLCOLOR* messages in one entry; the handler gets the control type.
#define WM_CTLCOLOR 0x0019

#define CN_COMMAND 0
#define CN_UPDATE_COMMAND_UI ((UINT)(-1))

// The data a command or notification carries to OnCmdMsg.
struct AFX_NOTIFY {
  LRESULT* pResult;
  NMHDR* pNMHDR;
};

// A reflected WM_CTLCOLOR*: the control's DC and its CTLCOLOR_* type.
struct AFX_CTLCOLOR {
  HWND hWnd;
  HDC hDC;
  UINT nCtlType;
};

#define CTLCOLOR_MSGBOX 0
#define CTLCOLOR_EDIT 1
#define CTLCOLOR_LISTBOX 2
#define CTLCOLOR_BTN 3
#define CTLCOLOR_DLG 4
#define CTLCOLOR_SCROLLBAR 5
#define CTLCOLOR_STATIC 6

// One call of a handler: the message and, for commands and notifications,
// the id and the extra data (CCmdUI* or AFX_NOTIFY*).
struct AFX_MSG_CALL {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  LRESULT result;
  UINT nID;
  void* pExtra;
};

// Calls the handler; false when it let the message pass (the _EX forms).
typedef bool (*AFX_MSG_HANDLER)(CCmdTarget* target, AFX_MSG_CALL& call);

struct AFX_MSGMAP_ENTRY {
  UINT nMessage;
  int nCode;
  UINT nID;
  UINT nLastID;
  const UINT* pnRegisteredMessage;  // ON_REGISTERED_MESSAGE: the variable holding the message
  AFX_MSG_HANDLER handler;
};

struct AFX_MSGMAP {
  const AFX_MSGMAP* (*pfnGetBaseMap)();
  const AFX_MSGMAP_ENTRY* lpEntries;
};

// For OnCmdMsg callers that only ask whether a handler exists.
struct AFX_CMDHANDLERINFO {
  CCmdTarget* pTarget;
};

#define DECLARE_MESSAGE_MAP()                      \
 protected:                                        \
  static const AFX_MSGMAP* GetThisMessageMap();    \
  const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                        \
  const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
  const AFX_MSGMAP* theClass::GetThisMessageMap() {                                 \
    typedef theClass ThisClass;                                                     \
    typedef baseClass TheBaseClass;                                                 \
    static const AFX_MSGMAP_ENTRY entries[] = {
#define END_MESSAGE_MAP()                                                           \
  { 0, 0, 0, 0, nullptr, nullptr }                                                  \
  };                                                                                \
  static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, entries}; \
  return &messageMap;                                                               \
  }

// The handler of an entry: `body` sees `self` (ThisClass*) and `call`.
#define AFX_MSG_ENTRY(message, code, id, lastId, body)                                             \
  {message, (int)(code), (UINT)(id), (UINT)(lastId), nullptr,                                      \
   [](CCmdTarget* target, AFX_MSG_CALL& call) -> bool {                                            \
     ThisClass* self = static_cast<ThisClass*>(target);                                            \
     (void)self;                                                                                   \
     (void)call;                                                                                   \
     body                                                                                          \
   }},
#define AFX_WM_ENTRY(message, body) AFX_MSG_ENTRY(message, 0, 0, 0, body)
#define AFX_LPARAM_POINT(lp) CPoint(GET_X_LPARAM(lp), GET_Y_LPARAM(lp))

// ---- Window messages --------------------------------------------------------
#define ON_WM_CREATE() \
  AFX_WM_ENTRY(WM_CREATE, call.result = self->OnCreate(reinterpret_cast<LPCREATESTRUCT>(call.lParam)); return true;)
#define ON_WM_DESTROY() AFX_WM_ENTRY(WM_DESTROY, self->OnDestroy(); return true;)
#define ON_WM_NCDESTROY() AFX_WM_ENTRY(WM_NCDESTROY, self->OnNcDestroy(); return true;)
#define ON_WM_PAINT() AFX_WM_ENTRY(WM_PAINT, self->OnPaint(); return true;)
#define ON_WM_NCPAINT() AFX_WM_ENTRY(WM_NCPAINT, self->OnNcPaint(); return true;)
#define ON_WM_ERASEBKGND()                                                                          \
  AFX_WM_ENTRY(WM_ERASEBKGND, call.result = self->OnEraseBkgnd(CDC::FromHandle(reinterpret_cast<HDC>(call.wParam))); \
               return true;)
#define ON_WM_SIZE() \
  AFX_WM_ENTRY(WM_SIZE, self->OnSize((UINT)call.wParam, LOWORD(call.lParam), HIWORD(call.lParam)); return true;)
#define ON_WM_MOVE() \
  AFX_WM_ENTRY(WM_MOVE, self->OnMove(GET_X_LPARAM(call.lParam), GET_Y_LPARAM(call.lParam)); return true;)
#define ON_WM_TIMER() AFX_WM_ENTRY(WM_TIMER, self->OnTimer((UINT_PTR)call.wParam); return true;)
#define AFX_MOUSE_ENTRY(message, fn) \
  AFX_WM_ENTRY(message, self->fn((UINT)call.wParam, AFX_LPARAM_POINT(call.lParam)); return true;)
#define ON_WM_LBUTTONDOWN() AFX_MOUSE_ENTRY(WM_LBUTTONDOWN, OnLButtonDown)
#define ON_WM_LBUTTONUP() AFX_MOUSE_ENTRY(WM_LBUTTONUP, OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() AFX_MOUSE_ENTRY(WM_LBUTTONDBLCLK, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() AFX_MOUSE_ENTRY(WM_RBUTTONDOWN, OnRButtonDown)
#define ON_WM_RBUTTONUP() AFX_MOUSE_ENTRY(WM_RBUTTONUP, OnRButtonUp)
#define ON_WM_RBUTTONDBLCLK() AFX_MOUSE_ENTRY(WM_RBUTTONDBLCLK, OnRButtonDblClk)
#define ON_WM_MBUTTONDOWN() AFX_MOUSE_ENTRY(WM_MBUTTONDOWN, OnMButtonDown)
#define ON_WM_MBUTTONUP() AFX_MOUSE_ENTRY(WM_MBUTTONUP, OnMButtonUp)
#define ON_WM_MOUSEMOVE() AFX_MOUSE_ENTRY(WM_MOUSEMOVE, OnMouseMove)
#define ON_WM_MOUSEHOVER() AFX_MOUSE_ENTRY(WM_MOUSEHOVER, OnMouseHover)
#define ON_WM_MOUSELEAVE() AFX_WM_ENTRY(WM_MOUSELEAVE, self->OnMouseLeave(); return true;)
#define ON_WM_MOUSEWHEEL()                                                                        \
  AFX_WM_ENTRY(WM_MOUSEWHEEL, call.result = self->OnMouseWheel(LOWORD(call.wParam), (short)HIWORD(call.wParam), \
                                                               AFX_LPARAM_POINT(call.lParam));    \
               return true;)
#define ON_WM_SETCURSOR()                                                                           \
  AFX_WM_ENTRY(WM_SETCURSOR, call.result = self->OnSetCursor(CWnd::FromHandle(reinterpret_cast<HWND>(call.wParam)), \
                                                             LOWORD(call.lParam), HIWORD(call.lParam));            \
               return true;)
#define ON_WM_NCHITTEST() \
  AFX_WM_ENTRY(WM_NCHITTEST, call.result = self->OnNcHitTest(AFX_LPARAM_POINT(call.lParam)); return true;)
#define ON_WM_NCLBUTTONDOWN() \
  AFX_WM_ENTRY(WM_NCLBUTTONDOWN, self->OnNcLButtonDown((UINT)call.wParam, AFX_LPARAM_POINT(call.lParam)); return true;)
#define ON_WM_NCLBUTTONUP() \
  AFX_WM_ENTRY(WM_NCLBUTTONUP, self->OnNcLButtonUp((UINT)call.wParam, AFX_LPARAM_POINT(call.lParam)); return true;)
#define ON_WM_NCLBUTTONDBLCLK()                                                                            \
  AFX_WM_ENTRY(WM_NCLBUTTONDBLCLK, self->OnNcLButtonDblClk((UINT)call.wParam, AFX_LPARAM_POINT(call.lParam)); \
               return true;)
#define ON_WM_NCMOUSEMOVE() \
  AFX_WM_ENTRY(WM_NCMOUSEMOVE, self->OnNcMouseMove((UINT)call.wParam, AFX_LPARAM_POINT(call.lParam)); return true;)
#define ON_WM_NCACTIVATE() \
  AFX_WM_ENTRY(WM_NCACTIVATE, call.result = self->OnNcActivate((BOOL)call.wParam); return true;)
#define ON_WM_NCCALCSIZE()                                                                             \
  AFX_WM_ENTRY(WM_NCCALCSIZE, self->OnNcCalcSize((BOOL)call.wParam,                                     \
                                                 reinterpret_cast<NCCALCSIZE_PARAMS*>(call.lParam));   \
               return true;)
#define ON_WM_CTLCOLOR()                                                                          \
  AFX_WM_ENTRY(WM_CTLCOLOR, auto* ctl = reinterpret_cast<AFX_CTLCOLOR*>(call.lParam);             \
               call.result = reinterpret_cast<LRESULT>(                                           \
                   self->OnCtlColor(CDC::FromHandle(ctl->hDC), CWnd::FromHandle(ctl->hWnd), ctl->nCtlType)); \
               return true;)
#define AFX_SCROLL_ENTRY(message, fn)                                                              \
  AFX_WM_ENTRY(message, self->fn(LOWORD(call.wParam), HIWORD(call.wParam),                         \
                                 reinterpret_cast<CScrollBar*>(CWnd::FromHandle(reinterpret_cast<HWND>(call.lParam)))); \
               return true;)
#define ON_WM_HSCROLL() AFX_SCROLL_ENTRY(WM_HSCROLL, OnHScroll)
#define ON_WM_VSCROLL() AFX_SCROLL_ENTRY(WM_VSCROLL, OnVScroll)
#define AFX_KEY_ENTRY(message, fn) \
  AFX_WM_ENTRY(message, self->fn((UINT)call.wParam, LOWORD(call.lParam), HIWORD(call.lParam)); return true;)
#define ON_WM_KEYDOWN() AFX_KEY_ENTRY(WM_KEYDOWN, OnKeyDown)
#define ON_WM_KEYUP() AFX_KEY_ENTRY(WM_KEYUP, OnKeyUp)
#define ON_WM_CHAR() AFX_KEY_ENTRY(WM_CHAR, OnChar)
#define ON_WM_SYSKEYDOWN() AFX_KEY_ENTRY(WM_SYSKEYDOWN, OnSysKeyDown)
#define ON_WM_SETFOCUS() \
  AFX_WM_ENTRY(WM_SETFOCUS, self->OnSetFocus(CWnd::FromHandle(reinterpret_cast<HWND>(call.wParam))); return true;)
#define ON_WM_KILLFOCUS() \
  AFX_WM_ENTRY(WM_KILLFOCUS, self->OnKillFocus(CWnd::FromHandle(reinterpret_cast<HWND>(call.wParam))); return true;)
#define ON_WM_SHOWWINDOW() \
  AFX_WM_ENTRY(WM_SHOWWINDOW, self->OnShowWindow((BOOL)call.wParam, (UINT)call.lParam); return true;)
#define ON_WM_CLOSE() AFX_WM_ENTRY(WM_CLOSE, self->OnClose(); return true;)
#define ON_WM_GETMINMAXINFO() \
  AFX_WM_ENTRY(WM_GETMINMAXINFO, self->OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(call.lParam)); return true;)
#define ON_WM_WINDOWPOSCHANGING() \
  AFX_WM_ENTRY(WM_WINDOWPOSCHANGING, self->OnWindowPosChanging(reinterpret_cast<WINDOWPOS*>(call.lParam)); return true;)
#define ON_WM_WINDOWPOSCHANGED() \
  AFX_WM_ENTRY(WM_WINDOWPOSCHANGED, self->OnWindowPosChanged(reinterpret_cast<WINDOWPOS*>(call.lParam)); return true;)
#define ON_WM_SYSCOMMAND() \
  AFX_WM_ENTRY(WM_SYSCOMMAND, self->OnSysCommand((UINT)call.wParam, call.lParam); return true;)
#define ON_WM_DRAWITEM()                                                                       \
  AFX_WM_ENTRY(WM_DRAWITEM, self->OnDrawItem((int)call.wParam, reinterpret_cast<LPDRAWITEMSTRUCT>(call.lParam)); \
               return true;)
#define ON_WM_MEASUREITEM()                                                                          \
  AFX_WM_ENTRY(WM_MEASUREITEM,                                                                       \
               self->OnMeasureItem((int)call.wParam, reinterpret_cast<LPMEASUREITEMSTRUCT>(call.lParam)); \
               return true;)
#define ON_WM_COMPAREITEM()                                                                                \
  AFX_WM_ENTRY(WM_COMPAREITEM,                                                                             \
               call.result = self->OnCompareItem((int)call.wParam, reinterpret_cast<LPCOMPAREITEMSTRUCT>(call.lParam)); \
               return true;)
#define ON_WM_DELETEITEM()                                                                         \
  AFX_WM_ENTRY(WM_DELETEITEM,                                                                      \
               self->OnDeleteItem((int)call.wParam, reinterpret_cast<LPDELETEITEMSTRUCT>(call.lParam)); \
               return true;)
#define ON_WM_CONTEXTMENU()                                                                        \
  AFX_WM_ENTRY(WM_CONTEXTMENU, self->OnContextMenu(CWnd::FromHandle(reinterpret_cast<HWND>(call.wParam)), \
                                                   AFX_LPARAM_POINT(call.lParam));                 \
               return true;)
#define ON_WM_ACTIVATE()                                                                        \
  AFX_WM_ENTRY(WM_ACTIVATE, self->OnActivate(LOWORD(call.wParam),                               \
                                             CWnd::FromHandle(reinterpret_cast<HWND>(call.lParam)), \
                                             HIWORD(call.wParam));                              \
               return true;)
#define ON_WM_ACTIVATEAPP() \
  AFX_WM_ENTRY(WM_ACTIVATEAPP, self->OnActivateApp((BOOL)call.wParam, (DWORD)call.lParam); return true;)
#define ON_WM_MOUSEACTIVATE()                                                                          \
  AFX_WM_ENTRY(WM_MOUSEACTIVATE,                                                                       \
               call.result = self->OnMouseActivate(CWnd::FromHandle(reinterpret_cast<HWND>(call.wParam)), \
                                                   LOWORD(call.lParam), HIWORD(call.lParam));          \
               return true;)
#define ON_WM_CAPTURECHANGED() \
  AFX_WM_ENTRY(WM_CAPTURECHANGED, self->OnCaptureChanged(CWnd::FromHandle(reinterpret_cast<HWND>(call.lParam))); return true;)
#define ON_WM_GETDLGCODE() AFX_WM_ENTRY(WM_GETDLGCODE, call.result = self->OnGetDlgCode(); return true;)
#define ON_WM_ENABLE() AFX_WM_ENTRY(WM_ENABLE, self->OnEnable((BOOL)call.wParam); return true;)
#define ON_WM_SETTINGCHANGE() \
  AFX_WM_ENTRY(WM_SETTINGCHANGE, self->OnSettingChange((UINT)call.wParam, reinterpret_cast<LPCTSTR>(call.lParam)); return true;)
#define ON_WM_DROPFILES() AFX_WM_ENTRY(WM_DROPFILES, self->OnDropFiles(reinterpret_cast<HDROP>(call.wParam)); return true;)
#define ON_WM_INITMENUPOPUP()                                                                            \
  AFX_WM_ENTRY(WM_INITMENUPOPUP, self->OnInitMenuPopup(CMenu::FromHandle(reinterpret_cast<HMENU>(call.wParam)),  \
                                                       LOWORD(call.lParam), HIWORD(call.lParam));                \
               return true;)
#define ON_WM_HOTKEY() \
  AFX_WM_ENTRY(WM_HOTKEY, self->OnHotKey((UINT)call.wParam, LOWORD(call.lParam), HIWORD(call.lParam)); return true;)
#define ON_WM_QUERYDRAGICON() \
  AFX_WM_ENTRY(WM_QUERYDRAGICON, call.result = reinterpret_cast<LRESULT>(self->OnQueryDragIcon()); return true;)
#define ON_WM_ENTERIDLE()                                                                          \
  AFX_WM_ENTRY(WM_ENTERIDLE, self->OnEnterIdle((UINT)call.wParam, CWnd::FromHandle(reinterpret_cast<HWND>(call.lParam))); \
               return true;)
#define ON_WM_COPYDATA()                                                                        \
  AFX_WM_ENTRY(WM_COPYDATA, call.result = self->OnCopyData(CWnd::FromHandle(reinterpret_cast<HWND>(call.wParam)), \
                                                           reinterpret_cast<COPYDATASTRUCT*>(call.lParam)); \
               return true;)

// ---- Reflected window messages, handled by the control itself --------------
#define ON_WM_CTLCOLOR_REFLECT()                                                                       \
  AFX_WM_ENTRY(WM_REFLECT_BASE + WM_CTLCOLOR, auto* ctl = reinterpret_cast<AFX_CTLCOLOR*>(call.lParam); \
               HBRUSH brush = self->CtlColor(CDC::FromHandle(ctl->hDC), ctl->nCtlType);                \
               call.result = reinterpret_cast<LRESULT>(brush); return brush != nullptr;)
#define ON_WM_DRAWITEM_REFLECT() \
  AFX_WM_ENTRY(WM_REFLECT_BASE + WM_DRAWITEM, self->DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(call.lParam)); \
               call.result = TRUE; return true;)
#define ON_WM_MEASUREITEM_REFLECT()                                                                           \
  AFX_WM_ENTRY(WM_REFLECT_BASE + WM_MEASUREITEM,                                                              \
               self->MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(call.lParam)); call.result = TRUE; return true;)
#define ON_WM_HSCROLL_REFLECT() \
  AFX_WM_ENTRY(WM_REFLECT_BASE + WM_HSCROLL, self->HScroll(LOWORD(call.wParam), HIWORD(call.wParam)); return true;)
#define ON_WM_VSCROLL_REFLECT() \
  AFX_WM_ENTRY(WM_REFLECT_BASE + WM_VSCROLL, self->VScroll(LOWORD(call.wParam), HIWORD(call.wParam)); return true;)

// ---- Any message -------------------------------------------------------------
#define ON_MESSAGE(message, memberFxn) \
  AFX_WM_ENTRY(message, call.result = self->memberFxn(call.wParam, call.lParam); return true;)
#define ON_REGISTERED_MESSAGE(messageVariable, memberFxn)                            \
  {0xC000, 0, 0, 0, &messageVariable, [](CCmdTarget* target, AFX_MSG_CALL& call) -> bool { \
     call.result = static_cast<ThisClass*>(target)->memberFxn(call.wParam, call.lParam);  \
     return true;                                                                         \
   }},
#define ON_THREAD_MESSAGE(message, memberFxn) \
  AFX_WM_ENTRY(message, self->memberFxn(call.wParam, call.lParam); return true;)

// ---- Commands ----------------------------------------------------------------
#define ON_COMMAND(id, memberFxn) AFX_MSG_ENTRY(WM_COMMAND, CN_COMMAND, id, id, self->memberFxn(); return true;)
#define ON_COMMAND_EX(id, memberFxn) \
  AFX_MSG_ENTRY(WM_COMMAND, CN_COMMAND, id, id, return self->memberFxn(call.nID) != FALSE;)
#define ON_COMMAND_RANGE(id, idLast, memberFxn) \
  AFX_MSG_ENTRY(WM_COMMAND, CN_COMMAND, id, idLast, self->memberFxn(call.nID); return true;)
#define ON_UPDATE_COMMAND_UI(id, memberFxn) \
  AFX_MSG_ENTRY(WM_COMMAND, CN_UPDATE_COMMAND_UI, id, id, self->memberFxn(static_cast<CCmdUI*>(call.pExtra)); return true;)
#define ON_UPDATE_COMMAND_UI_RANGE(id, idLast, memberFxn) \
  AFX_MSG_ENTRY(WM_COMMAND, CN_UPDATE_COMMAND_UI, id, idLast, self->memberFxn(static_cast<CCmdUI*>(call.pExtra)); return true;)
#define ON_CONTROL(code, id, memberFxn) AFX_MSG_ENTRY(WM_COMMAND, code, id, id, self->memberFxn(); return true;)
#define ON_CONTROL_RANGE(code, id, idLast, memberFxn) \
  AFX_MSG_ENTRY(WM_COMMAND, code, id, idLast, self->memberFxn(call.nID); return true;)
#define ON_CONTROL_REFLECT(code, memberFxn) \
  AFX_MSG_ENTRY(WM_REFLECT_BASE + WM_COMMAND, code, 0, 0, self->memberFxn(); return true;)
#define ON_CONTROL_REFLECT_EX(code, memberFxn) \
  AFX_MSG_ENTRY(WM_REFLECT_BASE + WM_COMMAND, code, 0, 0, return self->memberFxn() != FALSE;)

#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_BN_DOUBLECLICKED(id, memberFxn) ON_CONTROL(BN_DOUBLECLICKED, id, memberFxn)
#define ON_BN_SETFOCUS(id, memberFxn) ON_CONTROL(BN_SETFOCUS, id, memberFxn)
#define ON_BN_KILLFOCUS(id, memberFxn) ON_CONTROL(BN_KILLFOCUS, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
#define ON_EN_SETFOCUS(id, memberFxn) ON_CONTROL(EN_SETFOCUS, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) ON_CONTROL(EN_KILLFOCUS, id, memberFxn)
#define ON_EN_UPDATE(id, memberFxn) ON_CONTROL(EN_UPDATE, id, memberFxn)
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)
#define ON_CBN_SELENDOK(id, memberFxn) ON_CONTROL(CBN_SELENDOK, id, memberFxn)
#define ON_CBN_DROPDOWN(id, memberFxn) ON_CONTROL(CBN_DROPDOWN, id, memberFxn)
#define ON_CBN_CLOSEUP(id, memberFxn) ON_CONTROL(CBN_CLOSEUP, id, memberFxn)
#define ON_CBN_EDITCHANGE(id, memberFxn) ON_CONTROL(CBN_EDITCHANGE, id, memberFxn)
#define ON_CBN_KILLFOCUS(id, memberFxn) ON_CONTROL(CBN_KILLFOCUS, id, memberFxn)
#define ON_LBN_SELCHANGE(id, memberFxn) ON_CONTROL(LBN_SELCHANGE, id, memberFxn)
#define ON_LBN_DBLCLK(id, memberFxn) ON_CONTROL(LBN_DBLCLK, id, memberFxn)
#define ON_STN_CLICKED(id, memberFxn) ON_CONTROL(STN_CLICKED, id, memberFxn)
#define ON_STN_DBLCLK(id, memberFxn) ON_CONTROL(STN_DBLCLK, id, memberFxn)

// ---- Notifications -----------------------------------------------------------
#define AFX_NOTIFY_CALL(fn) \
  auto* notify = static_cast<AFX_NOTIFY*>(call.pExtra); self->fn(notify->pNMHDR, notify->pResult);
#define ON_NOTIFY(code, id, memberFxn) AFX_MSG_ENTRY(WM_NOTIFY, code, id, id, AFX_NOTIFY_CALL(memberFxn) return true;)
#define ON_NOTIFY_RANGE(code, id, idLast, memberFxn)                                                 \
  AFX_MSG_ENTRY(WM_NOTIFY, code, id, idLast, auto* notify = static_cast<AFX_NOTIFY*>(call.pExtra); \
                self->memberFxn(call.nID, notify->pNMHDR, notify->pResult); return true;)
#define ON_NOTIFY_EX(code, id, memberFxn)                                                             \
  AFX_MSG_ENTRY(WM_NOTIFY, code, id, id, auto* notify = static_cast<AFX_NOTIFY*>(call.pExtra);      \
                return self->memberFxn(call.nID, notify->pNMHDR, notify->pResult) != FALSE;)
#define ON_NOTIFY_EX_RANGE(code, id, idLast, memberFxn)                                               \
  AFX_MSG_ENTRY(WM_NOTIFY, code, id, idLast, auto* notify = static_cast<AFX_NOTIFY*>(call.pExtra);  \
                return self->memberFxn(call.nID, notify->pNMHDR, notify->pResult) != FALSE;)
#define ON_NOTIFY_REFLECT(code, memberFxn) \
  AFX_MSG_ENTRY(WM_REFLECT_BASE + WM_NOTIFY, code, 0, 0, AFX_NOTIFY_CALL(memberFxn) return true;)
// The handler returns FALSE to let the parent handle the notification too.
#define ON_NOTIFY_REFLECT_EX(code, memberFxn)                                                            \
  AFX_MSG_ENTRY(WM_REFLECT_BASE + WM_NOTIFY, code, 0, 0, auto* notify = static_cast<AFX_NOTIFY*>(call.pExtra); \
                return self->memberFxn(notify->pNMHDR, notify->pResult) != FALSE;)
