// The message box window: icon, text and a row of buttons, laid out in
// dialog units from the size of the text.
#include <algorithm>

#include "DialogBuilder.h"
#include "DialogUnits.h"
#include "MessageBox.h"
#include "MessageBoxIcon.h"

namespace qw::dialogs {
namespace {

constexpr int kMargin = 7;
constexpr int kIconSize = 21;
constexpr int kButtonWidth = 50;
constexpr int kButtonHeight = 14;
constexpr int kButtonGap = 4;
constexpr int kMaxTextWidth = 280;
constexpr int kTextId = 0xFFFF;

SIZE TextSizeInDialogUnits(const std::wstring& text, HFONT font, SIZE baseUnits) {
  HDC dc = CreateCompatibleDC(nullptr);
  const HGDIOBJ previous = SelectObject(dc, font);
  // The right edge is the widest line allowed: 280 units at a base width of 6 are 420 pixels.
  // DT_CALCRECT then shrinks or extends the rectangle to the wrapped text without drawing.
  RECT bounds{0, 0, ScaleRounded(kMaxTextWidth, baseUnits.cx, 4), 0};
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &bounds, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  SelectObject(dc, previous);
  DeleteDC(dc);
  // The extra units make up for rounding, so the text does not wrap differently in the real
  // control: 101 pixels at base width 6 become 67 + 2 = 69 units, which is 104 pixels again.
  return SIZE{ScaleRounded(bounds.right, 4, baseUnits.cx) + 2, ScaleRounded(bounds.bottom, 8, baseUnits.cy) + 1};
}

DialogTemplate BoxTemplate(const std::wstring& text, const std::wstring& caption, const MessageBoxStyle& spec) {
  DialogTemplate box;
  box.caption = caption;
  box.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_SETFONT;
  box.exStyle = (spec.Style() & MB_TOPMOST) ? WS_EX_TOPMOST : 0;
  box.fontFace = L"MS Sans Serif";
  box.fontPointSize = 8;
  // This font exists only for measuring. It must be the one the template names, or the text size
  // in units would not fit the units the dialog is laid out with.
  HFONT font = CreateTemplateFont(box);
  const SIZE textSize = TextSizeInDialogUnits(text, font, MeasureBaseUnits(font));
  DeleteObject(font);

  const bool hasIcon = spec.Icon() != 0;
  const int textLeft = kMargin + (hasIcon ? kIconSize + kMargin : 0);
  const int bodyHeight = std::max<int>(textSize.cy, hasIcon ? kIconSize : 0);
  const int buttonCount = static_cast<int>(spec.Buttons().size());
  const int rowWidth = buttonCount * kButtonWidth + (buttonCount - 1) * kButtonGap;
  // The wider of text and button row decides. Two buttons need 2 * 50 + 4 = 104, so a short text
  // still gets a box of 118.
  const int width = std::max<int>(textLeft + textSize.cx + kMargin, rowWidth + 2 * kMargin);
  const int buttonTop = kMargin + bodyHeight + kMargin;
  box.rect = DialogUnitRect{0, 0, width, buttonTop + kButtonHeight + kMargin};

  if (hasIcon) {
    // The MB_ICON value travels in the control's style, where the icon class reads it back when
    // painting.
    box.controls.push_back({MessageBoxIconClass(), -1, static_cast<DWORD>(WS_VISIBLE | spec.Icon()), 0,
                            DialogUnitRect{kMargin, kMargin, kIconSize, kIconSize}, L""});
  }
  box.controls.push_back({L"STATIC", kTextId, WS_VISIBLE | WS_GROUP | SS_NOPREFIX, 0,
                          DialogUnitRect{textLeft, kMargin, textSize.cx, textSize.cy}, text});
  // Centres the row: in a box of 200 a row of 104 starts at 48.
  int left = (width - rowWidth) / 2;
  for (const auto& button : spec.Buttons()) {
    const DWORD style =
        static_cast<DWORD>(WS_VISIBLE | WS_TABSTOP | (button.id == spec.DefaultId() ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON));
    box.controls.push_back({L"BUTTON", button.id, style, 0,
                            DialogUnitRect{left, buttonTop, kButtonWidth, kButtonHeight}, button.label});
    left += kButtonWidth + kButtonGap;
  }
  // The first button comes after the text and the optional icon, hence index 2 or 1. WS_GROUP
  // there ends the text's group, so the arrow keys move among the buttons only. Adding a control
  // before the buttons shifts this index.
  box.controls[hasIcon ? 2 : 1].style |= WS_GROUP;
  return box;
}

const MessageBoxStyle* StyleOf(HWND box) {
  return reinterpret_cast<const MessageBoxStyle*>(GetWindowLongPtrW(box, DWLP_USER));
}

INT_PTR Init(HWND box, const MessageBoxStyle* spec) {
  // The window keeps a pointer, not a copy, for the later WM_COMMAND messages. The style object
  // must therefore outlive the box.
  SetWindowLongPtrW(box, DWLP_USER, reinterpret_cast<LONG_PTR>(spec));
  SendMessageW(box, DM_SETDEFID, static_cast<WPARAM>(spec->DefaultId()), 0);
  SetFocus(GetDlgItem(box, spec->DefaultId()));
  if (spec->Style() & MB_SETFOREGROUND) SetForegroundWindow(box);
  // FALSE tells the dialog manager that the focus is already set; TRUE would move it to the first
  // tab stop instead of the default button.
  return FALSE;
}

INT_PTR Command(HWND box, int id) {
  const MessageBoxStyle* spec = StyleOf(box);
  // Esc and the close box arrive as IDCANCEL even when there is no Cancel button. A Yes/No box
  // then ends with No, while Abort/Retry/Ignore stays open because its escape answer is 0.
  if (spec->HasButton(id)) {
    EndDialog(box, id);
  } else if (id == IDCANCEL && spec->EscapeId()) {
    EndDialog(box, spec->EscapeId());
  }
  return TRUE;
}

INT_PTR CALLBACK MessageBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: return Init(box, reinterpret_cast<const MessageBoxStyle*>(lParam));
    case WM_COMMAND: return Command(box, LOWORD(wParam));
    default: return FALSE;
  }
}

}  // namespace

int RunMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, const MessageBoxStyle& spec) {
  const DialogTemplate box = BoxTemplate(text, caption, spec);
  const INT_PTR result = RunModalDialog(nullptr, box, owner, MessageBoxProc, reinterpret_cast<LPARAM>(&spec),
                                        MSGF_MESSAGEBOX);
  return static_cast<int>(result);
}

}  // namespace qw::dialogs
