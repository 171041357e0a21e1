#include "TextPainter.h"

#include <cmath>

#include <pango/pangocairo.h>

#include "IconPainter.h"

namespace vuz {

std::string ToUtf8(const std::wstring& text) {
  std::string out;
  out.reserve(text.size());
  AssignUtf8(&out, text);
  return out;
}

void AssignUtf8(std::string* to, std::wstring_view text) {
  std::string& out = *to;
  out.clear();
  for (wchar_t wc : text) {
    auto c = static_cast<uint32_t>(wc);
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      out += char(0xC0 | (c >> 6));
      out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += char(0xE0 | (c >> 12));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    } else {
      out += char(0xF0 | (c >> 18));
      out += char(0x80 | ((c >> 12) & 0x3F));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    }
  }
}

std::wstring FromUtf8(const std::string& text) {
  std::wstring out;
  size_t i = 0;
  while (i < text.size()) {
    auto b = static_cast<unsigned char>(text[i]);
    int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
    if (extra < 0 || i + extra >= text.size()) {
      out += L'\xFFFD';
      ++i;
      continue;
    }
    uint32_t c = extra == 0 ? b : (b & (0x3F >> extra));
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      auto n = static_cast<unsigned char>(text[i + k]);
      if ((n & 0xC0) != 0x80) ok = false;
      c = (c << 6) | (n & 0x3F);
    }
    out += ok ? static_cast<wchar_t>(c) : L'\xFFFD';
    i += ok ? extra + 1 : 1;
  }
  return out;
}

TextPainter::TextPainter() = default;

TextPainter::~TextPainter() {
  if (layout_ != nullptr) g_object_unref(layout_);
  DropSprites();
}

void TextPainter::DropSprites() {
  for (auto& [key, sprite] : sprites_) cairo_surface_destroy(sprite);
  sprites_.clear();
}

void TextPainter::Prepare(cairo_t* cr, const std::string& utf8, double size, bool bold) {
  if (layout_ == nullptr || layoutContext_ != cr) {
    if (layout_ != nullptr) g_object_unref(layout_);
    layout_ = pango_cairo_create_layout(cr);
    layoutContext_ = cr;
  }
  PangoFontDescription* font = pango_font_description_from_string("DejaVu Sans, WenQuanYi Micro Hei");
  pango_font_description_set_absolute_size(font, size * PANGO_SCALE);
  pango_font_description_set_weight(font, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_layout_set_font_description(layout_, font);
  pango_font_description_free(font);
  pango_layout_set_text(layout_, utf8.c_str(), int(utf8.size()));
}

void TextPainter::Measure(cairo_t* cr, const std::string& utf8, double size, bool bold, int* width, int* height) {
  Prepare(cr, utf8, size, bold);
  pango_layout_get_pixel_size(layout_, width, height);
}

void TextPainter::Draw(cairo_t* cr, const std::string& utf8, double x, double y, double size, bool bold,
                       unsigned colour, unsigned halo) {
  Prepare(cr, utf8, size, bold);
  cairo_move_to(cr, x, y);
  if (halo != 0) {
    pango_cairo_layout_path(cr, layout_);
    SetColour(cr, halo);
    cairo_set_line_width(cr, 3);
    // Bevelled: round joins on every glyph corner cost more than the rest of a frame.
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_BEVEL);
    cairo_stroke(cr);
    cairo_move_to(cr, x, y);
  }
  SetColour(cr, colour);
  pango_cairo_show_layout(cr, layout_);
}

cairo_surface_t* TextPainter::Sprite(cairo_t* cr, const std::string& utf8, double size, unsigned colour,
                                     unsigned halo) {
  auto key = std::make_tuple(utf8, size, colour, halo);
  auto found = sprites_.find(key);
  if (found != sprites_.end()) return found->second;
  if (sprites_.size() >= kMaxSprites) DropSprites();
  int width = 0, height = 0;
  Measure(cr, utf8, size, false, &width, &height);
  cairo_surface_t* sprite =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width + 2 * kSpriteMargin, height + 2 * kSpriteMargin);
  cairo_t* spriteContext = cairo_create(sprite);
  Draw(spriteContext, utf8, kSpriteMargin, kSpriteMargin, size, false, colour, halo);
  cairo_destroy(spriteContext);
  // The layout belonged to the sprite's context, which is gone.
  g_object_unref(layout_);
  layout_ = nullptr;
  layoutContext_ = nullptr;
  sprites_.emplace(std::move(key), sprite);
  return sprite;
}

void TextPainter::DrawSprite(cairo_t* cr, cairo_surface_t* sprite, double x, double y) {
  cairo_set_source_surface(cr, sprite, std::round(x) - kSpriteMargin, std::round(y) - kSpriteMargin);
  cairo_paint(cr);
}

}  // namespace vuz
