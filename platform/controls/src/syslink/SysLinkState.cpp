/*
 * Shows wrapped text with links and lets mouse and keyboard activate them. Parse turns the markup
 * into spans_ and items_, and Layout places their words as rectangles in pieces_, which painting
 * and hit testing both use; a change of text, font or size therefore has to go through Relayout. A
 * link's index in items_ is the number that pieces, focusedLink_ and pressedLink_ hold, with -1
 * for none. Clicks, Enter and Space end in Report, which notifies the parent.
 */
#include "syslink/SysLinkState.h"

#include "qc/ControlFont.h"

#include <algorithm>
#include <cwctype>

#include "qc/ControlClass.h"
#include "qc/ControlNotify.h"

namespace qc {

namespace {

const ControlClass kSysLinkStateRegistration{WC_LINK, StatefulProc<SysLinkState>, CS_DBLCLKS | CS_PARENTDC};

template <size_t N>
void CopyField(wchar_t (&field)[N], const std::wstring& value) {
  // Text too long for the field is cut to leave room for the terminator.
  const size_t count = std::min(value.size(), N - 1);
  std::copy_n(value.c_str(), count, field);
  field[count] = L'\0';
}

// Splits a span's text into words that keep their trailing spaces, and line breaks.
std::vector<std::wstring> Words(const std::wstring& text) {
  // "a  b\r\nc" comes out as "a  ", "b", a line break and "c". The break is an entry of its own so
  // that Layout can recognise it.
  std::vector<std::wstring> words;
  std::wstring word;
  for (wchar_t c : text) {
    if (c == L'\r') continue;
    if (c == L'\n') {
      if (!word.empty()) words.push_back(word);
      words.push_back(L"\n");
      word.clear();
      continue;
    }
    if (!std::iswspace(c) && !word.empty() && std::iswspace(word.back())) {
      words.push_back(word);
      word.clear();
    }
    word += c;
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

}  // namespace

SysLinkState::SysLinkState(HWND hwnd, const CREATESTRUCTW* create) : hwnd_(hwnd) {
  Parse(create && create->lpszName ? create->lpszName : L"");
}

void SysLinkState::Parse(const std::wstring& markup) {
  SysLinkMarkup parsed = SysLinkMarkup::Parse(markup);
  spans_ = std::move(parsed.spans);
  items_.clear();
  for (SysLinkAnchor& anchor : parsed.anchors) items_.push_back({std::move(anchor), LIS_ENABLED});
  // The old indices may lie beyond the new list, so they are dropped before anything can use them.
  focusedLink_ = -1;
  pressedLink_ = -1;
  Relayout();
}

HFONT SysLinkState::Font() const { return FontOrDefault(font_); }

// Makes a new font on each call, and the caller must delete it.
HFONT SysLinkState::LinkFont(HDC) const {
  LOGFONTW logFont{};
  GetObjectW(Font(), sizeof(logFont), &logFont);
  logFont.lfUnderline = TRUE;
  return CreateFontIndirectW(&logFont);
}

// Places the words of every span in lines no wider than `width` (a longer word gets a line of its own).
std::vector<SysLinkState::Piece> SysLinkState::Layout(int width, int* height) const {
  std::vector<Piece> pieces;
  HDC dc = GetDC(hwnd_);
  // Links are measured with this font too, since LinkFont changes nothing but the underline.
  HGDIOBJ old = SelectObject(dc, Font());
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  // At least 1, so that lines still advance if no metrics come back.
  const int lineHeight = std::max(1, static_cast<int>(metrics.tmHeight));
  int x = 0;
  int y = 0;
  for (const SysLinkSpan& span : spans_) {
    for (const std::wstring& word : Words(span.text)) {
      if (word == L"\n") {
        x = 0;
        y += lineHeight;
        continue;
      }
      SIZE size{};
      GetTextExtentPoint32W(dc, word.c_str(), static_cast<int>(word.size()), &size);
      // Trailing spaces don't count when deciding on a wrap. At x = 60 and width 100, a word 45
      // wide with its space and 40 without stays on the line, and its rectangle runs to 105.
      std::wstring trimmed = word;
      while (!trimmed.empty() && std::iswspace(trimmed.back())) trimmed.pop_back();
      SIZE trimmedSize{};
      GetTextExtentPoint32W(dc, trimmed.c_str(), static_cast<int>(trimmed.size()), &trimmedSize);
      // With x at 0 the word stays even if it is too wide; wrapping there would only leave an
      // empty line above it.
      if (x > 0 && x + trimmedSize.cx > width) {
        x = 0;
        y += lineHeight;
      }
      // The rectangle includes the trailing spaces, so the gaps between a link's words can be
      // clicked as well.
      pieces.push_back({word, span.link, RECT{x, y, x + static_cast<int>(size.cx), y + lineHeight}});
      x += size.cx;
    }
  }
  SelectObject(dc, old);
  ReleaseDC(hwnd_, dc);
  // y is the top of the last line, so one line height is added. Only a text without spans has no
  // height.
  if (height) *height = pieces.empty() && spans_.empty() ? 0 : y + lineHeight;
  return pieces;
}

void SysLinkState::Relayout() {
  RECT client{};
  GetClientRect(hwnd_, &client);
  pieces_ = Layout(client.right, nullptr);
  InvalidateRect(hwnd_, nullptr, TRUE);
}

int SysLinkState::LinkAt(POINT point) const {
  for (const Piece& piece : pieces_) {
    // PtInRect leaves out the right and bottom edges, so a point on the border of two pieces
    // belongs to just one.
    if (piece.link >= 0 && PtInRect(&piece.rect, point)) return piece.link;
  }
  return -1;
}

// The index must be valid, as it isn't checked here. Only the fields named in the item's mask are
// written, so callers set mask and stateMask first.
void SysLinkState::FillItem(int index, LITEM* item) const {
  const Item& entry = items_[static_cast<size_t>(index)];
  item->iLink = index;
  if (item->mask & LIF_ITEMID) CopyField(item->szID, entry.anchor.id);
  if (item->mask & LIF_URL) CopyField(item->szUrl, entry.anchor.url);
  if (item->mask & LIF_STATE) {
    UINT state = entry.state;
    // Focus isn't read from the stored state alone: the link that has it is reported as focused
    // while the control itself has the keyboard focus.
    if (index == focusedLink_ && focused_) state |= LIS_FOCUSED;
    item->state = state & item->stateMask;
  }
}

LRESULT SysLinkState::GetItem(LITEM* item) const {
  // Links are looked up by index only; a request that gives just an ID fails.
  if (!item || !(item->mask & LIF_ITEMINDEX)) return FALSE;
  if (item->iLink < 0 || item->iLink >= static_cast<int>(items_.size())) return FALSE;
  FillItem(item->iLink, item);
  return TRUE;
}

LRESULT SysLinkState::SetItem(const LITEM* item) {
  if (!item) return FALSE;
  int index = -1;
  if (item->mask & LIF_ITEMINDEX) {
    index = item->iLink;
  } else if (item->mask & LIF_ITEMID) {
    for (size_t i = 0; i < items_.size(); ++i) {
      // The search doesn't stop at a match, so among links with the same ID the last one is taken.
      if (items_[i].anchor.id == item->szID) index = static_cast<int>(i);
    }
  }
  if (index < 0 || index >= static_cast<int>(items_.size())) return FALSE;
  Item& entry = items_[static_cast<size_t>(index)];
  if (item->mask & LIF_STATE) {
    // Only bits in stateMask change. Setting LIS_VISITED with a mask of LIS_VISITED leaves
    // LIS_ENABLED as it was.
    entry.state = (entry.state & ~item->stateMask) | (item->state & item->stateMask);
    if (item->stateMask & LIS_FOCUSED) focusedLink_ = (item->state & LIS_FOCUSED) ? index : -1;
  }
  // The ID is replaced only when an index found the link; otherwise it was the search key.
  if ((item->mask & LIF_ITEMID) && (item->mask & LIF_ITEMINDEX)) entry.anchor.id = item->szID;
  if (item->mask & LIF_URL) entry.anchor.url = item->szUrl;
  InvalidateRect(hwnd_, nullptr, TRUE);
  return TRUE;
}

LRESULT SysLinkState::HitTest(LHITTESTINFO* info) const {
  if (!info) return FALSE;
  const int link = LinkAt(info->pt);
  if (link < 0) return FALSE;
  info->item.mask = LIF_ITEMINDEX | LIF_ITEMID | LIF_URL | LIF_STATE;
  // Asks FillItem for every state bit, whatever the caller had in the field.
  info->item.stateMask = ~0u;
  FillItem(link, &info->item);
  return TRUE;
}

LRESULT SysLinkState::IdealHeight(int width, SIZE* size) const {
  RECT client{};
  GetClientRect(hwnd_, &client);
  int height = 0;
  const int layoutWidth = width > 0 ? width : client.right;
  // Works on its own list and leaves pieces_ alone, so asking about another width doesn't disturb
  // what is shown.
  const std::vector<Piece> pieces = Layout(layoutWidth, &height);
  if (size) {
    int widest = 0;
    for (const Piece& piece : pieces) widest = std::max(widest, static_cast<int>(piece.rect.right));
    size->cx = widest;
    size->cy = height;
  }
  return height;
}

void SysLinkState::Report(UINT code, int index) {
  // Lets callers pass focusedLink_ unchecked: -1 and disabled links send nothing.
  if (index < 0 || index >= static_cast<int>(items_.size())) return;
  if (!(items_[static_cast<size_t>(index)].state & LIS_ENABLED)) return;
  NMLINK link{};
  link.item.mask = LIF_ITEMINDEX | LIF_ITEMID | LIF_URL | LIF_STATE;
  link.item.stateMask = ~0u;
  FillItem(index, &link.item);
  NotifyParent(hwnd_, &link.hdr, code);
}

// The next enabled link after `from` (before it when `backward`), or -1.
int SysLinkState::NextLink(int from, bool backward) const {
  const int count = static_cast<int>(items_.size());
  // `from` may lie just outside the list. With three links, -1 going forward starts at 0, and 3
  // going backward starts at 2.
  for (int i = backward ? from - 1 : from + 1; i >= 0 && i < count; i += backward ? -1 : 1) {
    if (items_[static_cast<size_t>(i)].state & LIS_ENABLED) return i;
  }
  return -1;
}

void SysLinkState::FocusLink(int index) {
  focusedLink_ = index;
  InvalidateRect(hwnd_, nullptr, TRUE);
}

// Tab stays in the control while there is another link to move to.
LRESULT SysLinkState::GetDlgCode(const MSG* message) const {
  if (message && message->message == WM_KEYDOWN && message->wParam == VK_TAB) {
    const bool backward = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    // When no link is left in that direction, Tab isn't claimed and the dialog can move on to the
    // next control.
    if (focused_ && NextLink(focusedLink_, backward) >= 0) return DLGC_WANTTAB;
  }
  // Enter is claimed only while a link has the focus, so otherwise it still reaches the dialog's
  // default button.
  if (message && message->message == WM_KEYDOWN && message->wParam == VK_RETURN && focusedLink_ >= 0 &&
      !(GetWindowLongW(hwnd_, GWL_STYLE) & LWS_IGNORERETURN)) {
    return DLGC_WANTALLKEYS;
  }
  return 0;
}

void SysLinkState::OnPaint() {
  PAINTSTRUCT paint{};
  HDC dc = BeginPaint(hwnd_, &paint);
  RECT client{};
  GetClientRect(hwnd_, &client);
  HBRUSH brush = ControlColorBrush(hwnd_, dc, WM_CTLCOLORSTATIC);
  if (!(GetWindowLongW(hwnd_, GWL_STYLE) & LWS_TRANSPARENT)) FillRect(dc, &client, brush);
  const bool enabled = IsWindowEnabled(hwnd_);
  // Read after ControlColorBrush, so a text colour set by the parent is picked up.
  const COLORREF textColor = enabled ? GetTextColor(dc) : GetSysColor(COLOR_GRAYTEXT);
  HFONT linkFont = LinkFont(dc);
  HGDIOBJ old = SelectObject(dc, Font());
  SetBkMode(dc, TRANSPARENT);
  for (const Piece& piece : pieces_) {
    const bool isLink = piece.link >= 0;
    const bool linkEnabled = isLink && (items_[static_cast<size_t>(piece.link)].state & LIS_ENABLED);
    SelectObject(dc, isLink ? linkFont : Font());
    // A disabled link keeps its underline but takes the colour of the plain text.
    SetTextColor(dc, linkEnabled && enabled ? GetSysColor(COLOR_HOTLIGHT) : textColor);
    TextOutW(dc, piece.rect.left, piece.rect.top, piece.text.c_str(), static_cast<int>(piece.text.size()));
    if (focused_ && isLink && piece.link == focusedLink_) DrawFocusRect(dc, &piece.rect);
  }
  // The link font may still be selected, and a font must be out of the device context before it is
  // deleted.
  SelectObject(dc, old);
  DeleteObject(linkFont);
  EndPaint(hwnd_, &paint);
}

LRESULT SysLinkState::Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case LM_GETITEM: return GetItem(reinterpret_cast<LITEM*>(lParam));
    case LM_SETITEM: return SetItem(reinterpret_cast<const LITEM*>(lParam));
    case LM_HITTEST: return HitTest(reinterpret_cast<LHITTESTINFO*>(lParam));
    case LM_GETIDEALHEIGHT: return IdealHeight(static_cast<int>(wParam), reinterpret_cast<SIZE*>(lParam));
    case WM_SETTEXT: {
      // The default procedure stores the raw markup as the window text, so reading the text back
      // gives the tags too.
      const LRESULT result = DefWindowProcW(hwnd, message, wParam, lParam);
      Parse(lParam ? reinterpret_cast<LPCWSTR>(lParam) : L"");
      return result;
    }
    case WM_SETFONT:
      font_ = reinterpret_cast<HFONT>(wParam);
      Relayout();
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(font_);
    case WM_SIZE: Relayout(); return 0;
    case WM_PAINT: OnPaint(); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_ENABLE: InvalidateRect(hwnd_, nullptr, TRUE); return 0;
    case WM_GETDLGCODE: return GetDlgCode(reinterpret_cast<const MSG*>(lParam));
    case WM_SETFOCUS:
      focused_ = true;
      // A link focused earlier is kept. Otherwise the first enabled link is chosen, or the last
      // one when Shift is down, as when tabbing backwards into the control.
      if (focusedLink_ < 0) {
        const bool backward = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
        focusedLink_ = NextLink(backward ? static_cast<int>(items_.size()) : -1, backward);
      }
      InvalidateRect(hwnd_, nullptr, TRUE);
      return 0;
    case WM_KILLFOCUS: focused_ = false; InvalidateRect(hwnd_, nullptr, TRUE); return 0;
    case WM_KEYDOWN:
      if (wParam == VK_TAB) {
        const int next = NextLink(focusedLink_, (GetKeyState(VK_SHIFT) & 0x8000) != 0);
        // At the last link in that direction the focus stays where it is.
        if (next >= 0) FocusLink(next);
      } else if ((wParam == VK_RETURN && !(GetWindowLongW(hwnd_, GWL_STYLE) & LWS_IGNORERETURN)) || wParam == VK_SPACE) {
        Report(NM_RETURN, focusedLink_);
      }
      return 0;
    case WM_LBUTTONDOWN: {
      pressedLink_ = LinkAt(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      if (pressedLink_ >= 0 && (items_[static_cast<size_t>(pressedLink_)].state & LIS_ENABLED)) {
        // Set before SetFocus, because WM_SETFOCUS would otherwise find no focused link and choose
        // one itself.
        FocusLink(pressedLink_);
        SetFocus(hwnd_);
      }
      return 0;
    }
    case WM_LBUTTONUP: {
      const int link = LinkAt(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      // A click counts only if press and release hit the same link, so dragging off it cancels.
      // Report then rejects disabled links.
      if (link >= 0 && link == pressedLink_) Report(NM_CLICK, link);
      pressedLink_ = -1;
      return 0;
    }
    case WM_SETCURSOR: {
      POINT point{};
      // WM_SETCURSOR carries no position, so the current one is fetched and converted to client
      // coordinates for LinkAt.
      GetCursorPos(&point);
      ScreenToClient(hwnd_, &point);
      if (LOWORD(lParam) == HTCLIENT && LinkAt(point) >= 0) {
        SetCursor(LoadCursorW(nullptr, IDC_HAND));
        // TRUE stops further handling, which could replace the hand with the class cursor.
        return TRUE;
      }
      return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

}  // namespace qc
