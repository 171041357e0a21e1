// Text output, DrawText formatting and text measurement.
#include <algorithm>
#include <cwchar>
#include <string>

#include "Painter.h"
#include "TextLayout.h"
#include "win/textextent.h"

using namespace qw::gdi;

namespace {

// A negative count means the text ends at its null character. Null text gives an empty view
// whatever the count.
std::wstring_view TextOf(LPCWSTR text, int count) {
  if (!text) return {};
  return std::wstring_view(text, count < 0 ? std::wcslen(text) : static_cast<size_t>(count));
}

// "&x" underlines x and "&&" is "&"; the returned text has the markers removed.
std::wstring StripPrefixes(std::wstring_view text, std::vector<size_t>* underlined) {
  std::wstring out;
  for (size_t i = 0; i < text.size(); ++i) {
    // An ampersand that ends the text has nothing to mark and stays as a character.
    if (text[i] == L'&' && i + 1 < text.size()) {
      ++i;
      // The index is the position in the stripped text: "E&xit" gives "Exit" with 1 recorded,
      // while "A&&B" gives "A&B" with none.
      if (text[i] != L'&') underlined->push_back(out.size());
    }
    out += text[i];
  }
  return out;
}

void FillOpaque(DeviceContext& dc, const RECT& surfaceRect) {
  // A background replaces what is under it, so the DC's own raster operation is set aside for the
  // fill and put back afterwards.
  const int saved = dc.State().rop2;
  dc.State().rop2 = R2_COPYPEN;
  Painter(dc).FillSolid(Region::FromRect(surfaceRect), ToPixel(dc.State().bkColor));
  dc.State().rop2 = saved;
}

// Without a target surface this draws nothing. The layout already holds the text lock, so the
// surface lock is taken inside it; keep that order, as taking them the other way round elsewhere
// could deadlock.
void DrawLayout(DeviceContext& dc, TextLayout& layout, int x, int y, const Region& clip) {
  Surface* surface = dc.Target();
  if (!surface) return;
  SurfaceAccess access(surface);
  layout.Draw(*surface, clip, x, y, dc.State().textColor);
}

// Text is cut at its rectangle's sides, but never within the font's height:
// a row or box lower than the font keeps the glyphs' lowest rows (an
// underscore sits on the last one).
RECT TextClip(RECT rect, int top, const TextLayout& layout) {
  // For example, a rectangle from 10 to 20 with text at 10 and a full height of 16 is extended to
  // 26. Left and right stay as given.
  rect.top = std::min(rect.top, static_cast<LONG>(top));
  rect.bottom = std::max(rect.bottom, static_cast<LONG>(top + layout.FullHeight()));
  return rect;
}

BOOL OutputText(DeviceContext& dc, int x, int y, UINT options, const RECT* rect, std::wstring_view text) {
  if (options & ETO_OPAQUE && rect) FillOpaque(dc, dc.ToSurface(*rect));
  // No text moves nothing and draws nothing: the opaque rectangle (a solid fill) is all.
  if (text.empty()) return TRUE;
  TextLayout layout(*dc.State().font.object, text);
  const SIZE extent = layout.Extent();
  const UINT align = dc.State().textAlign;
  // In this mode the text starts at the DC's current position and the x and y arguments are
  // ignored.
  if (align & TA_UPDATECP) {
    x = dc.State().position.x;
    y = dc.State().position.y;
  }
  int left = x;
  // TA_CENTER (6) contains the bit of TA_RIGHT (2), so the whole value is compared, and before
  // TA_RIGHT. With x at 100 and text 30 wide, left becomes 85 centred and 70 right-aligned.
  if ((align & TA_CENTER) == TA_CENTER) {
    left = x - extent.cx / 2;
  } else if (align & TA_RIGHT) {
    left = x - extent.cx;
  }
  int top = y;
  // The same holds here: TA_BASELINE (24) contains the bit of TA_BOTTOM (8) and must be tested
  // first.
  if ((align & TA_BASELINE) == TA_BASELINE) {
    top = y - layout.Baseline();
  } else if (align & TA_BOTTOM) {
    top = y - extent.cy;
  }
  // Left-aligned text moves the position to its right end and right-aligned text to its left end,
  // so the next output continues from there. The vertical position stays.
  if (align & TA_UPDATECP) dc.State().position.x = (align & TA_RIGHT) ? left : left + extent.cx;
  const RECT box{left, top, left + extent.cx, top + extent.cy};
  // With ETO_OPAQUE the caller's rectangle serves as the background, so the text's own box is not
  // filled as well.
  if (dc.State().bkMode == OPAQUE && !(options & ETO_OPAQUE)) FillOpaque(dc, dc.ToSurface(box));
  Region clip = dc.EffectiveClip();
  if (options & ETO_CLIPPED && rect) {
    clip = Region::Combine(clip, Region::FromRect(dc.ToSurface(TextClip(*rect, top, layout))), RGN_AND);
  }
  const POINT at = dc.ToSurface(left, top);
  DrawLayout(dc, layout, at.x, at.y, clip);
  return TRUE;
}

PangoEllipsizeMode EllipsisOf(UINT format) {
  // When several ellipsis flags are given, the path form wins and the cut falls in the middle of
  // the text.
  if (format & DT_PATH_ELLIPSIS) return PANGO_ELLIPSIZE_MIDDLE;
  if (format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS)) return PANGO_ELLIPSIZE_END;
  return PANGO_ELLIPSIZE_NONE;
}

std::wstring SingleLine(std::wstring text) {
  for (wchar_t& c : text) {
    // Each line break becomes one space, never removed, so the length and the underline indexes
    // taken before this call still fit.
    if (c == L'\r' || c == L'\n') c = L' ';
  }
  return text;
}

// Lays the text out once, then either reports its size (DT_CALCRECT) or draws it. Pango aligns a
// layout that was given a width; otherwise the position is worked out here. The result is the
// distance from the rectangle's top to the bottom of the text.
int FormatText(DeviceContext& dc, std::wstring_view raw, RECT* rect, UINT format) {
  std::vector<size_t> underlined;
  std::wstring text = format & DT_NOPREFIX ? std::wstring(raw) : StripPrefixes(raw, &underlined);
  // The markers are still stripped; just the underlines are dropped.
  if (format & DT_HIDEPREFIX) underlined.clear();
  const bool single = format & DT_SINGLELINE;
  if (single) text = SingleLine(std::move(text));
  TextLayout layout(*dc.State().font.object, text, underlined);
  const int width = rect->right - rect->left;
  const int height = rect->bottom - rect->top;
  const bool wrap = (format & DT_WORDBREAK) && !single;
  const PangoEllipsizeMode ellipsis = EllipsisOf(format);
  // Measuring has to report the uncut width, so an ellipsis alone sets no width under DT_CALCRECT.
  // Wrapping needs the width in both cases.
  const bool bounded = wrap || (ellipsis != PANGO_ELLIPSIZE_NONE && !(format & DT_CALCRECT));
  if (bounded) {
    const int maxHeight = ellipsis != PANGO_ELLIPSIZE_NONE && wrap && height > 0 ? height : -1;
    // At least 1, because SetWidth takes a negative width as no limit and an inverted rectangle
    // would then switch wrapping off.
    layout.SetWidth(std::max(width, 1), format & DT_EDITCONTROL ? PANGO_WRAP_WORD_CHAR : PANGO_WRAP_WORD,
                    ellipsis, maxHeight);
    layout.SetAlignment(format & DT_CENTER ? PANGO_ALIGN_CENTER
                        : format & DT_RIGHT ? PANGO_ALIGN_RIGHT
                                            : PANGO_ALIGN_LEFT);
  }
  const FontMetrics metrics = TextLayout::Metrics(*dc.State().font.object);
  SIZE extent = layout.Extent();
  // Empty text still takes up one line of the font, with no width.
  if (text.empty()) extent = SIZE{0, metrics.height};
  // Measuring moves the right and bottom sides and returns before anything is drawn.
  if (format & DT_CALCRECT) {
    rect->right = rect->left + extent.cx;
    rect->bottom = rect->top + extent.cy;
    return extent.cy;
  }
  int x = rect->left;
  // A bounded layout is already aligned inside its width, and shifting it here would align it
  // twice. Unbounded text 40 wide in a rectangle from 0 to 100 starts at 30 centred and at 60
  // right-aligned.
  if (!bounded) {
    if (format & DT_CENTER) x = rect->left + (width - extent.cx) / 2;
    if (format & DT_RIGHT) x = rect->right - extent.cx;
  }
  int y = rect->top;
  // Vertical alignment applies to DT_SINGLELINE alone: text 14 high in a rectangle 20 high starts
  // 3 down. DT_BOTTOM overrides DT_VCENTER when both are set.
  if (single && (format & DT_VCENTER)) y = rect->top + (height - extent.cy) / 2;
  if (single && (format & DT_BOTTOM)) y = rect->bottom - extent.cy;
  if (dc.State().bkMode == OPAQUE) {
    const int left = bounded ? rect->left : x;
    FillOpaque(dc, dc.ToSurface(RECT{left, y, left + (bounded ? width : extent.cx), y + extent.cy}));
  }
  Region clip = dc.EffectiveClip();
  if (!(format & DT_NOCLIP)) {
    // One line may reach below a rectangle that is too low for the font; several lines are cut at
    // the rectangle itself.
    const RECT box = layout.LineCount() == 1 ? TextClip(*rect, y, layout) : *rect;
    clip = Region::Combine(clip, Region::FromRect(dc.ToSurface(box)), RGN_AND);
  }
  const POINT at = dc.ToSurface(x, y);
  DrawLayout(dc, layout, at.x, at.y, clip);
  return y - rect->top + extent.cy;
}

// Resolves the handle, keeps the result for the length of the call and passes the DC to `fn`. A
// bad handle sets the last error and returns the failure value that suits the calling function.
template <class T, class Fn>
T WithDc(HDC hdc, T failure, Fn fn) {
  const auto dc = LookupDc(hdc);
  if (!dc) {
    SetLastError(ERROR_INVALID_HANDLE);
    return failure;
  }
  return fn(*dc);
}

}  // namespace

WIN_EXTERN_C_BEGIN

BOOL WINAPI TextOutW(HDC hdc, int x, int y, LPCWSTR lpString, int c) {
  // A negative count becomes 0 here, since TextOf would otherwise read up to a null character.
  return WithDc(hdc, FALSE,
                [&](DeviceContext& dc) { return OutputText(dc, x, y, 0, nullptr, TextOf(lpString, std::max(c, 0))); });
}

BOOL WINAPI ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* lprect, LPCWSTR lpString, UINT c,
                        const INT*) {
  return WithDc(hdc, FALSE, [&](DeviceContext& dc) {
    return OutputText(dc, x, y, options, lprect, TextOf(lpString, static_cast<int>(c)));
  });
}

int WINAPI DrawTextW(HDC hdc, LPCWSTR lpchText, int cchText, LPRECT lprc, UINT format) {
  if (!lprc) return 0;
  return WithDc(hdc, 0, [&](DeviceContext& dc) { return FormatText(dc, TextOf(lpchText, cchText), lprc, format); });
}

int WINAPI DrawTextExW(HDC hdc, LPWSTR lpchText, int cchText, LPRECT lprc, UINT format, LPDRAWTEXTPARAMS lpdtp) {
  if (!lprc) return 0;
  RECT inner = *lprc;
  if (lpdtp) {
    inner.left += lpdtp->iLeftMargin;
    inner.right -= lpdtp->iRightMargin;
  }
  const int height = DrawTextW(hdc, lpchText, cchText, &inner, format);
  if (format & DT_CALCRECT) {
    *lprc = inner;
    // The margins were taken off before measuring and are added back. With left at 10, both
    // margins 4 and text 50 wide, the inner rectangle is 14 to 64 and the caller gets 10 to 68.
    if (lpdtp) {
      lprc->left -= lpdtp->iLeftMargin;
      lprc->right += lpdtp->iRightMargin;
    }
  }
  if (lpdtp) lpdtp->uiLengthDrawn = static_cast<UINT>(TextOf(lpchText, cchText).size());
  return height;
}

BOOL WINAPI GetTextExtentPoint32W(HDC hdc, LPCWSTR lpString, int c, LPSIZE psizl) {
  if (!psizl) return FALSE;
  return WithDc(hdc, FALSE, [&](DeviceContext& dc) {
    const Font& font = *dc.State().font.object;
    TextLayout layout(font, TextOf(lpString, std::max(c, 0)));
    *psizl = SIZE{layout.Extent().cx, TextLayout::Metrics(font).height};
    return TRUE;
  });
}

BOOL WINAPI GetTextExtentPointW(HDC hdc, LPCWSTR lpString, int c, LPSIZE lpSize) {
  return GetTextExtentPoint32W(hdc, lpString, c, lpSize);
}

BOOL WINAPI GetTextExtentExPointW(HDC hdc, LPCWSTR lpszString, int cchString, int nMaxExtent, LPINT lpnFit,
                                  LPINT lpnDx, LPSIZE lpSize) {
  return WithDc(hdc, FALSE, [&](DeviceContext& dc) {
    const Font& font = *dc.State().font.object;
    TextLayout layout(font, TextOf(lpszString, std::max(cchString, 0)));
    const std::vector<int> ends = layout.CharacterEnds();
    int fit = 0;
    for (size_t i = 0; i < ends.size(); ++i) {
      // The limit counts only when the caller asks for the fit. With ends at 7, 14 and 21 and a
      // limit of 15, two characters fit and two entries of lpnDx are written; without lpnFit all
      // the entries are.
      if (lpnFit && ends[i] > nMaxExtent) break;
      if (lpnDx) lpnDx[i] = ends[i];
      ++fit;
    }
    if (lpnFit) *lpnFit = fit;
    // The size is that of the whole string, even when fewer characters fit.
    if (lpSize) *lpSize = SIZE{layout.Extent().cx, TextLayout::Metrics(font).height};
    return TRUE;
  });
}

BOOL WINAPI GetTextMetricsW(HDC hdc, LPTEXTMETRICW lptm) {
  if (!lptm) return FALSE;
  return WithDc(hdc, FALSE, [&](DeviceContext& dc) {
    const Font& font = *dc.State().font.object;
    const FontMetrics metrics = TextLayout::Metrics(font);
    const LOGFONTW& log = font.Log();
    *lptm = TEXTMETRICW{};
    lptm->tmHeight = metrics.height;
    lptm->tmAscent = metrics.ascent;
    lptm->tmDescent = metrics.descent;
    // Internal leading is the part of the height beyond the em size, held at 0 when the em is
    // larger.
    lptm->tmInternalLeading = std::max(0, metrics.height - metrics.emHeight);
    lptm->tmAveCharWidth = metrics.averageWidth;
    lptm->tmMaxCharWidth = metrics.maxWidth;
    // A weight of 0 in a LOGFONT means no preference and is reported as normal.
    lptm->tmWeight = log.lfWeight ? log.lfWeight : FW_NORMAL;
    lptm->tmDigitizedAspectX = 96;
    lptm->tmDigitizedAspectY = 96;
    lptm->tmFirstChar = L' ';
    lptm->tmLastChar = 0xFFFC;
    lptm->tmDefaultChar = L'?';
    lptm->tmBreakChar = L' ';
    lptm->tmItalic = log.lfItalic;
    lptm->tmUnderlined = log.lfUnderline;
    lptm->tmStruckOut = log.lfStrikeOut;
    lptm->tmPitchAndFamily = VARIABLE_PITCH | 0x04;
    lptm->tmCharSet = log.lfCharSet;
    return TRUE;
  });
}

int WINAPI GetTextFaceW(HDC hdc, int c, LPWSTR lpName) {
  return WithDc(hdc, 0, [&](DeviceContext& dc) {
    const std::wstring face = dc.State().font.object->FaceName();
    // Without a buffer the result counts the terminator, but the copied length below does not: a
    // six-letter name gives 7 here, and with c at 4 it stores three letters and returns 3.
    if (!lpName) return static_cast<int>(face.size()) + 1;
    if (c <= 0) return 0;
    const size_t count = std::min(face.size(), static_cast<size_t>(c - 1));
    std::wmemcpy(lpName, face.data(), count);
    lpName[count] = L'\0';
    return static_cast<int>(count);
  });
}

BOOL WINAPI GetCharWidth32W(HDC hdc, UINT iFirst, UINT iLast, LPINT lpBuffer) {
  if (!lpBuffer || iLast < iFirst) return FALSE;
  return WithDc(hdc, FALSE, [&](DeviceContext& dc) {
    for (UINT code = iFirst; code <= iLast; ++code) {
      const wchar_t character = static_cast<wchar_t>(code);
      TextLayout layout(*dc.State().font.object, std::wstring_view(&character, 1));
      // Characters are measured one by one in layouts of their own, so the widths include no
      // kerning. The buffer needs iLast - iFirst + 1 entries.
      lpBuffer[code - iFirst] = layout.Extent().cx;
    }
    return TRUE;
  });
}

WIN_EXTERN_C_END
