/*
 * Answers rich edit messages on top of a plain edit engine. Handle turns rich edit messages into
 * calls on edit_ and passes the others straight through, so text, selection and limit live in the
 * engine, while this class keeps the character format, background colour, event mask and the font
 * it created. Formatting covers the whole text: SetCharFormat merges each request into
 * charFormat_, and ApplyFont then builds one font from the merged result.
 */
#include "richedit/RichEditState.h"

#include <algorithm>
#include <string>

#include "qc/ControlClass.h"

namespace qc {

namespace {

const ControlClass richEdit20{RICHEDIT_CLASSW, StatefulProc<RichEditState>, CS_DBLCLKS, IDC_IBEAM};
const ControlClass richEdit50{MSFTEDIT_CLASS, StatefulProc<RichEditState>, CS_DBLCLKS, IDC_IBEAM};

// Used when a limit message passes zero, or a negative value in EM_EXLIMITTEXT.
constexpr int kDefaultExLimit = 64000;
constexpr int kTwipsPerPoint = 20;
constexpr DWORD kStreamChunk = 4096;

}  // namespace

RichEditState::RichEditState(HWND hwnd, const CREATESTRUCTW* create)
    : hwnd_(hwnd), edit_(hwnd, create), background_(GetSysColor(COLOR_WINDOW)) {
  charFormat_.cbSize = sizeof(charFormat_);
  // Only the colour counts as set at first, so ApplyFont leaves the window font's weight, size and
  // face alone until a caller names them in a mask.
  charFormat_.dwMask = CFM_COLOR;
  charFormat_.dwEffects = CFE_AUTOCOLOR;
  edit_.SetBackgroundColor(background_);
  // Matches the initial ENM_NONE mask: no change notifications until EM_SETEVENTMASK asks for
  // them.
  edit_.SetChangeNotifications(false, false);
}

RichEditState::~RichEditState() {
  // Only a font made by ApplyFont is deleted. One passed in with WM_SETFONT goes to the engine and
  // stays the sender's.
  if (ownFont_) DeleteObject(ownFont_);
}

LRESULT RichEditState::ExSetSel(const CHARRANGE* range) {
  if (!range) return edit_.SelectionEnd();
  const int length = static_cast<int>(edit_.Text().size());
  if (range->cpMin == 0 && range->cpMax == -1) {
    edit_.Select(0, length);
  } else if (range->cpMin < 0) {
    // A negative start drops the selection and leaves the caret at its end: with 3 to 7 selected,
    // both ends become 7.
    edit_.Select(edit_.SelectionEnd(), edit_.SelectionEnd());
  } else {
    // A negative end stands for the end of the text, so {5, -1} on 12 characters asks for 5 to 12.
    edit_.Select(range->cpMin, range->cpMax < 0 ? length : range->cpMax);
  }
  return edit_.SelectionEnd();
}

LRESULT RichEditState::SetBackground(bool useSystem, COLORREF color) {
  const COLORREF previous = background_;
  background_ = useSystem ? GetSysColor(COLOR_WINDOW) : color;
  edit_.SetBackgroundColor(background_);
  return previous;
}

LRESULT RichEditState::SetCharFormat(const CHARFORMATW* format) {
  if (!format) return FALSE;
  const DWORD mask = format->dwMask;
  const DWORD effects = CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE | CFE_STRIKEOUT;
  // The mask only grows, so a property set once stays in force through later calls that don't
  // mention it.
  charFormat_.dwMask |= mask;
  // The four effect bits equal their CFM_ mask bits, so the mask picks which ones to replace. With
  // bold and italic on, a mask of CFM_BOLD and no effects clears bold and keeps italic.
  charFormat_.dwEffects = (charFormat_.dwEffects & ~(mask & effects)) | (format->dwEffects & mask & effects);
  if (mask & CFM_COLOR) {
    charFormat_.dwEffects = (charFormat_.dwEffects & ~CFE_AUTOCOLOR) | (format->dwEffects & CFE_AUTOCOLOR);
    charFormat_.crTextColor = format->crTextColor;
    // Automatic colour is passed as no colour at all, because crTextColor has no meaning then.
    edit_.SetTextColor(charFormat_.dwEffects & CFE_AUTOCOLOR ? std::nullopt : std::optional<COLORREF>(format->crTextColor));
  }
  if (mask & CFM_SIZE) charFormat_.yHeight = format->yHeight;
  if (mask & CFM_FACE) std::copy(std::begin(format->szFaceName), std::end(format->szFaceName), charFormat_.szFaceName);
  if (mask & CFM_CHARSET) charFormat_.bCharSet = format->bCharSet;
  // A change of colour alone skips this, since a LOGFONT carries no colour.
  if (mask & (CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_SIZE | CFM_FACE)) ApplyFont();
  return TRUE;
}

// One font for the whole text, from the character format over the window's font.
void RichEditState::ApplyFont() {
  LOGFONTW logFont{};
  // This may be ownFont_ from an earlier call, so its description is copied out before that font
  // is replaced and deleted below.
  HFONT base = reinterpret_cast<HFONT>(edit_.Handle(hwnd_, WM_GETFONT, 0, 0));
  GetObjectW(base ? base : GetStockObject(DEFAULT_GUI_FONT), sizeof(logFont), &logFont);
  const DWORD mask = charFormat_.dwMask;
  if (mask & CFM_BOLD) logFont.lfWeight = (charFormat_.dwEffects & CFE_BOLD) ? FW_BOLD : FW_NORMAL;
  if (mask & CFM_ITALIC) logFont.lfItalic = (charFormat_.dwEffects & CFE_ITALIC) ? TRUE : FALSE;
  if (mask & CFM_UNDERLINE) logFont.lfUnderline = (charFormat_.dwEffects & CFE_UNDERLINE) ? TRUE : FALSE;
  if (mask & CFM_STRIKEOUT) logFont.lfStrikeOut = (charFormat_.dwEffects & CFE_STRIKEOUT) ? TRUE : FALSE;
  if ((mask & CFM_SIZE) && charFormat_.yHeight > 0) {
    HDC dc = GetDC(hwnd_);
    // Converts twips to pixels, adding half the divisor to round. 220 twips (11 points) at 96 dpi
    // gives (21120 + 720) / 1440 = 15. The minus sign asks for character height rather than cell
    // height.
    logFont.lfHeight = -((charFormat_.yHeight * GetDeviceCaps(dc, LOGPIXELSY) + 36 * kTwipsPerPoint) / (72 * kTwipsPerPoint));
    ReleaseDC(hwnd_, dc);
  }
  if ((mask & CFM_FACE) && charFormat_.szFaceName[0]) {
    std::copy_n(charFormat_.szFaceName, LF_FACESIZE, logFont.lfFaceName);
    // The caller's face name may fill the whole array without a terminator.
    logFont.lfFaceName[LF_FACESIZE - 1] = L'\0';
  }
  HFONT font = CreateFontIndirectW(&logFont);
  // The engine gets the new font before the old one is deleted, so it isn't left holding a dead
  // handle.
  edit_.Handle(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  if (ownFont_) DeleteObject(ownFont_);
  ownFont_ = font;
}

LRESULT RichEditState::GetCharFormat(CHARFORMATW* format) const {
  if (!format) return 0;
  const UINT size = format->cbSize;
  *format = charFormat_;
  // The struct copy overwrites cbSize, so the caller's own value is put back.
  format->cbSize = size;
  return static_cast<LRESULT>(charFormat_.dwMask);
}

LRESULT RichEditState::SetParaFormat(const PARAFORMAT* format) {
  if (!format) return FALSE;
  if (format->dwMask & PFM_ALIGNMENT) {
    // Alignment is kept in the window style. Left is the absence of both bits, so any value other
    // than centre or right ends up as left.
    DWORD style = static_cast<DWORD>(GetWindowLongW(hwnd_, GWL_STYLE)) & ~(ES_CENTER | ES_RIGHT);
    if (format->wAlignment == PFA_CENTER) style |= ES_CENTER;
    if (format->wAlignment == PFA_RIGHT) style |= ES_RIGHT;
    SetWindowLongW(hwnd_, GWL_STYLE, static_cast<LONG>(style));
    InvalidateRect(hwnd_, nullptr, TRUE);
  }
  return TRUE;
}

LRESULT RichEditState::SetEventMask(DWORD mask) {
  const DWORD previous = eventMask_;
  eventMask_ = mask;
  // Only these two bits reach the engine; the rest of the mask is just stored for EM_GETEVENTMASK.
  edit_.SetChangeNotifications((mask & ENM_CHANGE) != 0, (mask & ENM_UPDATE) != 0);
  return previous;
}

// Reads plain text (ANSI code page, or UTF-16 with SF_UNICODE) from the
// caller's callback until it gives no more bytes or reports an error.
LRESULT RichEditState::StreamIn(WPARAM format, EDITSTREAM* stream) {
  // Formats without SF_TEXT, such as RTF, return 0 before the callback is called.
  if (!stream || !stream->pfnCallback || !(format & SF_TEXT)) return 0;
  std::string bytes;
  BYTE chunk[kStreamChunk];
  stream->dwError = 0;
  for (;;) {
    LONG read = 0;
    stream->dwError = stream->pfnCallback(stream->dwCookie, chunk, static_cast<LONG>(kStreamChunk), &read);
    // An error ends the reading, but bytes from earlier chunks are still inserted, and dwError
    // stays set for the caller.
    if (stream->dwError != 0 || read <= 0) break;
    bytes.append(reinterpret_cast<const char*>(chunk), static_cast<size_t>(std::min<LONG>(read, kStreamChunk)));
  }
  std::wstring text;
  if (format & SF_UNICODE) {
    // Pairs are joined low byte first, so 41 00 becomes 'A'. Decoding waits for all chunks so that
    // a pair split between two of them stays whole; an odd last byte is dropped.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
      text += static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8));
    }
  } else if (!bytes.empty()) {
    // The first call measures and the second converts. Converting the whole buffer at once keeps
    // multi-byte characters that straddle a chunk border intact.
    const int count = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    text.resize(static_cast<size_t>(std::max(count, 0)));
    MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(), count);
  }
  if (format & SFF_SELECTION) {
    edit_.Handle(hwnd_, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
  } else {
    edit_.SetText(text);
  }
  return static_cast<LRESULT>(text.size());
}

LRESULT RichEditState::GetTextRange(TEXTRANGEW* range) const {
  if (!range || !range->lpstrText) return 0;
  const std::wstring& text = edit_.Text();
  const LONG length = static_cast<LONG>(text.size());
  const LONG start = std::clamp<LONG>(range->chrg.cpMin, 0, length);
  // The end is never below the start, so a reversed range gives an empty string. {4, -1} on 10
  // characters copies 6, and the buffer needs room for 7 with the terminator.
  const LONG end = range->chrg.cpMax < 0 ? length : std::clamp<LONG>(range->chrg.cpMax, start, length);
  std::copy(text.begin() + start, text.begin() + end, range->lpstrText);
  range->lpstrText[end - start] = L'\0';
  return end - start;
}

LRESULT RichEditState::Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case EM_EXLIMITTEXT:
      edit_.SetLimit(lParam > 0 ? static_cast<int>(std::min<LPARAM>(lParam, 0x7FFFFFFE)) : kDefaultExLimit);
      return 0;
    case EM_EXGETSEL:
      if (auto* range = reinterpret_cast<CHARRANGE*>(lParam)) *range = CHARRANGE{edit_.SelectionStart(), edit_.SelectionEnd()};
      return 0;
    case EM_EXSETSEL: return ExSetSel(reinterpret_cast<const CHARRANGE*>(lParam));
    case EM_EXLINEFROMCHAR: return edit_.Handle(hwnd, EM_LINEFROMCHAR, static_cast<WPARAM>(lParam), 0);
    case EM_SETBKGNDCOLOR: return SetBackground(wParam != 0, static_cast<COLORREF>(lParam));
    case EM_SETCHARFORMAT: return SetCharFormat(reinterpret_cast<const CHARFORMATW*>(lParam));
    case EM_GETCHARFORMAT: return GetCharFormat(reinterpret_cast<CHARFORMATW*>(lParam));
    case EM_SETPARAFORMAT: return SetParaFormat(reinterpret_cast<const PARAFORMAT*>(lParam));
    case EM_SETEVENTMASK: return SetEventMask(static_cast<DWORD>(lParam));
    case EM_GETEVENTMASK: return eventMask_;
    case EM_STREAMIN: return StreamIn(wParam, reinterpret_cast<EDITSTREAM*>(lParam));
    case EM_GETTEXTRANGE: return GetTextRange(reinterpret_cast<TEXTRANGEW*>(lParam));
    case EM_GETSELTEXT: {
      auto* buffer = reinterpret_cast<LPWSTR>(lParam);
      if (!buffer) return 0;
      TEXTRANGEW range{{edit_.SelectionStart(), edit_.SelectionEnd()}, buffer};
      return GetTextRange(&range);
    }
    case EM_SETLIMITTEXT:
      // Zero is replaced here, so the engine's own reading of a zero limit doesn't apply.
      return edit_.Handle(hwnd, message, wParam == 0 ? kDefaultExLimit : wParam, lParam);
    default: return edit_.Handle(hwnd, message, wParam, lParam);
  }
}

}  // namespace qc
