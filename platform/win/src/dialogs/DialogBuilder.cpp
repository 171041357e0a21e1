#include "DialogBuilder.h"

#include <mutex>
#include <vector>

#include "DialogState.h"
#include "DialogUnits.h"
#include "PlaceholderControl.h"
#include "qw/ModalLoop.h"

namespace qw::dialogs {
namespace {

void RegisterDialogClass();

}  // namespace

void EnsureDialogClass() {
  static std::once_flag registered;
  std::call_once(registered, RegisterDialogClass);
}

namespace {

void RegisterDialogClass() {
  WNDCLASSEXW dialogClass{};
  dialogClass.cbSize = sizeof(WNDCLASSEXW);
  dialogClass.style = CS_DBLCLKS | CS_SAVEBITS | CS_GLOBALCLASS;
  dialogClass.lpfnWndProc = DefDlgProcW;
  dialogClass.cbWndExtra = DLGWINDOWEXTRA;
  dialogClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  dialogClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_3DFACE + 1));
  dialogClass.lpszClassName = DIALOG_CLASS_NAME;
  RegisterClassExW(&dialogClass);
}

LPCWSTR DialogClassName(const DialogTemplate& dialog) {
  EnsureDialogClass();
  return dialog.className.empty() ? DIALOG_CLASS_NAME : dialog.className.c_str();
}

RECT CenteredOn(const RECT& area, int width, int height) {
  const int left = area.left + (area.right - area.left - width) / 2;
  const int top = area.top + (area.bottom - area.top - height) / 2;
  return RECT{left, top, left + width, top + height};
}

// The window rectangle: the template's client size plus the frame; child
// dialogs in parent client coordinates, pop-ups on the screen.
RECT WindowRectFor(const DialogTemplate& dialog, HWND parent, SIZE baseUnits) {
  const RECT client = DialogUnitsToPixels(dialog.rect, baseUnits);
  RECT frame{0, 0, client.right - client.left, client.bottom - client.top};
  AdjustWindowRectEx(&frame, dialog.style, FALSE, dialog.exStyle);
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  if (dialog.style & WS_CHILD) return RECT{client.left, client.top, client.left + width, client.top + height};
  if (dialog.style & (DS_CENTER | DS_CENTERMOUSE)) {
    RECT area{};
    if (parent) {
      GetWindowRect(parent, &area);
    } else {
      SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    }
    return CenteredOn(area, width, height);
  }
  POINT origin{client.left, client.top};
  if (parent) ClientToScreen(parent, &origin);
  return RECT{origin.x, origin.y, origin.x + width, origin.y + height};
}

bool CreateControl(HWND dialog, HINSTANCE instance, const DialogControl& control, HFONT font, SIZE baseUnits) {
  EnsureControlClass(control.className.c_str());
  const RECT rect = DialogUnitsToPixels(control.rect, baseUnits);
  HWND hwnd = CreateWindowExW(control.exStyle | WS_EX_NOPARENTNOTIFY, control.className.c_str(), control.text.c_str(),
                              control.style | WS_CHILD, rect.left, rect.top, rect.right - rect.left,
                              rect.bottom - rect.top, dialog,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(control.id)), instance, nullptr);
  if (!hwnd) return false;
  if (font) SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  if (SendMessageW(hwnd, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON) SetDefaultId(dialog, control.id);
  return true;
}

bool CreateControls(HWND dialog, HINSTANCE instance, const DialogTemplate& dialogTemplate, HFONT font,
                    SIZE baseUnits) {
  for (const auto& control : dialogTemplate.controls) {
    if (!CreateControl(dialog, instance, control, font, baseUnits)) return false;
  }
  return true;
}

HWND CreateFrame(HINSTANCE instance, const DialogTemplate& dialog, HWND parent, LPARAM param, SIZE baseUnits) {
  const RECT rect = WindowRectFor(dialog, parent, baseUnits);
  // A page made to live inside another dialog lets that dialog's keys walk its controls.
  const DWORD exStyle = dialog.exStyle | ((dialog.style & DS_MODALFRAME) ? WS_EX_DLGMODALFRAME : 0) |
                        ((dialog.style & DS_CONTROL) ? WS_EX_CONTROLPARENT : 0);
  return CreateWindowExW(exStyle, DialogClassName(dialog), dialog.caption.c_str(),
                         dialog.style & ~static_cast<DWORD>(WS_VISIBLE), rect.left, rect.top, rect.right - rect.left,
                         rect.bottom - rect.top, parent, nullptr, instance, reinterpret_cast<LPVOID>(param));
}

bool IsEnded(HWND dialog) {
  DialogState state;
  return !FindDialogState(dialog, &state) || state.ended;
}

// Sends the dialog-box filter messages of every modal dialog on this thread
// through IsDialogMessage, so the keyboard interface works in their loops.
thread_local std::vector<HWND> t_modalDialogs;
thread_local HHOOK t_filterHook = nullptr;

LRESULT CALLBACK DialogFilterHook(int code, WPARAM wParam, LPARAM lParam) {
  const bool dialogLoop = code == MSGF_DIALOGBOX || code == MSGF_MESSAGEBOX;
  if (dialogLoop && !t_modalDialogs.empty() &&
      IsDialogMessageW(t_modalDialogs.back(), reinterpret_cast<LPMSG>(lParam))) {
    return TRUE;
  }
  return CallNextHookEx(t_filterHook, code, wParam, lParam);
}

class ModalScope {
 public:
  explicit ModalScope(HWND dialog) {
    if (t_modalDialogs.empty()) t_filterHook = SetWindowsHookExW(WH_MSGFILTER, DialogFilterHook, nullptr, GetCurrentThreadId());
    t_modalDialogs.push_back(dialog);
  }
  ~ModalScope() {
    t_modalDialogs.pop_back();
    if (t_modalDialogs.empty() && t_filterHook) {
      UnhookWindowsHookEx(t_filterHook);
      t_filterHook = nullptr;
    }
  }
  ModalScope(const ModalScope&) = delete;
  ModalScope& operator=(const ModalScope&) = delete;
};

// The window active and the one with the focus before a modal window opened:
// they get the keyboard back once it is gone.
class KeyboardOwner {
 public:
  KeyboardOwner() : active_(GetActiveWindow()), focus_(GetFocus()) {}
  void Restore() const {
    if (IsUsable(active_)) SetActiveWindow(active_);
    if (IsUsable(focus_) && GetAncestor(focus_, GA_ROOT) == GetActiveWindow()) SetFocus(focus_);
  }

 private:
  static bool IsUsable(HWND hwnd) { return hwnd && IsWindow(hwnd) && IsWindowVisible(hwnd) && IsWindowEnabled(hwnd); }
  HWND active_;
  HWND focus_;
};

INT_PTR RunLoop(HWND dialog, int filterCode) {
  ModalScope scope(dialog);
  if (!IsEnded(dialog)) {
    ShowWindow(dialog, SW_SHOWNORMAL);
    qw::RunModalLoop(dialog, {}, filterCode);
  }
  DialogState state;
  return FindDialogState(dialog, &state) && state.ended ? state.result : -1;
}

}  // namespace

HWND CreateDialogWindow(HINSTANCE instance, const DialogTemplate& dialogTemplate, HWND parent, DLGPROC proc,
                        LPARAM param) {
  HFONT font = CreateTemplateFont(dialogTemplate);
  const SIZE baseUnits = MeasureBaseUnits(font);
  HWND dialog = CreateFrame(instance, dialogTemplate, parent, param, baseUnits);
  if (!dialog) {
    if (font) DeleteObject(font);
    return nullptr;
  }
  StoreDialogState(dialog, DialogState{font, baseUnits});
  SetWindowLongPtrW(dialog, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(proc));
  if (font) SendMessageW(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  if (!CreateControls(dialog, instance, dialogTemplate, font, baseUnits)) {
    DestroyWindow(dialog);
    return nullptr;
  }
  HWND firstTabStop = GetNextDlgTabItem(dialog, nullptr, FALSE);
  const LRESULT focusFirst = SendMessageW(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(firstTabStop), param);
  if (!IsWindow(dialog)) return nullptr;
  if (focusFirst) {
    // Looked up again: WM_INITDIALOG may have hidden or disabled the control it was given.
    const HWND focus = GetNextDlgTabItem(dialog, nullptr, FALSE);
    SetFocus(focus ? focus : dialog);
  }
  if (const HWND focus = GetFocus(); focus && IsChild(dialog, focus)) SetSavedFocus(dialog, focus);
  if ((dialogTemplate.style & WS_VISIBLE) && !IsEnded(dialog)) {
    ShowWindow(dialog, SW_SHOWNORMAL);
    UpdateWindow(dialog);
  }
  return dialog;
}

INT_PTR RunModalDialog(HINSTANCE instance, const DialogTemplate& dialogTemplate, HWND parent, DLGPROC proc,
                       LPARAM param, int filterCode) {
  const KeyboardOwner before;
  HWND owner = parent ? GetAncestor(parent, GA_ROOT) : nullptr;
  const bool disableOwner = owner && IsWindowEnabled(owner);
  if (disableOwner) EnableWindow(owner, FALSE);
  DialogTemplate modal = dialogTemplate;
  modal.style &= ~static_cast<DWORD>(WS_CHILD | WS_VISIBLE);
  modal.style |= WS_POPUP;
  HWND dialog = CreateDialogWindow(instance, modal, owner, proc, param);
  const INT_PTR result = dialog ? RunLoop(dialog, filterCode) : -1;
  const bool endedActive = dialog && GetActiveWindow() == dialog;
  if (disableOwner) EnableWindow(owner, TRUE);
  if (dialog && IsWindow(dialog)) DestroyWindow(dialog);
  if (endedActive) before.Restore();
  return result;
}

}  // namespace qw::dialogs
