// The dialog keyboard interface and the order of controls it follows.
#include <windows.h>

#include <cwctype>
#include <string>
#include <vector>

#include "DialogState.h"
#include "win/dialogs.h"

namespace {

DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)); }

// By the control's own style, so a dialog that is not shown yet has tab stops.
bool IsUsable(HWND hwnd) { return (StyleOf(hwnd) & (WS_VISIBLE | WS_DISABLED)) == WS_VISIBLE; }

// A shown page marked as a control parent lends its controls to the dialog
// around it: they take the page's place in the order.
bool IsControlParent(HWND hwnd) {
  return IsUsable(hwnd) && (static_cast<DWORD>(GetWindowLongW(hwnd, GWL_EXSTYLE)) & WS_EX_CONTROLPARENT);
}

void AddControls(HWND parent, std::vector<HWND>* controls) {
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (IsControlParent(child)) {
      AddControls(child, controls);
    } else {
      controls->push_back(child);
    }
  }
}

std::vector<HWND> Controls(HWND dialog) {
  std::vector<HWND> controls;
  AddControls(dialog, &controls);
  return controls;
}

// The control of the dialog (or of a control parent in it) that holds
// `hwnd`: the edit of a combo box stands for its combo box, so Tab leaves the
// combo box instead of starting over.
HWND ControlOf(HWND dialog, HWND hwnd) {
  if (!hwnd || !IsChild(dialog, hwnd)) return hwnd;
  HWND control = hwnd;
  for (HWND parent = GetAncestor(hwnd, GA_PARENT); parent && parent != dialog; parent = GetAncestor(parent, GA_PARENT)) {
    if (!IsControlParent(parent)) control = parent;
  }
  return control;
}

// Walks the controls cyclically from `start` (exclusive) and answers the
// first one `accept` takes; `start` itself when none does.
template <typename Accept>
HWND Walk(const std::vector<HWND>& controls, HWND start, bool backwards, Accept accept) {
  const int count = static_cast<int>(controls.size());
  if (count == 0) return nullptr;
  int index = -1;
  for (int i = 0; i < count; ++i) {
    if (controls[i] == start) index = i;
  }
  const int step = backwards ? -1 : 1;
  int position = index < 0 ? (backwards ? 0 : count - 1) : index;
  for (int visited = 0; visited < count; ++visited) {
    position = (position + step + count) % count;
    if (accept(controls[position])) return controls[position];
  }
  return start;
}

// The group of `control`: from the nearest WS_GROUP control at or before it
// up to the next WS_GROUP control.
std::vector<HWND> GroupOf(const std::vector<HWND>& controls, HWND control) {
  size_t index = 0;
  while (index < controls.size() && controls[index] != control) ++index;
  if (index == controls.size()) return {};
  size_t first = index;
  while (first > 0 && !(StyleOf(controls[first]) & WS_GROUP)) --first;
  size_t last = index + 1;
  while (last < controls.size() && !(StyleOf(controls[last]) & WS_GROUP)) ++last;
  return std::vector<HWND>(controls.begin() + static_cast<long>(first), controls.begin() + static_cast<long>(last));
}

UINT DlgCode(HWND hwnd, const MSG* msg) {
  return static_cast<UINT>(SendMessageW(hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg)));
}

void Dispatch(const MSG* msg) {
  TranslateMessage(msg);
  DispatchMessageW(msg);
}

void Command(HWND dialog, int id) {
  HWND button = GetDlgItem(dialog, id);
  if (button && !IsWindowEnabled(button)) return;
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

bool HasShownButton(HWND dialog, int id) {
  HWND button = GetDlgItem(dialog, id);
  return button && (StyleOf(button) & WS_VISIBLE);
}

// A page living inside another dialog, without a shown button of its own for
// `id`, passes the command to the dialog around it: Esc in a settings page
// closes the settings window.
HWND CommandTarget(HWND dialog, int id) {
  qw::dialogs::DialogState state;
  while (!HasShownButton(dialog, id) && (StyleOf(dialog) & WS_CHILD)) {
    HWND parent = GetAncestor(dialog, GA_PARENT);
    if (!parent || !qw::dialogs::FindDialogState(parent, &state)) break;
    dialog = parent;
  }
  return dialog;
}

int DefaultCommand(HWND dialog) {
  const LRESULT defId = SendMessageW(dialog, DM_GETDEFID, 0, 0);
  return HIWORD(defId) == DC_HASDEFID ? LOWORD(defId) : IDOK;
}

// Return presses a focused push button, which tells the page it lies on;
// anywhere else it presses the dialog's default button.
void PressEnter(HWND dialog, HWND focus, UINT code) {
  if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
    Command(GetAncestor(focus, GA_PARENT), GetDlgCtrlID(focus));
    return;
  }
  const int id = DefaultCommand(dialog);
  Command(CommandTarget(dialog, id), id);
}

void MoveInGroup(HWND dialog, HWND focus, bool backwards) {
  HWND next = GetNextDlgGroupItem(dialog, focus, backwards ? TRUE : FALSE);
  if (!next || next == focus) return;
  SetFocus(next);
  if (SendMessageW(next, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) SendMessageW(next, BM_CLICK, 0, 0);
}

bool HandleKeyDown(HWND dialog, const MSG* msg, UINT code) {
  const bool shift = GetKeyState(VK_SHIFT) < 0;
  switch (msg->wParam) {
    case VK_TAB:
      if (code & DLGC_WANTTAB) return false;
      SendMessageW(dialog, WM_NEXTDLGCTL, shift ? 1 : 0, FALSE);
      return true;
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
      if (code & DLGC_WANTARROWS) return false;
      MoveInGroup(dialog, ControlOf(dialog, msg->hwnd), msg->wParam == VK_LEFT || msg->wParam == VK_UP);
      return true;
    case VK_RETURN:
      PressEnter(dialog, msg->hwnd, code);
      return true;
    case VK_ESCAPE:
      Command(CommandTarget(dialog, IDCANCEL), IDCANCEL);
      return true;
    default:
      return false;
  }
}

// A page marked as a control parent hands its keys to the dialog around it,
// so Tab walks the page's controls and the dialog's alike.
HWND KeyDialog(HWND dialog) {
  qw::dialogs::DialogState state;
  while ((StyleOf(dialog) & WS_CHILD) && IsControlParent(dialog)) {
    HWND parent = GetAncestor(dialog, GA_PARENT);
    if (!parent || !qw::dialogs::FindDialogState(parent, &state)) break;
    dialog = parent;
  }
  return dialog;
}

bool IsDialogCharacter(WPARAM character) { return character == L'\t' || character == L'\r' || character == 0x1B; }

bool IsStaticClass(HWND hwnd) {
  wchar_t name[16]{};
  GetClassNameW(hwnd, name, 16);
  return _wcsicmp(name, L"Static") == 0;
}

// The letter a control's text marks with "&" ("&&" stands for "&"), lower
// cased; 0 when there is none or the label shows its "&" as it stands.
wchar_t MnemonicOf(HWND control) {
  if (IsStaticClass(control) && (StyleOf(control) & SS_NOPREFIX)) return 0;
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != L'&') continue;
    ++i;
    if (text[i] != L'&') return static_cast<wchar_t>(std::towlower(text[i]));
  }
  return 0;
}

// The control whose text marks `key`, looked for from the one after the focus
// on, so the same key again reaches the next control that shares the letter.
HWND FindMnemonic(HWND dialog, HWND focus, WPARAM key) {
  const wchar_t letter = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(key)));
  const auto marks = [letter](HWND c) { return IsUsable(c) && MnemonicOf(c) == letter; };
  const HWND found = Walk(Controls(dialog), ControlOf(dialog, focus), false, marks);
  return found && marks(found) ? found : nullptr;
}

void FocusControl(HWND dialog, HWND control) {
  SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE);
}

// A label hands its letter on to the next tab stop after it; a push button is
// pressed where the focus is; a check box or radio button takes the focus and
// is clicked; any other control takes the focus.
void PressMnemonic(HWND dialog, HWND control) {
  const UINT code = static_cast<UINT>(SendMessageW(control, WM_GETDLGCODE, 0, 0));
  if (code & DLGC_STATIC) {
    const HWND next = GetNextDlgTabItem(dialog, control, FALSE);
    if (next && next != control) FocusControl(dialog, next);
    return;
  }
  if (!(code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) FocusControl(dialog, control);
  if (code & DLGC_BUTTON) SendMessageW(control, BM_CLICK, 0, 0);
}

bool HandleMnemonic(HWND dialog, const MSG* msg) {
  const HWND control = FindMnemonic(dialog, msg->hwnd, msg->wParam);
  if (!control) return false;
  PressMnemonic(dialog, control);
  return true;
}

}  // namespace

WIN_EXTERN_C_BEGIN

HWND WINAPI GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL bPrevious) {
  return Walk(Controls(hDlg), ControlOf(hDlg, hCtl), bPrevious,
              [](HWND c) { return IsUsable(c) && (StyleOf(c) & WS_TABSTOP); });
}

HWND WINAPI GetNextDlgGroupItem(HWND hDlg, HWND hCtl, BOOL bPrevious) {
  const HWND control = ControlOf(hDlg, hCtl);
  return Walk(GroupOf(Controls(hDlg), control), control, bPrevious, IsUsable);
}

BOOL WINAPI IsDialogMessageW(HWND hDlg, LPMSG lpMsg) {
  if (!lpMsg || !hDlg || (lpMsg->hwnd != hDlg && !IsChild(hDlg, lpMsg->hwnd))) return FALSE;
  hDlg = KeyDialog(hDlg);
  const UINT message = lpMsg->message;
  if (message == WM_SYSCHAR && HandleMnemonic(hDlg, lpMsg)) return TRUE;
  if (message != WM_KEYDOWN && message != WM_CHAR) {
    Dispatch(lpMsg);
    return TRUE;
  }
  const UINT code = DlgCode(lpMsg->hwnd, lpMsg);
  if (code & DLGC_WANTALLKEYS) {
    Dispatch(lpMsg);
    return TRUE;
  }
  if (message == WM_KEYDOWN && HandleKeyDown(hDlg, lpMsg, code)) return TRUE;
  // A control that takes no characters leaves a plain letter to the dialog's mnemonics.
  if (message == WM_CHAR && !(code & DLGC_WANTCHARS)) {
    if (IsDialogCharacter(lpMsg->wParam) || HandleMnemonic(hDlg, lpMsg)) return TRUE;
  }
  Dispatch(lpMsg);
  return TRUE;
}

WIN_EXTERN_C_END
