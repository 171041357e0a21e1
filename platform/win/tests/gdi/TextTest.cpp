/*
 * Checks text measuring and drawing by comparing extents and counting white pixels, so that no
 * test depends on exact glyph shapes. TextCanvas supplies a drawing surface with a known font
 * selected, and its Calc measures a string without drawing it. Tests that draw start from a white
 * canvas and treat a non-white pixel as ink or background colour: a count below the full area
 * means something was drawn, and a count equal to it means nothing was. The underscore test builds
 * its own fonts on a plain GdiCanvas, as it varies face and height.
 */
#include <cwchar>
#include <string>

#include "GdiCanvas.h"
#include "win/textextent.h"

namespace {

class TextCanvas : public GdiCanvas {
 public:
  TextCanvas() : GdiCanvas(300, 200) {
    LOGFONTW log{};
    // A negative height asks for the character height, without internal leading. The line can
    // therefore be taller than 12 pixels, and tests read the real height from the text metrics.
    log.lfHeight = -12;
    wcscpy(log.lfFaceName, L"Tahoma");
    font_ = CreateFontIndirectW(&log);
    old_ = SelectObject(dc(), font_);
  }
  ~TextCanvas() {
    // The font must leave the DC before it is deleted. This destructor runs before the base
    // class's, so dc() can still be used here.
    SelectObject(dc(), old_);
    DeleteObject(font_);
  }
  // Returns the rectangle the text would need, starting at (10, 10). The width is the limit for
  // wrapping: with the default of 100, wrapped text may reach x = 110. For single-line text,
  // DT_CALCRECT replaces the right edge by the text's own end.
  RECT Calc(const wchar_t* text, UINT format, int width = 100) const {
    RECT rect{10, 10, 10 + width, 10};
    DrawTextW(dc(), text, -1, &rect, format | DT_CALCRECT);
    return rect;
  }

 private:
  HFONT font_;
  HGDIOBJ old_;
};

}  // namespace

TEST(GdiText, WordBreakMakesLongerTextTaller) {
  TextCanvas canvas;
  const RECT shortText = canvas.Calc(L"Short text", DT_WORDBREAK);
  const RECT longText = canvas.Calc(L"A much longer text that cannot fit on one line of this width", DT_WORDBREAK);
  EXPECT_GT(longText.bottom - longText.top, shortText.bottom - shortText.top);
  EXPECT_LE(longText.right, 110);
  EXPECT_EQ(longText.top, 10);
}

TEST(GdiText, EndEllipsisKeepsTheTextInsideItsRectangle) {
  TextCanvas canvas;
  const RECT rect{10, 10, 60, 30};
  RECT drawn = rect;
  // DT_NOCLIP switches clipping off, so shortening the text is what has to keep it left of x = 60.
  DrawTextW(canvas.dc(), L"A rather long caption that overflows", -1, &drawn,
            DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOCLIP);
  EXPECT_GT(canvas.Count(RECT{10, 10, 60, 30}, kWhite), 0);
  EXPECT_LT(canvas.Count(RECT{10, 10, 60, 30}, kWhite), 50 * 20) << "something was drawn";
  EXPECT_EQ(canvas.Count(RECT{60, 0, 300, 40}, kWhite), 240 * 40) << "nothing beyond the right edge";
}

TEST(GdiText, ChineseTextHasWidthAndHeight) {
  TextCanvas canvas;
  SIZE empty{}, chinese{};
  GetTextExtentPoint32W(canvas.dc(), L"", 0, &empty);
  GetTextExtentPoint32W(canvas.dc(), L"车辆监控", 4, &chinese);
  EXPECT_EQ(empty.cx, 0);
  EXPECT_GT(chinese.cx, 4 * 8);
  EXPECT_GT(chinese.cy, 10);
}

TEST(GdiText, OlderExtentCallMeasuresAsTheNewer) {
  TextCanvas canvas;
  for (const wchar_t* text : {L"", L"W", L"Retry", L"车辆监控 12"}) {
    const int length = static_cast<int>(wcslen(text));
    SIZE older{}, newer{};
    EXPECT_TRUE(GetTextExtentPointW(canvas.dc(), text, length, &older));
    GetTextExtentPoint32W(canvas.dc(), text, length, &newer);
    EXPECT_EQ(older.cx, newer.cx) << "text " << length;
    EXPECT_EQ(older.cy, newer.cy) << "text " << length;
  }
  EXPECT_FALSE(GetTextExtentPointW(canvas.dc(), L"W", 1, nullptr));
}

TEST(GdiText, PrefixesUnderlineOrShowAsTyped) {
  TextCanvas canvas;
  SIZE file{};
  // The extent call gives '&' no special meaning, so the bare word serves as the reference width:
  // the prefix in "&File" must add nothing to it, and "&&" must measure as one ampersand.
  GetTextExtentPoint32W(canvas.dc(), L"File", 4, &file);
  const RECT withPrefix = canvas.Calc(L"&File", DT_SINGLELINE);
  const RECT noPrefix = canvas.Calc(L"&File", DT_SINGLELINE | DT_NOPREFIX);
  const RECT ampersand = canvas.Calc(L"A&&B", DT_SINGLELINE);
  const RECT plain = canvas.Calc(L"A&B", DT_SINGLELINE | DT_NOPREFIX);
  EXPECT_EQ(withPrefix.right - withPrefix.left, file.cx);
  EXPECT_GT(noPrefix.right - noPrefix.left, file.cx);
  EXPECT_EQ(ampersand.right - ampersand.left, plain.right - plain.left);
}

TEST(GdiText, MetricsFollowTheFontHeight) {
  TextCanvas canvas;
  TEXTMETRICW small{};
  GetTextMetricsW(canvas.dc(), &small);
  EXPECT_EQ(small.tmHeight, small.tmAscent + small.tmDescent);
  EXPECT_GE(small.tmHeight, 12);
  const HFONT large = CreateFontW(-24, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"宋体");
  const HGDIOBJ old = SelectObject(canvas.dc(), large);
  TEXTMETRICW big{};
  GetTextMetricsW(canvas.dc(), &big);
  EXPECT_GT(big.tmHeight, small.tmHeight);
  wchar_t face[LF_FACESIZE];
  GetTextFaceW(canvas.dc(), LF_FACESIZE, face);
  EXPECT_STREQ(face, L"宋体");
  // The canvas's own font goes back in first, so that the large one is no longer selected when it
  // is deleted.
  SelectObject(canvas.dc(), old);
  DeleteObject(large);
}

TEST(GdiText, AlignmentAndOpaqueBackground) {
  TextCanvas canvas;
  SetBkColor(canvas.dc(), kRed);
  SetBkMode(canvas.dc(), OPAQUE);
  SetTextAlign(canvas.dc(), TA_RIGHT | TA_TOP);
  // With TA_RIGHT, x = 100 is where the text ends. Its opaque red background must therefore lie to
  // the left of column 100.
  TextOutW(canvas.dc(), 100, 50, L"Right", 5);
  EXPECT_GT(canvas.Count(RECT{60, 50, 100, 60}, kRed), 0);
  EXPECT_EQ(canvas.Count(RECT{100, 40, 300, 80}, kRed), 0);
  RECT rect{0, 100, 300, 140};
  // Without a background, glyph pixels are the sole change, so white counts measure ink. The text
  // is centred about x = 150, which leaves the left third, 100 * 40 pixels, untouched.
  SetBkMode(canvas.dc(), TRANSPARENT);
  DrawTextW(canvas.dc(), L"Centre", -1, &rect, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
  EXPECT_EQ(canvas.Count(RECT{0, 100, 100, 140}, kWhite), 100 * 40);
  EXPECT_LT(canvas.Count(RECT{100, 100, 200, 140}, kWhite), 100 * 40);
}

// An underscore sits at the bottom of the line: a row as tall as the text,
// or a list row with the text centred in it, still shows it.
TEST(GdiText, UnderscoresShowInRowsAsTallAsTheText) {
  for (const wchar_t* face : {L"Tahoma", L"宋体", L"Microsoft YaHei"}) {
  for (int fontHeight : {-11, -12, -13, -16}) {
    GdiCanvas canvas(300, 100);
    LOGFONTW log{};
    log.lfHeight = fontHeight;
    wcscpy(log.lfFaceName, face);
    const HFONT font = CreateFontIndirectW(&log);
    const HGDIOBJ old = SelectObject(canvas.dc(), font);
    TEXTMETRICW metrics{};
    GetTextMetricsW(canvas.dc(), &metrics);
    for (UINT format : {0u, static_cast<UINT>(DT_END_ELLIPSIS)}) {
      for (int rowHeight : {static_cast<int>(metrics.tmHeight), static_cast<int>(metrics.tmHeight) + 3}) {
        // Wipes the previous combination's ink, which would otherwise satisfy the check for this
        // one.
        canvas.Fill(RECT{0, 0, 300, 100}, kWhite);
        RECT row{10, 10, 200, 10 + rowHeight};
        DrawTextW(canvas.dc(), L"____", -1, &row, format | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        EXPECT_LT(canvas.Count(row, kWhite), (row.right - row.left) * rowHeight)
            << "font " << fontHeight << ", row " << rowHeight << ", format " << format;
      }
    }
    SelectObject(canvas.dc(), old);
    DeleteObject(font);
  }
  }
}

// A list row lower than the font, its text centred: the underscore on the
// font's last row stays. Text wrapped over lines is still cut at its box.
TEST(GdiText, ARowLowerThanTheFontKeepsTheGlyphsLowestRowsButWrappedTextStaysInItsBox) {
  TextCanvas canvas;
  TEXTMETRICW metrics{};
  GetTextMetricsW(canvas.dc(), &metrics);
  SetBkMode(canvas.dc(), TRANSPARENT);
  // The box is one line high, so the wrapped lines after the first fall below it. The three line
  // heights underneath must stay white. It starts at y = 100 to keep clear of the row scanned
  // later.
  RECT box{10, 100, 60, 100 + metrics.tmHeight};
  DrawTextW(canvas.dc(), L"several words wrapped over lines", -1, &box, DT_WORDBREAK | DT_NOPREFIX);
  EXPECT_EQ(canvas.Count(RECT{10, box.bottom, 60, box.bottom + 3 * metrics.tmHeight}, kWhite),
            50 * 3 * metrics.tmHeight);

  RECT row{10, 10, 110, 10 + metrics.tmHeight - 4};
  DrawTextW(canvas.dc(), L"CH1_000000", -1, &row, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  int lowestInk = -1;
  for (int y = 0; y < 10 + metrics.tmHeight + 4; ++y) {
    if (canvas.Count(RECT{10, y, 110, y + 1}, kWhite) < 100) lowestInk = y;
  }
  // The row is 4 pixels lower than the font, so the centred text starts 2 pixels above it, at 8.
  // With a font height of 15, the row covers 10..20 and the glyph cell 8..22, so ink is expected
  // on row 22, two rows below the row's end.
  const int centredTop = 10 + (row.bottom - row.top - metrics.tmHeight) / 2;
  EXPECT_GE(lowestInk, centredTop + metrics.tmHeight - 1) << "the underscore's row was cut";
}
