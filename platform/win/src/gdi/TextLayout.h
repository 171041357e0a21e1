// Text laid out by Pango in a DC's font: measuring and drawing. Layouts are
// made one at a time: fontconfig's shared configuration is not ours to race on.
#pragma once

#include "DeviceContext.h"

#include <pango/pangocairo.h>

#include <mutex>
#include <string>
#include <vector>

namespace qw::gdi {

struct FontMetrics {
  int ascent = 0;
  int descent = 0;
  int height = 0;
  int emHeight = 0;
  int averageWidth = 0;
  int maxWidth = 0;
};

// Held while Pango or fontconfig are in use.
std::recursive_mutex& TextMutex();

class TextLayout {
 public:
  // `underlined` are indexes into `text` of characters to underline (mnemonics).
  TextLayout(const Font& font, std::wstring_view text, const std::vector<size_t>& underlined = {});
  ~TextLayout();
  TextLayout(const TextLayout&) = delete;
  TextLayout& operator=(const TextLayout&) = delete;

  static FontMetrics Metrics(const Font& font);

  // Wrapping and ellipsizing within `width` pixels (-1: none).
  void SetWidth(int width, PangoWrapMode wrap, PangoEllipsizeMode ellipsize, int maxHeight);
  void SetAlignment(PangoAlignment alignment) { pango_layout_set_alignment(layout_, alignment); }
  SIZE Extent() const;
  // Rows the text covers from its top, glyph parts below the line's own
  // height included (an underscore on the last row, or below it).
  int FullHeight() const;
  int Baseline() const { return pango_layout_get_baseline(layout_) / PANGO_SCALE; }
  int LineCount() const { return pango_layout_get_line_count(layout_); }
  // Pixel advance after each character of the text.
  std::vector<int> CharacterEnds() const;

  // Draws at x, y (surface coordinates, top-left) within `clip`.
  void Draw(Surface& surface, const Region& clip, int x, int y, COLORREF color);

 private:
  std::unique_lock<std::recursive_mutex> lock_;
  PangoContext* context_;
  PangoLayout* layout_;
  std::wstring text_;
  std::vector<size_t> byteOffsets_;
};

}  // namespace qw::gdi
