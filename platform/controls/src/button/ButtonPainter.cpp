#include "ButtonPainter.h"

#include "qc/ControlFont.h"

#include <string>

#include "qc/ControlNotify.h"

namespace qc {
namespace {

constexpr int kCheckBoxSize = 13;
constexpr int kCheckTextGap = 4;
constexpr int kGroupTextIndent = 8;

UINT TypeOf(const ButtonLook& look) { return look.style & BS_TYPEMASK; }

bool IsCheckType(UINT type) {
  return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE;
}

bool IsRadioType(UINT type) { return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON; }

bool DrawsAsPush(const ButtonLook& look) {
  const UINT type = TypeOf(look);
  if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || type == BS_PUSHBOX) return true;
  return (look.style & BS_PUSHLIKE) && (IsCheckType(type) || IsRadioType(type));
}

std::wstring TextOf(HWND hwnd) {
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
  return text;
}

HFONT FontOf(const ButtonLook& look) {
  return FontOrDefault(look.font);
}

UINT TextFormat(const ButtonLook& look, UINT defaultHorizontal) {
  UINT format = 0;
  switch (look.style & BS_CENTER) {
    case BS_LEFT: format |= DT_LEFT; break;
    case BS_RIGHT: format |= DT_RIGHT; break;
    case BS_CENTER: format |= DT_CENTER; break;
    default: format |= defaultHorizontal; break;
  }
  if (look.style & BS_MULTILINE) return format | DT_WORDBREAK;
  switch (look.style & BS_VCENTER) {
    case BS_TOP: return format | DT_SINGLELINE | DT_TOP;
    case BS_BOTTOM: return format | DT_SINGLELINE | DT_BOTTOM;
    default: return format | DT_SINGLELINE | DT_VCENTER;
  }
}

// Multi-line text is centred vertically by measuring it first.
void DrawLabel(HDC dc, const std::wstring& text, RECT box, UINT format, bool enabled) {
  if (text.empty()) return;
  if (format & DT_WORDBREAK) {
    RECT measured = box;
    DrawTextW(dc, text.c_str(), -1, &measured, format | DT_CALCRECT);
    const int spare = (box.bottom - box.top) - (measured.bottom - measured.top);
    if (spare > 0) box.top += spare / 2;
  }
  SetBkMode(dc, TRANSPARENT);
  if (!enabled) {
    RECT shifted = box;
    OffsetRect(&shifted, 1, 1);
    SetTextColor(dc, GetSysColor(COLOR_3DHILIGHT));
    DrawTextW(dc, text.c_str(), -1, &shifted, format);
    SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  }
  DrawTextW(dc, text.c_str(), -1, &box, format);
}

bool DrawImage(HDC dc, const ButtonLook& look, const RECT& box) {
  if (!look.image || !(look.style & (BS_BITMAP | BS_ICON))) return false;
  int width = 0, height = 0;
  if (look.imageType == IMAGE_ICON) {
    ICONINFO info{};
    width = height = GetSystemMetrics(SM_CXICON);
    if (GetIconInfo(static_cast<HICON>(look.image), &info)) {
      BITMAP bitmap{};
      if (info.hbmColor && GetObjectW(info.hbmColor, sizeof(bitmap), &bitmap)) {
        width = bitmap.bmWidth;
        height = bitmap.bmHeight;
      }
      if (info.hbmColor) DeleteObject(info.hbmColor);
      if (info.hbmMask) DeleteObject(info.hbmMask);
    }
  } else {
    BITMAP bitmap{};
    if (!GetObjectW(look.image, sizeof(bitmap), &bitmap)) return false;
    width = bitmap.bmWidth;
    height = bitmap.bmHeight;
  }
  const int x = box.left + (box.right - box.left - width) / 2;
  const int y = box.top + (box.bottom - box.top - height) / 2;
  const UINT kind = look.imageType == IMAGE_ICON ? DST_ICON : DST_BITMAP;
  DrawStateW(dc, nullptr, nullptr, reinterpret_cast<LPARAM>(look.image), 0, x, y, width, height,
             kind | (look.enabled ? 0u : DSS_DISABLED));
  return true;
}

void DrawContent(HWND hwnd, HDC dc, const ButtonLook& look, const RECT& box, UINT defaultHorizontal) {
  if (DrawImage(dc, look, box)) return;
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  DrawLabel(dc, TextOf(hwnd), box, TextFormat(look, defaultHorizontal), look.enabled);
}

void PaintPush(HWND hwnd, HDC dc, const ButtonLook& look, RECT client) {
  const bool isDefault = TypeOf(look) == BS_DEFPUSHBUTTON;
  const bool down = look.pushed || ((look.style & BS_PUSHLIKE) && look.check != BST_UNCHECKED);
  FillRect(dc, &client, GetSysColorBrush(COLOR_3DFACE));
  RECT frame = client;
  if (isDefault) {
    FrameRect(dc, &frame, GetSysColorBrush(COLOR_WINDOWFRAME));
    InflateRect(&frame, -1, -1);
  }
  if (look.pushed && !(look.style & BS_PUSHLIKE)) {
    FrameRect(dc, &frame, GetSysColorBrush(COLOR_3DSHADOW));
  } else {
    DrawFrameControl(dc, &frame, DFC_BUTTON, DFCS_BUTTONPUSH | (down ? DFCS_PUSHED : 0u));
  }
  RECT content = client;
  InflateRect(&content, -4, -4);
  if (down) OffsetRect(&content, 1, 1);
  DrawContent(hwnd, dc, look, content, DT_CENTER);
  if (look.focused) {
    RECT focus = client;
    InflateRect(&focus, -4, -4);
    DrawFocusRect(dc, &focus);
  }
}

void PaintCheck(HWND hwnd, HDC dc, const ButtonLook& look, const RECT& client, HBRUSH background) {
  FillRect(dc, &client, background);
  const UINT type = TypeOf(look);
  const bool boxOnRight = (look.style & BS_LEFTTEXT) != 0;
  const int top = client.top + (client.bottom - client.top - kCheckBoxSize) / 2;
  const int left = boxOnRight ? client.right - kCheckBoxSize : client.left;
  RECT box{left, top, left + kCheckBoxSize, top + kCheckBoxSize};
  UINT state = IsRadioType(type) ? DFCS_BUTTONRADIO : DFCS_BUTTONCHECK;
  if (look.check == BST_INDETERMINATE) state = DFCS_BUTTON3STATE;
  if (look.check != BST_UNCHECKED) state |= DFCS_CHECKED;
  if (look.pushed) state |= DFCS_PUSHED;
  if (!look.enabled) state |= DFCS_INACTIVE;
  DrawFrameControl(dc, &box, DFC_BUTTON, state);
  RECT text = client;
  if (boxOnRight) {
    text.right = box.left - kCheckTextGap;
  } else {
    text.left = box.right + kCheckTextGap;
  }
  DrawContent(hwnd, dc, look, text, boxOnRight ? DT_RIGHT : DT_LEFT);
  if (look.focused) {
    RECT focus{text.left, 0, text.right, 0};
    DrawTextW(dc, TextOf(hwnd).c_str(), -1, &focus, DT_CALCRECT | DT_SINGLELINE);
    const int height = focus.bottom - focus.top;
    focus.top = client.top + (client.bottom - client.top - height) / 2;
    focus.bottom = focus.top + height;
    InflateRect(&focus, 1, 1);
    DrawFocusRect(dc, &focus);
  }
}

void PaintGroup(HWND hwnd, HDC dc, const ButtonLook& look, const RECT& client, HBRUSH background) {
  const std::wstring text = TextOf(hwnd);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  RECT frame = client;
  frame.top += metrics.tmHeight / 2;
  DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
  if (text.empty()) return;
  RECT label{client.left + kGroupTextIndent, client.top, client.right - kGroupTextIndent,
             client.top + metrics.tmHeight};
  DrawTextW(dc, text.c_str(), -1, &label, DT_CALCRECT | DT_SINGLELINE);
  InflateRect(&label, 2, 0);
  FillRect(dc, &label, background);
  InflateRect(&label, -2, 0);
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  DrawLabel(dc, text, label, DT_SINGLELINE | DT_LEFT | DT_TOP, look.enabled);
}

}  // namespace

void PaintButton(HWND hwnd, HDC dc, const ButtonLook& look) {
  RECT client{};
  GetClientRect(hwnd, &client);
  const HGDIOBJ oldFont = SelectObject(dc, FontOf(look));
  const UINT type = TypeOf(look);
  if (DrawsAsPush(look)) {
    ControlColorBrush(hwnd, dc, WM_CTLCOLORBTN);
    PaintPush(hwnd, dc, look, client);
  } else if (type == BS_GROUPBOX) {
    PaintGroup(hwnd, dc, look, client, ControlColorBrush(hwnd, dc, WM_CTLCOLORSTATIC));
  } else if (IsCheckType(type) || IsRadioType(type)) {
    PaintCheck(hwnd, dc, look, client, ControlColorBrush(hwnd, dc, WM_CTLCOLORSTATIC));
  } else {
    FillRect(dc, &client, ControlColorBrush(hwnd, dc, WM_CTLCOLORBTN));
  }
  SelectObject(dc, oldFont);
}

void EraseOwnerButton(HWND hwnd, HDC dc) {
  RECT client{};
  GetClientRect(hwnd, &client);
  FillRect(dc, &client, ControlColorBrush(hwnd, dc, WM_CTLCOLORBTN));
}

void DrawOwnerButton(HWND hwnd, HDC dc, const ButtonLook& look, UINT action) {
  DRAWITEMSTRUCT item{};
  item.CtlType = ODT_BUTTON;
  item.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
  item.itemAction = action;
  item.itemState = (look.pushed ? ODS_SELECTED : 0u) | (look.focused ? ODS_FOCUS : 0u) |
                   (look.enabled ? 0u : ODS_DISABLED);
  item.hwndItem = hwnd;
  item.hDC = dc;
  GetClientRect(hwnd, &item.rcItem);
  const HGDIOBJ oldFont = SelectObject(dc, FontOf(look));
  // The owner draws everything; the background is the erase's (see EraseOwnerButton).
  ControlColorBrush(hwnd, dc, WM_CTLCOLORBTN);
  SendMessageW(GetParent(hwnd), WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
  SelectObject(dc, oldFont);
}

}  // namespace qc
