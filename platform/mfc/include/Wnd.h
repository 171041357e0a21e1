// CWnd: a window of the class library. A CWnd is attached to one HWND; while
// attached, the window's messages reach WindowProc, which routes them
// through the message maps (OnWndMsg), and unhandled ones to DefWindowProc
// (the window's previous procedure, or the system's default). Controls get
// the notifications they send to their parent back first (reflection).
#pragma once

#include <oaidl.h>
#include <windows.h>

#include <typeinfo>

#include "afx.h"
#include "CmdTarget.h"
#include "CmdUI.h"
#include "Point.h"
#include "Rect.h"
#include "Size.h"
#include "StringT.h"

class CDataExchange;
class CDC;
class CFile;
class COleControlSite;
class CFont;
class CMenu;
class CRgn;
class CScrollBar;
struct tagTOOLINFOW;
typedef struct tagTOOLINFOW TOOLINFO;

class CWnd : public CCmdTarget {
  DECLARE_DYNAMIC(CWnd)
 public:
  CWnd();
  explicit CWnd(HWND hwnd);  // a temporary wrapper, not attached
  ~CWnd() override;

  HWND m_hWnd = nullptr;
  operator HWND() const { return m_hWnd; }
  HWND GetSafeHwnd() const;
  // The window of a CWnd pointer that may be null; null for null.
  static HWND SafeHwndOf(const CWnd* wnd);
  bool operator==(const CWnd& other) const { return m_hWnd == other.m_hWnd; }
  bool operator!=(const CWnd& other) const { return m_hWnd != other.m_hWnd; }

  // ---- Creation, attachment and subclassing --------------------------------
  virtual BOOL Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT nID,
                      LPVOID createParam = nullptr);
  virtual BOOL CreateEx(DWORD exStyle, LPCTSTR className, LPCTSTR windowName, DWORD style, int x, int y, int width,
                        int height, HWND parent, HMENU idOrMenu, LPVOID createParam = nullptr);
  virtual BOOL CreateEx(DWORD exStyle, LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect,
                        CWnd* parent, UINT nID, LPVOID createParam = nullptr);
  virtual BOOL DestroyWindow();
  BOOL Attach(HWND hwnd);
  HWND Detach();
  // Routes `hwnd`'s messages to this object; the old procedure stays reachable
  // through DefWindowProc and Default().
  BOOL SubclassWindow(HWND hwnd);
  BOOL SubclassDlgItem(UINT nID, CWnd* parent);
  HWND UnsubclassWindow();

  // ---- ActiveX controls ------------------------------------------------------
  // Creates the control of class `clsid` with its window as this object's
  // window, a child of `parent`; its events go to the parent's event sink map
  // under id `nID`. Persistence, storage and licence key are not supported
  // (they must be null). FALSE when the class cannot be created.
  virtual BOOL CreateControl(REFCLSID clsid, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                             UINT nID, CFile* persist = nullptr, BOOL storage = FALSE, BSTR licenceKey = nullptr);
  // The class given as "{clsid}" text.
  BOOL CreateControl(LPCTSTR classId, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT nID,
                     CFile* persist = nullptr, BOOL storage = FALSE, BSTR licenceKey = nullptr);
  // Calls the control's dispatch member; the parameters follow the VTS_ list
  // `paramInfo`, the result is stored in *pvRet as `vtRet` (VT_BSTR into a
  // CString). Throws COleDispatchException or COleException on failure.
  void AFX_CDECL InvokeHelper(DISPID dispid, WORD flags, VARTYPE vtRet, void* pvRet, const BYTE* paramInfo, ...);
  void AFX_CDECL SetProperty(DISPID dispid, VARTYPE vtProp, ...);
  void GetProperty(DISPID dispid, VARTYPE vtProp, void* pvProp) const;
  IUnknown* GetControlUnknown() const;
  COleControlSite* m_pCtrlSite = nullptr;

  // The object attached to `hwnd` on this thread, else a temporary wrapper
  // that lives until the thread's next idle time (DeleteTempMap).
  static CWnd* PASCAL FromHandle(HWND hwnd);
  // The object attached to `hwnd` on this thread, else null.
  static CWnd* PASCAL FromHandlePermanent(HWND hwnd);
  // FromHandle for callers that use T's members: the attached object when it
  // is a T, else a temporary T wrapping `hwnd` (one per class and window, freed
  // with the other temporaries).
  template <class T>
  static T* FromHandleAs(HWND hwnd) {
    if (hwnd == nullptr) return nullptr;
    if (auto* attached = dynamic_cast<T*>(FromHandlePermanent(hwnd))) return attached;
    return static_cast<T*>(TemporaryOfClass(hwnd, typeid(T), []() -> CWnd* { return new T; }));
  }
  static void PASCAL DeleteTempMap();

  // ---- Message routing ------------------------------------------------------
  virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
  virtual void PreSubclassWindow() {}
  virtual BOOL PreTranslateMessage(MSG* msg);
  // Offers `msg` to the CWnd objects from its window up the parents, stopping
  // after `stop`; true when one of them ate it.
  static BOOL PASCAL WalkPreTranslateTree(HWND stop, MSG* msg);
  // For windows with a dialog keyboard interface: runs keyboard and mouse
  // messages through IsDialogMessage.
  BOOL PreTranslateInput(LPMSG msg);
  BOOL IsDialogMessage(LPMSG msg) { return ::IsDialogMessageW(m_hWnd, msg); }
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // Passes the message being handled to DefWindowProc.
  LRESULT Default();
  virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
  virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result);
  // Called on the control for the messages it sent its parent.
  virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  BOOL ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  // Offers the message to the control `child` as a reflected message.
  static BOOL PASCAL ReflectMessage(HWND child, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  virtual void PostNcDestroy() {}
  // The child control under `point` (client coordinates) as a tool whose
  // text the window gives through TTN_NEEDTEXT (the tool id is the control's
  // window); answers the control's id, or -1 for none.
  virtual INT_PTR OnToolHitTest(CPoint point, TOOLINFO* toolInfo) const;
  // While enabled, the mouse messages this window pre-translates keep the
  // thread's tooltip control on the tool OnToolHitTest finds.
  BOOL EnableToolTips(BOOL enable = TRUE);
  void FilterToolTipMessage(MSG* msg);
  BOOL ToolTipsEnabled() const { return m_bToolTipsEnabled; }

  // ---- Dialog data -------------------------------------------------------------
  // Moves the controls' values into the members (`saveAndValidate`) or back;
  // false when a value failed its check (the user was told and put back
  // into the control).
  BOOL UpdateData(BOOL saveAndValidate = TRUE);
  virtual void DoDataExchange(CDataExchange*) {}

  // ---- Modal loops ------------------------------------------------------------
  // Runs a modal loop for this window; the messages it takes pass the
  // thread's PreTranslateMessage first. Returns the EndModalLoop result.
  virtual int RunModalLoop(DWORD flags = 0);
  virtual void EndModalLoop(int result);
  BOOL ContinueModal() const { return m_bInModalLoop; }

  // ---- Members over the window functions ---------------------------------------
  CWnd* GetParent() const;
  CWnd* GetOwner() const;
  CWnd* SetParent(CWnd* newParent);
  CWnd* GetTopLevelParent() const;
  CWnd* GetDlgItem(int nID) const;
  void GetDlgItem(int nID, HWND* hwnd) const { *hwnd = ::GetDlgItem(m_hWnd, nID); }
  CWnd* GetWindow(UINT cmd) const;
  int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
  int SetDlgCtrlID(int nID) { return (int)::SetWindowLongPtrW(m_hWnd, GWLP_ID, nID); }
  BOOL IsChild(const CWnd* wnd) const { return ::IsChild(m_hWnd, CWnd::SafeHwndOf(wnd)); }
  BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
  BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
  BOOL IsIconic() const { return ::IsIconic(m_hWnd); }
  BOOL IsZoomed() const { return ::IsZoomed(m_hWnd); }
  BOOL EnableWindow(BOOL enable = TRUE) { return ::EnableWindow(m_hWnd, enable); }
  BOOL ShowWindow(int cmdShow) { return ::ShowWindow(m_hWnd, cmdShow); }
  void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE) {
    ::MoveWindow(m_hWnd, x, y, width, height, repaint);
  }
  void MoveWindow(LPCRECT rect, BOOL repaint = TRUE);
  BOOL SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags);
  // The window's own scroll bars (SB_HORZ, SB_VERT).
  BOOL SetScrollInfo(int bar, LPSCROLLINFO info, BOOL redraw = TRUE) {
    ::SetScrollInfo(m_hWnd, bar, info, redraw);
    return TRUE;
  }
  BOOL GetScrollInfo(int bar, LPSCROLLINFO info, UINT mask = SIF_ALL) {
    info->cbSize = sizeof(SCROLLINFO);
    info->fMask = mask;
    return ::GetScrollInfo(m_hWnd, bar, info);
  }
  int SetScrollPos(int bar, int pos, BOOL redraw = TRUE) { return ::SetScrollPos(m_hWnd, bar, pos, redraw); }
  int GetScrollPos(int bar) const { return ::GetScrollPos(m_hWnd, bar); }
  void SetScrollRange(int bar, int minPos, int maxPos, BOOL redraw = TRUE) {
    ::SetScrollRange(m_hWnd, bar, minPos, maxPos, redraw);
  }
  void GetScrollRange(int bar, LPINT minPos, LPINT maxPos) const { ::GetScrollRange(m_hWnd, bar, minPos, maxPos); }
  int GetScrollLimit(int bar);
  void ShowScrollBar(UINT bar, BOOL show = TRUE) { ::ShowScrollBar(m_hWnd, bar, show); }
  BOOL EnableScrollBar(int bar, UINT arrows = ESB_ENABLE_BOTH) { return ::EnableScrollBar(m_hWnd, bar, arrows); }
  void GetClientRect(LPRECT rect) const { ::GetClientRect(m_hWnd, rect); }
  void GetWindowRect(LPRECT rect) const { ::GetWindowRect(m_hWnd, rect); }
  void ClientToScreen(LPPOINT point) const { ::ClientToScreen(m_hWnd, point); }
  void ClientToScreen(LPRECT rect) const;
  void ScreenToClient(LPPOINT point) const { ::ScreenToClient(m_hWnd, point); }
  void ScreenToClient(LPRECT rect) const;
  void MapWindowPoints(CWnd* to, LPPOINT points, UINT count) const {
    ::MapWindowPoints(m_hWnd, CWnd::SafeHwndOf(to), points, count);
  }
  void MapWindowPoints(CWnd* to, LPRECT rect) const {
    ::MapWindowPoints(m_hWnd, CWnd::SafeHwndOf(to), reinterpret_cast<LPPOINT>(rect), 2);
  }
  void Invalidate(BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, nullptr, erase); }
  void InvalidateRect(LPCRECT rect, BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, rect, erase); }
  void InvalidateRgn(CRgn* region, BOOL erase = TRUE);
  void ValidateRect(LPCRECT rect) { ::ValidateRect(m_hWnd, rect); }
  void UpdateWindow() { ::UpdateWindow(m_hWnd); }
  BOOL RedrawWindow(LPCRECT update = nullptr, CRgn* updateRegion = nullptr,
                    UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
  void SetRedraw(BOOL redraw = TRUE) { SendMessage(WM_SETREDRAW, redraw, 0); }
  int SetWindowRgn(HRGN region, BOOL redraw) { return ::SetWindowRgn(m_hWnd, region, redraw); }
  void SetWindowText(LPCTSTR text) { ::SetWindowTextW(m_hWnd, text); }
  int GetWindowText(LPTSTR text, int maxCount) const { return ::GetWindowTextW(m_hWnd, text, maxCount); }
  void GetWindowText(CString& text) const;
  int GetWindowTextLength() const { return ::GetWindowTextLengthW(m_hWnd); }
  void SetDlgItemText(int nID, LPCTSTR text) { ::SetDlgItemTextW(m_hWnd, nID, text); }
  int GetDlgItemText(int nID, CString& text) const;
  void SetDlgItemInt(int nID, UINT value, BOOL isSigned = TRUE) { ::SetDlgItemInt(m_hWnd, nID, value, isSigned); }
  UINT GetDlgItemInt(int nID, BOOL* translated = nullptr, BOOL isSigned = TRUE) const {
    return ::GetDlgItemInt(m_hWnd, nID, translated, isSigned);
  }
  void CheckDlgButton(int nIDButton, UINT check) { ::CheckDlgButton(m_hWnd, nIDButton, check); }
  UINT IsDlgButtonChecked(int nIDButton) const { return ::IsDlgButtonChecked(m_hWnd, nIDButton); }
  void CheckRadioButton(int nIDFirst, int nIDLast, int nIDCheck) {
    ::CheckRadioButton(m_hWnd, nIDFirst, nIDLast, nIDCheck);
  }
  // The id of the first checked button in the range, else 0.
  int GetCheckedRadioButton(int nIDFirst, int nIDLast) const;
  // A message box owned by this window; the caption defaults to the application's name.
  int MessageBox(LPCTSTR text, LPCTSTR caption = nullptr, UINT type = MB_OK);
  CMenu* GetMenu() const;
  BOOL SetMenu(CMenu* menu);
  void DrawMenuBar() { ::DrawMenuBar(m_hWnd); }
  LRESULT SendDlgItemMessage(int nID, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    return ::SendDlgItemMessageW(m_hWnd, nID, message, wParam, lParam);
  }
  void SetFont(CFont* font, BOOL redraw = TRUE);
  CFont* GetFont() const;
  UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT elapse, TIMERPROC timerProc = nullptr) {
    return ::SetTimer(m_hWnd, nIDEvent, elapse, timerProc);
  }
  BOOL KillTimer(UINT_PTR nIDEvent) { return ::KillTimer(m_hWnd, nIDEvent); }
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
    return ::SendMessageW(m_hWnd, message, wParam, lParam);
  }
  BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
    return ::PostMessageW(m_hWnd, message, wParam, lParam);
  }
  CWnd* SetFocus();
  static CWnd* PASCAL GetFocus();
  CWnd* SetCapture();
  static CWnd* PASCAL GetCapture();
  CWnd* SetActiveWindow();
  static CWnd* PASCAL GetActiveWindow();
  BOOL SetForegroundWindow() { return ::SetForegroundWindow(m_hWnd); }
  static CWnd* PASCAL GetDesktopWindow();
  static CWnd* PASCAL WindowFromPoint(POINT point);
  CWnd* ChildWindowFromPoint(POINT point) const;
  void BringWindowToTop() { ::BringWindowToTop(m_hWnd); }
  // Centres the window over `alternateOwner`, else its parent or owner, else the screen.
  void CenterWindow(CWnd* alternateOwner = nullptr);
  DWORD GetStyle() const { return (DWORD)::GetWindowLongW(m_hWnd, GWL_STYLE); }
  DWORD GetExStyle() const { return (DWORD)::GetWindowLongW(m_hWnd, GWL_EXSTYLE); }
  BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
  BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT flags = 0);
  static BOOL PASCAL ModifyStyle(HWND hwnd, DWORD remove, DWORD add, UINT flags);
  static BOOL PASCAL ModifyStyleEx(HWND hwnd, DWORD remove, DWORD add, UINT flags);
  CDC* GetDC();
  CDC* GetWindowDC();
  int ReleaseDC(CDC* dc);
  BOOL GetWindowPlacement(WINDOWPLACEMENT* placement) const { return ::GetWindowPlacement(m_hWnd, placement); }
  BOOL SetWindowPlacement(const WINDOWPLACEMENT* placement) { return ::SetWindowPlacement(m_hWnd, placement); }
  HICON SetIcon(HICON icon, BOOL big) { return (HICON)SendMessage(WM_SETICON, big, (LPARAM)icon); }
  HICON GetIcon(BOOL big) const { return (HICON)SendMessage(WM_GETICON, big, 0); }
  void DragAcceptFiles(BOOL accept = TRUE) { ModifyStyleEx(accept ? 0 : WS_EX_ACCEPTFILES, accept ? WS_EX_ACCEPTFILES : 0); }
  BOOL ShowCaret() { return ::ShowCaret(m_hWnd); }
  BOOL HideCaret() { return ::HideCaret(m_hWnd); }
  static BOOL PASCAL ReleaseCapture() { return ::ReleaseCapture(); }

 protected:
  // ---- Handlers of the standard entries; the defaults call Default() --------
  afx_msg int OnCreate(LPCREATESTRUCT) { return (int)Default(); }
  afx_msg void OnDestroy() { Default(); }
  afx_msg void OnNcDestroy();
  afx_msg void OnPaint() { Default(); }
  afx_msg void OnNcPaint() { Default(); }
  afx_msg BOOL OnEraseBkgnd(CDC*) { return (BOOL)Default(); }
  afx_msg void OnSize(UINT, int, int) { Default(); }
  afx_msg void OnMove(int, int) { Default(); }
  afx_msg void OnTimer(UINT_PTR) { Default(); }
  afx_msg void OnLButtonDown(UINT, CPoint) { Default(); }
  afx_msg void OnLButtonUp(UINT, CPoint) { Default(); }
  afx_msg void OnLButtonDblClk(UINT, CPoint) { Default(); }
  afx_msg void OnRButtonDown(UINT, CPoint) { Default(); }
  afx_msg void OnRButtonUp(UINT, CPoint) { Default(); }
  afx_msg void OnRButtonDblClk(UINT, CPoint) { Default(); }
  afx_msg void OnMButtonDown(UINT, CPoint) { Default(); }
  afx_msg void OnMButtonUp(UINT, CPoint) { Default(); }
  afx_msg void OnMouseMove(UINT, CPoint) { Default(); }
  afx_msg void OnMouseHover(UINT, CPoint) { Default(); }
  afx_msg void OnMouseLeave() { Default(); }
  afx_msg BOOL OnMouseWheel(UINT, short, CPoint) { return (BOOL)Default(); }
  afx_msg BOOL OnSetCursor(CWnd*, UINT, UINT) { return (BOOL)Default(); }
  afx_msg LRESULT OnNcHitTest(CPoint) { return Default(); }
  afx_msg void OnNcLButtonDown(UINT, CPoint) { Default(); }
  afx_msg void OnNcLButtonUp(UINT, CPoint) { Default(); }
  afx_msg void OnNcLButtonDblClk(UINT, CPoint) { Default(); }
  afx_msg void OnNcMouseMove(UINT, CPoint) { Default(); }
  afx_msg BOOL OnNcActivate(BOOL) { return (BOOL)Default(); }
  afx_msg void OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS*) { Default(); }
  // The defaults offer the message to the control first (reflection).
  afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
  afx_msg void OnHScroll(UINT code, UINT pos, CScrollBar* scrollBar);
  afx_msg void OnVScroll(UINT code, UINT pos, CScrollBar* scrollBar);
  afx_msg void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT drawItem);
  afx_msg void OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT measureItem);
  afx_msg int OnCompareItem(int nIDCtl, LPCOMPAREITEMSTRUCT compareItem);
  afx_msg void OnDeleteItem(int nIDCtl, LPDELETEITEMSTRUCT deleteItem);
  afx_msg void OnKeyDown(UINT, UINT, UINT) { Default(); }
  afx_msg void OnKeyUp(UINT, UINT, UINT) { Default(); }
  afx_msg void OnChar(UINT, UINT, UINT) { Default(); }
  afx_msg void OnSysKeyDown(UINT, UINT, UINT) { Default(); }
  afx_msg void OnSetFocus(CWnd*) { Default(); }
  afx_msg void OnKillFocus(CWnd*) { Default(); }
  afx_msg void OnShowWindow(BOOL, UINT) { Default(); }
  afx_msg void OnClose() { Default(); }
  afx_msg void OnGetMinMaxInfo(MINMAXINFO*) { Default(); }
  afx_msg void OnWindowPosChanging(WINDOWPOS*) { Default(); }
  afx_msg void OnWindowPosChanged(WINDOWPOS*) { Default(); }
  afx_msg void OnSysCommand(UINT, LPARAM) { Default(); }
  afx_msg void OnContextMenu(CWnd*, CPoint) { Default(); }
  afx_msg void OnActivate(UINT, CWnd*, BOOL) { Default(); }
  afx_msg void OnActivateApp(BOOL, DWORD) { Default(); }
  afx_msg int OnMouseActivate(CWnd*, UINT, UINT) { return (int)Default(); }
  afx_msg void OnCaptureChanged(CWnd*) { Default(); }
  afx_msg UINT OnGetDlgCode() { return (UINT)Default(); }
  afx_msg void OnEnable(BOOL) { Default(); }
  afx_msg void OnSettingChange(UINT, LPCTSTR) { Default(); }
  afx_msg void OnDropFiles(HDROP) { Default(); }
  // Asks the ON_UPDATE_COMMAND_UI handlers about the pop-up's items before it shows.
  afx_msg void OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu);

  static const AFX_MSGMAP* GetThisMessageMap();
  const AFX_MSGMAP* GetMessageMap() const override;
  friend LRESULT CALLBACK AfxWndProc(HWND, UINT, WPARAM, LPARAM);
  friend BOOL AFXAPI AfxAttachWindowBeingCreated(HWND hwnd);

  WNDPROC m_pfnSuper = nullptr;  // the procedure before subclassing
  BOOL m_bToolTipsEnabled = FALSE;
  BOOL m_bInModalLoop = FALSE;
  int m_nModalResult = -1;

 private:
  // Makes AfxWndProc the window's procedure, keeping the old one in m_pfnSuper.
  void HookProcedure();
  // Detaches after WM_NCDESTROY and lets PostNcDestroy delete the object.
  void FinishNcDestroy();
  // The thread's temporary of class `type` for `hwnd`, made by `make` the first time.
  static CWnd* PASCAL TemporaryOfClass(HWND hwnd, const std::type_info& type, CWnd* (*make)());
};

// The window procedure of every window with a CWnd attached.
LRESULT CALLBACK AfxWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// A window class with AfxWndProc as procedure and the given look, registered
// once per set of arguments; the name stays valid for the process.
LPCTSTR AFXAPI AfxRegisterWndClass(UINT classStyle, HCURSOR cursor = nullptr, HBRUSH background = nullptr,
                                   HICON icon = nullptr);

// Window creation: the CWnd handed to AfxHookWindowCreate is attached to the
// first window that AfxAttachWindowBeingCreated (or AfxWndProc) sees on this
// thread, so it gets WM_NCCREATE, WM_CREATE or WM_INITDIALOG. AfxUnhook...
// returns false when no window took it.
void AFXAPI AfxHookWindowCreate(CWnd* wnd);
bool AFXAPI AfxUnhookWindowCreate();
BOOL AFXAPI AfxAttachWindowBeingCreated(HWND hwnd);
