#include "Wnd.h"

#include <qw/ModalLoop.h>

#include <map>
#include <memory>
#include <mutex>
#include <tuple>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "DC.h"
#include "DataExchange.h"
#include "GdiObject.h"
#include "Menu.h"
#include "WinApp.h"
#include "win/ctl/tooltip.h"

namespace {

// The windows a thread's CWnd objects are attached to, the wrappers made for
// other windows, and the window being created.
struct ThreadWindows {
  std::unordered_map<HWND, CWnd*> permanent;
  std::unordered_map<HWND, std::unique_ptr<CWnd>> temporary;
  std::map<std::pair<std::type_index, HWND>, std::unique_ptr<CWnd>> temporaryOfClass;
  CWnd* beingCreated = nullptr;
  bool createTaken = false;
  HHOOK createHook = nullptr;
  std::vector<CWnd*> modalLoops;  // innermost last
  HHOOK modalHook = nullptr;
  // The thread's tooltip for EnableToolTips and the tool it holds.
  HWND toolTip = nullptr;
  TOOLINFO lastTool = {};
  INT_PTR lastHit = -1;
  MSG current = {};  // the message WindowProc handles, for Default()
};

thread_local ThreadWindows t_windows;

// Keeps the message being handled for Default() and restores the outer one.
class CurrentMessage {
 public:
  CurrentMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) : saved_(t_windows.current) {
    t_windows.current = MSG{hwnd, message, wParam, lParam, 0, {0, 0}};
  }
  ~CurrentMessage() { t_windows.current = saved_; }
  CurrentMessage(const CurrentMessage&) = delete;
  CurrentMessage& operator=(const CurrentMessage&) = delete;

 private:
  MSG saved_;
};

bool IsClientMouseMessage(UINT message) {
  return message >= WM_MOUSEFIRST && message <= WM_MBUTTONDBLCLK;
}

void DropLastTool() {
  if (t_windows.lastHit != -1 && ::IsWindow(t_windows.toolTip)) {
    ::SendMessageW(t_windows.toolTip, TTM_DELTOOL, 0, reinterpret_cast<LPARAM>(&t_windows.lastTool));
  }
  t_windows.lastHit = -1;
  t_windows.lastTool = {};
}

// The thread's tooltip control, made on first use and owned by `owner`.
HWND ThreadToolTip(HWND owner) {
  if (::IsWindow(t_windows.toolTip)) return t_windows.toolTip;
  t_windows.lastHit = -1;
  t_windows.lastTool = {};
  t_windows.toolTip = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASS, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0,
                                        owner, nullptr, AfxGetInstanceHandle(), nullptr);
  return t_windows.toolTip;
}

// The id a notification is routed by: a tooltip asking for the text of a
// tool named by its window answers to that window's control id.
UINT NotifyRouteId(const NMHDR* header) {
  if (header->code == TTN_NEEDTEXTW && (reinterpret_cast<const NMTTDISPINFOW*>(header)->uFlags & TTF_IDISHWND)) {
    return static_cast<UINT>(::GetDlgCtrlID(reinterpret_cast<HWND>(header->idFrom)));
  }
  return static_cast<UINT>(header->idFrom);
}

bool SameTool(const TOOLINFO& a, const TOOLINFO& b) { return a.hwnd == b.hwnd && a.uId == b.uId; }

bool IsCtlColor(UINT message) { return message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC; }

// Attaches the CWnd being created to its window at the first message the
// window is sent, so windows of other procedures (dialogs, controls) reach
// the object from creation on.
// Attaches the object being created to its window before the window's first message.
LRESULT CALLBACK CreationHook(int code, WPARAM wParam, LPARAM lParam) {
  const HWND created = reinterpret_cast<HWND>(wParam);
  if (code == HCBT_CREATEWND && t_windows.beingCreated && CWnd::FromHandlePermanent(created) == nullptr) {
    AfxAttachWindowBeingCreated(created);
  }
  return ::CallNextHookEx(t_windows.createHook, code, wParam, lParam);
}

// Gives the messages of a CWnd modal loop to the thread's PreTranslateMessage
// (or, without a class-library thread, to the windows from the message's
// window up to the loop's window) before they are dispatched.
LRESULT CALLBACK ModalFilterHook(int code, WPARAM wParam, LPARAM lParam) {
  auto* msg = reinterpret_cast<MSG*>(lParam);
  if (code == MSGF_DIALOGBOX && !t_windows.modalLoops.empty() && msg) {
    CWinThread* thread = AfxGetThread();
    const BOOL eaten = thread ? thread->PreTranslateMessage(msg)
                              : CWnd::WalkPreTranslateTree(CWnd::SafeHwndOf(t_windows.modalLoops.back()), msg);
    if (eaten) return TRUE;
  }
  return ::CallNextHookEx(t_windows.modalHook, code, wParam, lParam);
}

class ModalLoopScope {
 public:
  explicit ModalLoopScope(CWnd* wnd) {
    if (t_windows.modalLoops.empty()) {
      t_windows.modalHook = ::SetWindowsHookExW(WH_MSGFILTER, ModalFilterHook, nullptr, ::GetCurrentThreadId());
    }
    t_windows.modalLoops.push_back(wnd);
  }
  ~ModalLoopScope() {
    t_windows.modalLoops.pop_back();
    if (t_windows.modalLoops.empty() && t_windows.modalHook) {
      ::UnhookWindowsHookEx(t_windows.modalHook);
      t_windows.modalHook = nullptr;
    }
  }
  ModalLoopScope(const ModalLoopScope&) = delete;
  ModalLoopScope& operator=(const ModalLoopScope&) = delete;
};

}  // namespace

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
ON_WM_NCDESTROY()
ON_WM_INITMENUPOPUP()
ON_WM_CTLCOLOR()
ON_WM_DRAWITEM()
ON_WM_MEASUREITEM()
ON_WM_COMPAREITEM()
ON_WM_DELETEITEM()
ON_WM_HSCROLL()
ON_WM_VSCROLL()
END_MESSAGE_MAP()

CWnd::CWnd() = default;

CWnd::CWnd(HWND hwnd) : m_hWnd(hwnd) {}

CWnd::~CWnd() {
  if (m_hWnd && FromHandlePermanent(m_hWnd) == this) ::DestroyWindow(m_hWnd);
  delete m_pCtrlSite;
}

HWND CWnd::GetSafeHwnd() const { return m_hWnd; }

HWND CWnd::SafeHwndOf(const CWnd* wnd) { return wnd ? wnd->m_hWnd : nullptr; }

// ---- Creation, attachment and subclassing ----------------------------------

BOOL CWnd::Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT nID,
                  LPVOID createParam) {
  return CreateEx(0, className, windowName, style | WS_CHILD, rect, parent, nID, createParam);
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect,
                    CWnd* parent, UINT nID, LPVOID createParam) {
  return CreateEx(exStyle, className, windowName, style, rect.left, rect.top, rect.right - rect.left,
                  rect.bottom - rect.top, CWnd::SafeHwndOf(parent), reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)),
                  createParam);
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCTSTR className, LPCTSTR windowName, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU idOrMenu, LPVOID createParam) {
  CREATESTRUCT cs{createParam, AfxGetInstanceHandle(), idOrMenu, parent, height, width, y, x,
                  static_cast<LONG>(style), windowName, className, exStyle};
  if (!PreCreateWindow(cs)) {
    PostNcDestroy();
    return FALSE;
  }
  AfxHookWindowCreate(this);
  HWND hwnd = ::CreateWindowExW(cs.dwExStyle, cs.lpszClass, cs.lpszName, static_cast<DWORD>(cs.style), cs.x, cs.y,
                                cs.cx, cs.cy, cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
  AfxUnhookWindowCreate();
  // A window that took no message while it was made is subclassed now.
  if (hwnd && FromHandlePermanent(hwnd) == nullptr) SubclassWindow(hwnd);
  return hwnd != nullptr;
}

BOOL CWnd::PreCreateWindow(CREATESTRUCT& cs) {
  if (cs.lpszClass == nullptr) cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_ARROW));
  return TRUE;
}

BOOL CWnd::DestroyWindow() { return m_hWnd ? ::DestroyWindow(m_hWnd) : FALSE; }

BOOL CWnd::Attach(HWND hwnd) {
  if (hwnd == nullptr || m_hWnd != nullptr || !t_windows.permanent.emplace(hwnd, this).second) return FALSE;
  m_hWnd = hwnd;
  return TRUE;
}

HWND CWnd::Detach() {
  HWND hwnd = m_hWnd;
  if (hwnd) t_windows.permanent.erase(hwnd);
  m_hWnd = nullptr;
  return hwnd;
}

void CWnd::HookProcedure() {
  WNDPROC old = reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(m_hWnd, GWLP_WNDPROC));
  if (old == AfxWndProc) return;
  m_pfnSuper = old;
  ::SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(AfxWndProc));
}

BOOL CWnd::SubclassWindow(HWND hwnd) {
  if (!Attach(hwnd)) return FALSE;
  PreSubclassWindow();
  HookProcedure();
  return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* parent) {
  HWND control = ::GetDlgItem(CWnd::SafeHwndOf(parent), static_cast<int>(nID));
  return control ? SubclassWindow(control) : FALSE;
}

HWND CWnd::UnsubclassWindow() {
  if (m_pfnSuper) ::SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
  m_pfnSuper = nullptr;
  return Detach();
}

CWnd* PASCAL CWnd::FromHandlePermanent(HWND hwnd) {
  auto found = t_windows.permanent.find(hwnd);
  return found == t_windows.permanent.end() ? nullptr : found->second;
}

CWnd* PASCAL CWnd::FromHandle(HWND hwnd) {
  if (hwnd == nullptr) return nullptr;
  if (CWnd* permanent = FromHandlePermanent(hwnd)) return permanent;
  std::unique_ptr<CWnd>& wrapper = t_windows.temporary[hwnd];
  if (!wrapper) wrapper = std::make_unique<CWnd>(hwnd);
  return wrapper.get();
}

CWnd* PASCAL CWnd::TemporaryOfClass(HWND hwnd, const std::type_info& type, CWnd* (*make)()) {
  std::unique_ptr<CWnd>& wrapper = t_windows.temporaryOfClass[{std::type_index(type), hwnd}];
  if (!wrapper) {
    wrapper.reset(make());
    wrapper->m_hWnd = hwnd;
  }
  return wrapper.get();
}

void PASCAL CWnd::DeleteTempMap() {
  t_windows.temporary.clear();
  t_windows.temporaryOfClass.clear();
}

void AFXAPI AfxHookWindowCreate(CWnd* wnd) {
  t_windows.beingCreated = wnd;
  t_windows.createTaken = false;
  if (t_windows.createHook == nullptr) {
    t_windows.createHook = ::SetWindowsHookExW(WH_CBT, CreationHook, nullptr, ::GetCurrentThreadId());
  }
}

bool AFXAPI AfxUnhookWindowCreate() {
  t_windows.beingCreated = nullptr;
  if (t_windows.createHook) {
    ::UnhookWindowsHookEx(t_windows.createHook);
    t_windows.createHook = nullptr;
  }
  bool taken = t_windows.createTaken;
  t_windows.createTaken = false;
  return taken;
}

BOOL AFXAPI AfxAttachWindowBeingCreated(HWND hwnd) {
  CWnd* wnd = t_windows.beingCreated;
  if (wnd == nullptr || !wnd->Attach(hwnd)) return FALSE;
  t_windows.beingCreated = nullptr;
  t_windows.createTaken = true;
  wnd->PreSubclassWindow();
  wnd->HookProcedure();
  return TRUE;
}

// ---- Message routing ---------------------------------------------------------

LRESULT CALLBACK AfxWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  CWnd* wnd = CWnd::FromHandlePermanent(hwnd);
  if (wnd == nullptr && AfxAttachWindowBeingCreated(hwnd)) wnd = CWnd::FromHandlePermanent(hwnd);
  if (wnd == nullptr) return ::DefWindowProcW(hwnd, message, wParam, lParam);
  LRESULT result = wnd->WindowProc(message, wParam, lParam);
  // A class whose OnNcDestroy does not reach CWnd's still lets go of the window.
  if (message == WM_NCDESTROY && CWnd::FromHandlePermanent(hwnd) == wnd) wnd->FinishNcDestroy();
  return result;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  CurrentMessage current(m_hWnd, message, wParam, lParam);
  LRESULT result = 0;
  if (!OnWndMsg(message, wParam, lParam, &result)) result = DefWindowProc(message, wParam, lParam);
  return result;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (m_pfnSuper) return ::CallWindowProcW(m_pfnSuper, m_hWnd, message, wParam, lParam);
  return ::DefWindowProcW(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::Default() {
  const MSG& current = t_windows.current;
  return DefWindowProc(current.message, current.wParam, current.lParam);
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  LRESULT handlerResult = 0;
  BOOL handled = FALSE;
  if (message == WM_COMMAND) {
    handled = OnCommand(wParam, lParam);
    handlerResult = handled;
  } else if (message == WM_NOTIFY) {
    handled = OnNotify(wParam, lParam, &handlerResult);
  } else if (IsCtlColor(message)) {
    AFX_CTLCOLOR ctl{reinterpret_cast<HWND>(lParam), reinterpret_cast<HDC>(wParam), message - WM_CTLCOLORMSGBOX};
    AFX_MSG_CALL call{WM_CTLCOLOR, 0, reinterpret_cast<LPARAM>(&ctl), 0, 0, nullptr};
    handled = DispatchToMap(call, 0);
    handlerResult = call.result;
  } else {
    AFX_MSG_CALL call{message, wParam, lParam, 0, 0, nullptr};
    handled = DispatchToMap(call, 0);
    handlerResult = call.result;
  }
  if (handled && result) *result = handlerResult;
  return handled;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  HWND control = reinterpret_cast<HWND>(lParam);
  int code = HIWORD(wParam);
  if (control == nullptr) {
    code = CN_COMMAND;  // a menu item or an accelerator
  } else {
    LRESULT reflected = 0;
    if (ReflectMessage(control, WM_COMMAND, wParam, lParam, &reflected)) return TRUE;
  }
  return OnCmdMsg(LOWORD(wParam), code, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  NMHDR* header = reinterpret_cast<NMHDR*>(lParam);
  if (header == nullptr) return FALSE;
  if (ReflectMessage(header->hwndFrom, WM_NOTIFY, wParam, lParam, result)) return TRUE;
  AFX_NOTIFY notify{result, header};
  return OnCmdMsg(NotifyRouteId(header), MAKELONG(header->code, WM_NOTIFY), &notify, nullptr);
}

BOOL PASCAL CWnd::ReflectMessage(HWND child, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  CWnd* control = FromHandlePermanent(child);
  return control ? control->OnChildNotify(message, wParam, lParam, result) : FALSE;
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  return ReflectChildNotify(message, wParam, lParam, result);
}

BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  LRESULT ignored = 0;
  if (result == nullptr) result = &ignored;
  switch (message) {
    case WM_COMMAND:
      if (!OnCmdMsg(0, MAKELONG(HIWORD(wParam), WM_REFLECT_BASE + WM_COMMAND), nullptr, nullptr)) return FALSE;
      *result = 1;
      return TRUE;
    case WM_NOTIFY: {
      NMHDR* header = reinterpret_cast<NMHDR*>(lParam);
      AFX_NOTIFY notify{result, header};
      return OnCmdMsg(0, MAKELONG(header->code, WM_REFLECT_BASE + WM_NOTIFY), &notify, nullptr);
    }
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_DELETEITEM:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
      return OnWndMsg(WM_REFLECT_BASE + message, wParam, lParam, result);
    default:
      break;
  }
  if (!IsCtlColor(message)) return FALSE;
  AFX_CTLCOLOR ctl{m_hWnd, reinterpret_cast<HDC>(wParam), message - WM_CTLCOLORMSGBOX};
  return OnWndMsg(WM_REFLECT_BASE + WM_CTLCOLOR, 0, reinterpret_cast<LPARAM>(&ctl), result);
}

BOOL CWnd::PreTranslateMessage(MSG* msg) {
  if (m_bToolTipsEnabled) FilterToolTipMessage(msg);
  return FALSE;
}

BOOL PASCAL CWnd::WalkPreTranslateTree(HWND stop, MSG* msg) {
  for (HWND hwnd = msg->hwnd; hwnd; hwnd = ::GetParent(hwnd)) {
    CWnd* wnd = FromHandlePermanent(hwnd);
    if (wnd && wnd->PreTranslateMessage(msg)) return TRUE;
    if (hwnd == stop) break;
  }
  return FALSE;
}

BOOL CWnd::PreTranslateInput(LPMSG msg) {
  const bool key = msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST;
  const bool mouse = msg->message >= WM_MOUSEFIRST && msg->message <= WM_MOUSELAST;
  if (!key && !mouse) return FALSE;
  return IsDialogMessage(msg);
}

void CWnd::OnNcDestroy() {
  Default();
  FinishNcDestroy();
}

void CWnd::FinishNcDestroy() {
  m_pfnSuper = nullptr;
  Detach();
  // The control goes with its window.
  delete m_pCtrlSite;
  m_pCtrlSite = nullptr;
  PostNcDestroy();
}

HBRUSH CWnd::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) {
  LRESULT brush = 0;
  if (ReflectMessage(CWnd::SafeHwndOf(wnd), WM_CTLCOLORMSGBOX + ctlColor, reinterpret_cast<WPARAM>(CDC::SafeHdcOf(dc)),
                     reinterpret_cast<LPARAM>(CWnd::SafeHwndOf(wnd)), &brush)) {
    return reinterpret_cast<HBRUSH>(brush);
  }
  return reinterpret_cast<HBRUSH>(Default());
}

void CWnd::OnHScroll(UINT code, UINT pos, CScrollBar* scrollBar) {
  HWND control = CWnd::SafeHwndOf(reinterpret_cast<CWnd*>(scrollBar));
  LRESULT ignored = 0;
  if (!ReflectMessage(control, WM_HSCROLL, MAKEWPARAM(code, pos), reinterpret_cast<LPARAM>(control), &ignored)) {
    Default();
  }
}

void CWnd::OnVScroll(UINT code, UINT pos, CScrollBar* scrollBar) {
  HWND control = CWnd::SafeHwndOf(reinterpret_cast<CWnd*>(scrollBar));
  LRESULT ignored = 0;
  if (!ReflectMessage(control, WM_VSCROLL, MAKEWPARAM(code, pos), reinterpret_cast<LPARAM>(control), &ignored)) {
    Default();
  }
}

void CWnd::OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT drawItem) {
  LRESULT ignored = 0;
  if (drawItem->CtlType != ODT_MENU &&
      ReflectMessage(drawItem->hwndItem, WM_DRAWITEM, nIDCtl, reinterpret_cast<LPARAM>(drawItem), &ignored)) {
    return;
  }
  Default();
}

void CWnd::OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT measureItem) {
  LRESULT ignored = 0;
  if (measureItem->CtlType != ODT_MENU &&
      ReflectMessage(::GetDlgItem(m_hWnd, nIDCtl), WM_MEASUREITEM, nIDCtl, reinterpret_cast<LPARAM>(measureItem),
                     &ignored)) {
    return;
  }
  Default();
}

// The highest position the thumb can reach: the range's end less the page.
int CWnd::GetScrollLimit(int bar) {
  SCROLLINFO info{};
  if (!GetScrollInfo(bar, &info, SIF_RANGE | SIF_PAGE)) return 0;
  const int page = info.nPage > 0 ? static_cast<int>(info.nPage) - 1 : 0;
  return info.nMax - page;
}

int CWnd::OnCompareItem(int nIDCtl, LPCOMPAREITEMSTRUCT compareItem) {
  LRESULT order = 0;
  if (ReflectMessage(compareItem->hwndItem, WM_COMPAREITEM, nIDCtl, reinterpret_cast<LPARAM>(compareItem), &order)) {
    return static_cast<int>(order);
  }
  return static_cast<int>(Default());
}

void CWnd::OnDeleteItem(int nIDCtl, LPDELETEITEMSTRUCT deleteItem) {
  LRESULT ignored = 0;
  if (ReflectMessage(deleteItem->hwndItem, WM_DELETEITEM, nIDCtl, reinterpret_cast<LPARAM>(deleteItem), &ignored)) {
    return;
  }
  Default();
}

INT_PTR CWnd::OnToolHitTest(CPoint point, TOOLINFO* toolInfo) const {
  HWND child = ::ChildWindowFromPointEx(m_hWnd, point, CWP_SKIPINVISIBLE);
  if (child == nullptr || child == m_hWnd) return -1;
  if (toolInfo) {
    toolInfo->hwnd = m_hWnd;
    toolInfo->uId = reinterpret_cast<UINT_PTR>(child);
    toolInfo->uFlags |= TTF_IDISHWND;
    toolInfo->lpszText = LPSTR_TEXTCALLBACKW;
  }
  return ::GetDlgCtrlID(child);
}

BOOL CWnd::EnableToolTips(BOOL enable) {
  const BOOL was = m_bToolTipsEnabled;
  m_bToolTipsEnabled = enable;
  if (!enable && t_windows.lastTool.hwnd == m_hWnd) DropLastTool();
  return was;
}

void CWnd::FilterToolTipMessage(MSG* msg) {
  if (!IsClientMouseMessage(msg->message) || m_hWnd == nullptr) return;
  HWND toolTip = ThreadToolTip(CWnd::SafeHwndOf(GetTopLevelParent()));
  if (toolTip == nullptr) return;
  POINT point{GET_X_LPARAM(msg->lParam), GET_Y_LPARAM(msg->lParam)};
  ::MapWindowPoints(msg->hwnd, m_hWnd, &point, 1);
  TOOLINFO tool{};
  tool.cbSize = sizeof(tool);
  const INT_PTR hit = OnToolHitTest(point, &tool);
  if (hit != t_windows.lastHit || !SameTool(tool, t_windows.lastTool)) {
    DropLastTool();
    if (hit != -1 && ::SendMessageW(toolTip, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&tool))) {
      t_windows.lastHit = hit;
      t_windows.lastTool = tool;
      t_windows.lastTool.lpszText = nullptr;
    }
  }
  ::SendMessageW(toolTip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(msg));
}

// ---- Modal loops ---------------------------------------------------------------

int CWnd::RunModalLoop(DWORD) {
  ModalLoopScope scope(this);
  m_bInModalLoop = TRUE;
  int result = qw::RunModalLoop(m_hWnd);
  m_bInModalLoop = FALSE;
  return result;
}

void CWnd::EndModalLoop(int result) {
  m_nModalResult = result;
  qw::EndModalLoop(m_hWnd, result);
}

// ---- Members over the window functions -------------------------------------------

CWnd* CWnd::GetParent() const { return FromHandle(::GetParent(m_hWnd)); }

CWnd* CWnd::GetOwner() const { return FromHandle(::GetWindow(m_hWnd, GW_OWNER)); }

CWnd* CWnd::SetParent(CWnd* newParent) { return FromHandle(::SetParent(m_hWnd, CWnd::SafeHwndOf(newParent))); }

CWnd* CWnd::GetTopLevelParent() const {
  HWND top = m_hWnd;
  while ((::GetWindowLongW(top, GWL_STYLE) & WS_CHILD) && ::GetParent(top)) top = ::GetParent(top);
  return FromHandle(top);
}

CWnd* CWnd::GetDlgItem(int nID) const { return FromHandle(::GetDlgItem(m_hWnd, nID)); }

CWnd* CWnd::GetWindow(UINT cmd) const { return FromHandle(::GetWindow(m_hWnd, cmd)); }

void CWnd::MoveWindow(LPCRECT rect, BOOL repaint) {
  ::MoveWindow(m_hWnd, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, repaint);
}

BOOL CWnd::SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags) {
  // The special positions (wndTop, wndTopMost, ...) arrive as fake CWnd pointers.
  HWND after = reinterpret_cast<HWND>(const_cast<CWnd*>(insertAfter));
  if (reinterpret_cast<uintptr_t>(insertAfter) > 0xFFFF && reinterpret_cast<intptr_t>(insertAfter) > 0) {
    after = insertAfter->m_hWnd;
  }
  return ::SetWindowPos(m_hWnd, after, x, y, cx, cy, flags);
}

void CWnd::ClientToScreen(LPRECT rect) const { ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<LPPOINT>(rect), 2); }

void CWnd::ScreenToClient(LPRECT rect) const { ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<LPPOINT>(rect), 2); }

void CWnd::InvalidateRgn(CRgn* region, BOOL erase) {
  ::InvalidateRgn(m_hWnd, static_cast<HRGN>(CGdiObject::SafeHandleOf(region)), erase);
}

BOOL CWnd::RedrawWindow(LPCRECT update, CRgn* updateRegion, UINT flags) {
  HRGN region = updateRegion ? static_cast<HRGN>(CGdiObject::SafeHandleOf(updateRegion)) : nullptr;
  return ::RedrawWindow(m_hWnd, update, region, flags);
}

void CWnd::GetWindowText(CString& text) const {
  int length = ::GetWindowTextLengthW(m_hWnd);
  std::wstring buffer(static_cast<size_t>(length) + 1, L'\0');
  ::GetWindowTextW(m_hWnd, buffer.data(), length + 1);
  text = buffer.c_str();
}

int CWnd::GetDlgItemText(int nID, CString& text) const {
  text.Empty();
  if (CWnd* item = GetDlgItem(nID)) item->GetWindowText(text);
  return text.GetLength();
}

void CWnd::SetFont(CFont* font, BOOL redraw) {
  SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(CGdiObject::SafeHandleOf(font)), redraw);
}

CFont* CWnd::GetFont() const {
  return CFont::FromHandle(reinterpret_cast<HFONT>(SendMessage(WM_GETFONT, 0, 0)));
}

CWnd* CWnd::SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }

CWnd* PASCAL CWnd::GetFocus() { return FromHandle(::GetFocus()); }

CWnd* CWnd::SetCapture() { return FromHandle(::SetCapture(m_hWnd)); }

CWnd* PASCAL CWnd::GetCapture() { return FromHandle(::GetCapture()); }

CWnd* CWnd::SetActiveWindow() { return FromHandle(::SetActiveWindow(m_hWnd)); }

CWnd* PASCAL CWnd::GetActiveWindow() { return FromHandle(::GetActiveWindow()); }

CWnd* PASCAL CWnd::GetDesktopWindow() { return FromHandle(::GetDesktopWindow()); }

CWnd* PASCAL CWnd::WindowFromPoint(POINT point) { return FromHandle(::WindowFromPoint(point)); }

CWnd* CWnd::ChildWindowFromPoint(POINT point) const { return FromHandle(::ChildWindowFromPoint(m_hWnd, point)); }

void CWnd::CenterWindow(CWnd* alternateOwner) {
  const bool child = (GetStyle() & WS_CHILD) != 0;
  HWND center = alternateOwner ? alternateOwner->m_hWnd : (child ? ::GetParent(m_hWnd) : ::GetWindow(m_hWnd, GW_OWNER));
  CRect screen;
  ::GetWindowRect(::GetDesktopWindow(), &screen);
  CRect area = screen;
  if (child) {
    ::GetClientRect(::GetParent(m_hWnd), &area);
  } else if (center) {
    ::GetWindowRect(center, &area);
  }
  CRect mine;
  GetWindowRect(&mine);
  int x = area.left + (area.Width() - mine.Width()) / 2;
  int y = area.top + (area.Height() - mine.Height()) / 2;
  if (!child) {
    x = std::max(screen.left, std::min(x, static_cast<int>(screen.right) - mine.Width()));
    y = std::max(screen.top, std::min(y, static_cast<int>(screen.bottom) - mine.Height()));
  }
  ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL PASCAL CWnd::ModifyStyle(HWND hwnd, DWORD remove, DWORD add, UINT flags) {
  DWORD style = static_cast<DWORD>(::GetWindowLongW(hwnd, GWL_STYLE));
  DWORD changed = (style & ~remove) | add;
  if (changed == style) return FALSE;
  ::SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>(changed));
  if (flags) ::SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
  return TRUE;
}

BOOL PASCAL CWnd::ModifyStyleEx(HWND hwnd, DWORD remove, DWORD add, UINT flags) {
  DWORD style = static_cast<DWORD>(::GetWindowLongW(hwnd, GWL_EXSTYLE));
  DWORD changed = (style & ~remove) | add;
  if (changed == style) return FALSE;
  ::SetWindowLongW(hwnd, GWL_EXSTYLE, static_cast<LONG>(changed));
  if (flags) ::SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
  return TRUE;
}

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT flags) { return ModifyStyle(m_hWnd, remove, add, flags); }

BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT flags) { return ModifyStyleEx(m_hWnd, remove, add, flags); }

CDC* CWnd::GetDC() { return CDC::FromHandle(::GetDC(m_hWnd)); }

CDC* CWnd::GetWindowDC() { return CDC::FromHandle(::GetWindowDC(m_hWnd)); }

int CWnd::ReleaseDC(CDC* dc) { return ::ReleaseDC(m_hWnd, CDC::SafeHdcOf(dc)); }

// ---- Window classes ----------------------------------------------------------------

LPCTSTR AFXAPI AfxRegisterWndClass(UINT classStyle, HCURSOR cursor, HBRUSH background, HICON icon) {
  static std::mutex lock;
  static std::map<std::tuple<UINT, HCURSOR, HBRUSH, HICON>, std::wstring> names;
  std::lock_guard<std::mutex> guard(lock);
  std::wstring& name = names[{classStyle, cursor, background, icon}];
  if (name.empty()) {
    name = L"Afx:" + std::to_wstring(names.size()) + L":" + std::to_wstring(classStyle);
    WNDCLASSW wc{};
    wc.style = classStyle;
    wc.lpfnWndProc = AfxWndProc;
    wc.hInstance = AfxGetInstanceHandle();
    wc.hIcon = icon;
    wc.hCursor = cursor;
    wc.hbrBackground = background;
    wc.lpszClassName = name.c_str();
    ::RegisterClassW(&wc);
  }
  return name.c_str();
}

// ---- Dialog data, buttons, message boxes and menus ------------------------------------

BOOL CWnd::UpdateData(BOOL saveAndValidate) {
  CDataExchange exchange(this, saveAndValidate);
  try {
    DoDataExchange(&exchange);
  } catch (CUserException* failure) {
    failure->Delete();
    return FALSE;
  }
  return TRUE;
}

int CWnd::GetCheckedRadioButton(int nIDFirst, int nIDLast) const {
  for (int id = nIDFirst; id <= nIDLast; ++id) {
    if (::IsDlgButtonChecked(m_hWnd, id)) return id;
  }
  return 0;
}

int CWnd::MessageBox(LPCTSTR text, LPCTSTR caption, UINT type) {
  if (caption == nullptr) caption = AfxGetApp() ? AfxGetApp()->m_pszAppName : L"";
  return ::MessageBoxW(m_hWnd, text, caption, type);
}

CMenu* CWnd::GetMenu() const { return CMenu::FromHandle(::GetMenu(m_hWnd)); }

BOOL CWnd::SetMenu(CMenu* menu) { return ::SetMenu(m_hWnd, menu ? menu->m_hMenu : nullptr); }

void CWnd::OnInitMenuPopup(CMenu* popup, UINT, BOOL sysMenu) {
  Default();
  if (sysMenu || popup == nullptr) return;
  CCmdUI state;
  state.m_pMenu = popup;
  for (int index = 0; index < popup->GetMenuItemCount(); ++index) {
    const UINT nID = popup->GetMenuItemID(index);
    // Separators (0) and sub-menus (-1) have no command to ask about.
    if (nID == 0 || nID == static_cast<UINT>(-1)) continue;
    state.m_nID = nID;
    state.m_nIndex = static_cast<UINT>(index);
    state.m_pSubMenu = nullptr;
    state.DoUpdate(this, FALSE);
  }
}
