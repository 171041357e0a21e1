/*
 * Draws a static control into a given device context. PaintStatic selects the font, picks a
 * drawing by the type bits of the style, and restores the old font at the end; text, pictures and
 * owner-drawn items go to helpers that first fetch the parent's colours through ControlColorBrush.
 * ImageSize serves both the picture drawing here and StaticControl, which sizes its window by it.
 */
#include "StaticPainter.h"

#include "qc/ControlFont.h"

#include <string>

#include "qc/ControlNotify.h"

namespace qc {
namespace {

std::wstring TextOf(HWND hwnd) {
  // One extra character leaves room for the terminator that GetWindowTextW writes. The resize then
  // cuts the string to what was copied, as the reported length may be too high.
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
  return text;
}

UINT TextFormat(DWORD style) {
  UINT format = DT_EXPANDTABS;
  switch (style & SS_TYPEMASK) {
    case SS_CENTER: format |= DT_CENTER | DT_WORDBREAK; break;
    case SS_RIGHT: format |= DT_RIGHT | DT_WORDBREAK; break;
    case SS_SIMPLE: format |= DT_LEFT | DT_SINGLELINE; break;
    case SS_LEFTNOWORDWRAP: format |= DT_LEFT; break;
    default: format |= DT_LEFT | DT_WORDBREAK; break;
  }
  if (style & SS_NOPREFIX) format |= DT_NOPREFIX;
  // DT_VCENTER works only on a single line, so wrapping goes. SS_CENTER with this style ends up
  // with DT_CENTER, DT_SINGLELINE and DT_VCENTER.
  if (style & SS_CENTERIMAGE) format = (format & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
  // Each ellipsis style also turns wrapping off, so long text is cut short instead of flowing to
  // the next line.
  switch (style & SS_ELLIPSISMASK) {
    case SS_ENDELLIPSIS: format = (format & ~DT_WORDBREAK) | DT_END_ELLIPSIS; break;
    case SS_PATHELLIPSIS: format = (format & ~DT_WORDBREAK) | DT_PATH_ELLIPSIS; break;
    case SS_WORDELLIPSIS: format = (format & ~DT_WORDBREAK) | DT_WORD_ELLIPSIS; break;
    default: break;
  }
  return format;
}

void PaintText(HWND hwnd, HDC dc, const StaticLook& look, const RECT& client) {
  const HBRUSH background = ControlColorBrush(hwnd, dc, WM_CTLCOLORSTATIC);
  if (background) FillRect(dc, &client, background);
  // Comes after ControlColorBrush so that grey wins over a text colour the parent chose.
  if (!look.enabled) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  const std::wstring text = TextOf(hwnd);
  RECT box = client;
  DrawTextW(dc, text.c_str(), -1, &box, TextFormat(look.style));
}

int FillColorOf(UINT type) {
  switch (type) {
    case SS_BLACKRECT: case SS_BLACKFRAME: return COLOR_3DDKSHADOW;
    case SS_GRAYRECT: case SS_GRAYFRAME: return COLOR_3DSHADOW;
    default: return COLOR_3DHILIGHT;
  }
}

void PaintImage(HWND hwnd, HDC dc, const StaticLook& look, const RECT& client) {
  FillRect(dc, &client, ControlColorBrush(hwnd, dc, WM_CTLCOLORSTATIC));
  if (!look.image) return;
  const SIZE size = ImageSize(look.image, look.imageType);
  int x = client.left, y = client.top;
  if (look.style & SS_CENTERIMAGE) {
    // A 32 pixel wide image in a 100 pixel client starts at 34. A larger image gets a negative
    // offset and is cropped on both sides.
    x += (client.right - client.left - size.cx) / 2;
    y += (client.bottom - client.top - size.cy) / 2;
  }
  const UINT kind = look.imageType == IMAGE_ICON ? DST_ICON : DST_BITMAP;
  DrawStateW(dc, nullptr, nullptr, reinterpret_cast<LPARAM>(look.image), 0, x, y, size.cx, size.cy,
             kind | (look.enabled ? 0u : DSS_DISABLED));
}

void PaintOwnerDrawn(HWND hwnd, HDC dc, const StaticLook& look, const RECT& client) {
  DRAWITEMSTRUCT item{};
  item.CtlType = ODT_STATIC;
  item.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
  item.itemAction = ODA_DRAWENTIRE;
  item.itemState = look.enabled ? 0u : ODS_DISABLED;
  item.hwndItem = hwnd;
  item.hDC = dc;
  item.rcItem = client;
  // Comes before WM_DRAWITEM, so colours set on the context are in place when the parent draws.
  ControlColorBrush(hwnd, dc, WM_CTLCOLORSTATIC);
  SendMessageW(GetParent(hwnd), WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
}

}  // namespace

SIZE ImageSize(HANDLE image, UINT type) {
  if (!image) return SIZE{0, 0};
  BITMAP bitmap{};
  if (type != IMAGE_ICON) {
    if (!GetObjectW(image, sizeof(bitmap), &bitmap)) return SIZE{0, 0};
    return SIZE{bitmap.bmWidth, bitmap.bmHeight};
  }
  ICONINFO info{};
  // The system icon size stands in when the icon can't be examined.
  SIZE size{GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON)};
  if (!GetIconInfo(static_cast<HICON>(image), &info)) return size;
  const HBITMAP shape = info.hbmColor ? info.hbmColor : info.hbmMask;
  if (shape && GetObjectW(shape, sizeof(bitmap), &bitmap)) {
    // A monochrome icon has only a mask bitmap, with its two masks stacked, so a 32 by 64 mask
    // means a 32 by 32 icon.
    size = SIZE{bitmap.bmWidth, info.hbmColor ? bitmap.bmHeight : bitmap.bmHeight / 2};
  }
  // GetIconInfo makes new bitmaps that the caller owns; without these deletes each call would leak
  // them.
  if (info.hbmColor) DeleteObject(info.hbmColor);
  if (info.hbmMask) DeleteObject(info.hbmMask);
  return size;
}

void PaintStatic(HWND hwnd, HDC dc, const StaticLook& look) {
  RECT client{};
  GetClientRect(hwnd, &client);
  const HGDIOBJ oldFont =
      SelectObject(dc, FontOrDefault(look.font));
  const UINT type = look.style & SS_TYPEMASK;
  switch (type) {
    case SS_BLACKRECT: case SS_GRAYRECT: case SS_WHITERECT:
      FillRect(dc, &client, GetSysColorBrush(FillColorOf(type)));
      break;
    case SS_BLACKFRAME: case SS_GRAYFRAME: case SS_WHITEFRAME:
      FrameRect(dc, &client, GetSysColorBrush(FillColorOf(type)));
      break;
    case SS_ETCHEDHORZ: DrawEdge(dc, &client, EDGE_ETCHED, BF_TOP); break;
    case SS_ETCHEDVERT: DrawEdge(dc, &client, EDGE_ETCHED, BF_LEFT); break;
    case SS_ETCHEDFRAME: DrawEdge(dc, &client, EDGE_ETCHED, BF_RECT); break;
    case SS_ICON: case SS_BITMAP: PaintImage(hwnd, dc, look, client); break;
    case SS_OWNERDRAW: PaintOwnerDrawn(hwnd, dc, look, client); break;
    case SS_USERITEM: case SS_ENHMETAFILE: break;
    default: PaintText(hwnd, dc, look, client); break;
  }
  // Drawn last so that the content doesn't cover the edge.
  if (look.style & SS_SUNKEN) DrawEdge(dc, &client, BDR_SUNKENOUTER, BF_RECT);
  SelectObject(dc, oldFont);
}

}  // namespace qc
