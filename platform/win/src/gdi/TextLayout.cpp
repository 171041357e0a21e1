/*
 * Lays out wide text with Pango and gives callers sizes in whole pixels. A TextLayout holds the
 * shared text lock from construction to destruction, so one thread at a time has layouts; the lock
 * is recursive so that this thread can still call Metrics or make another layout. Pango works on
 * UTF-8, and byteOffsets_ links its byte indexes to the wide characters.
 */
#include "TextLayout.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "TextCodec.h"

namespace qw::gdi {

namespace {

cairo_font_options_t* FontOptions() {
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  return options;
}

// Layouts and Metrics both get their context here, so text is measured with the same font options
// it is drawn with. The caller owns the reference.
PangoContext* CreateContext() {
  PangoContext* context = pango_font_map_create_context(SharedFontMap());
  cairo_font_options_t* options = FontOptions();
  pango_cairo_context_set_font_options(context, options);
  cairo_font_options_destroy(options);
  return context;
}

// Rounds up for positive values, so a partly covered pixel counts: with PANGO_SCALE at 1024, 1024
// units give 1 and 1025 give 2.
int Pixels(int pangoUnits) { return (pangoUnits + PANGO_SCALE - 1) / PANGO_SCALE; }

}  // namespace

std::recursive_mutex& TextMutex() {
  // Never deleted, so it outlives static objects that may still use text at exit.
  static std::recursive_mutex* mutex = new std::recursive_mutex;
  return *mutex;
}

TextLayout::TextLayout(const Font& font, std::wstring_view text, const std::vector<size_t>& underlined)
    : lock_(TextMutex()),
      context_(CreateContext()), layout_(pango_layout_new(context_)), text_(text) {
  std::string utf8;
  for (wchar_t c : text_) {
    // One offset for each character and a final one for the end, so character i covers the bytes
    // from entry i up to entry i + 1. The text "aé" gives 0, 1, 3.
    byteOffsets_.push_back(utf8.size());
    utf8 += WideToUtf8(std::wstring_view(&c, 1));
  }
  byteOffsets_.push_back(utf8.size());
  pango_layout_set_text(layout_, utf8.c_str(), static_cast<int>(utf8.size()));
  PangoFontDescription* description = font.CreateDescription();
  pango_layout_set_font_description(layout_, description);
  pango_font_description_free(description);
  PangoAttrList* attributes = pango_attr_list_new();
  const LOGFONTW& log = font.Log();
  // An attribute without a range covers the whole text; the mnemonic underlines below are limited
  // to one character.
  if (log.lfUnderline) pango_attr_list_insert(attributes, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
  if (log.lfStrikeOut) pango_attr_list_insert(attributes, pango_attr_strikethrough_new(TRUE));
  for (size_t index : underlined) {
    // This check also keeps the read of entry index + 1 inside the offsets.
    if (index >= text_.size()) continue;
    PangoAttribute* attribute = pango_attr_underline_new(PANGO_UNDERLINE_SINGLE);
    attribute->start_index = static_cast<guint>(byteOffsets_[index]);
    attribute->end_index = static_cast<guint>(byteOffsets_[index + 1]);
    pango_attr_list_insert(attributes, attribute);
  }
  pango_layout_set_attributes(layout_, attributes);
  pango_attr_list_unref(attributes);
}

TextLayout::~TextLayout() {
  // The body runs before the members are destroyed, so lock_ is still held while Pango's objects
  // are released.
  g_object_unref(layout_);
  g_object_unref(context_);
}

// Pango measures a font's metrics by laying out sample text, so each
// description's answer is kept.
FontMetrics TextLayout::Metrics(const Font& font) {
  std::lock_guard lock(TextMutex());
  static std::map<std::string, FontMetrics>* known = new std::map<std::string, FontMetrics>;
  PangoFontDescription* description = font.CreateDescription();
  char* key = pango_font_description_to_string(description);
  const auto found = known->find(key);
  if (found != known->end()) {
    g_free(key);
    pango_font_description_free(description);
    return found->second;
  }
  PangoContext* context = CreateContext();
  PangoFontMetrics* metrics = pango_context_get_metrics(context, description, nullptr);
  FontMetrics out;
  out.ascent = Pixels(pango_font_metrics_get_ascent(metrics));
  out.descent = Pixels(pango_font_metrics_get_descent(metrics));
  out.height = out.ascent + out.descent;
  out.emHeight = static_cast<int>(std::lround(pango_font_description_get_size(description) / double(PANGO_SCALE)));
  out.averageWidth = Pixels(pango_font_metrics_get_approximate_char_width(metrics));
  // An estimate: the larger of the average width and twice the digit width, such as 14 for an
  // average of 6 and digits of 7.
  out.maxWidth = std::max(out.averageWidth, Pixels(pango_font_metrics_get_approximate_digit_width(metrics)) * 2);
  pango_font_metrics_unref(metrics);
  pango_font_description_free(description);
  g_object_unref(context);
  known->emplace(key, out);
  g_free(key);
  return out;
}

void TextLayout::SetWidth(int width, PangoWrapMode wrap, PangoEllipsizeMode ellipsize, int maxHeight) {
  pango_layout_set_width(layout_, width < 0 ? -1 : width * PANGO_SCALE);
  pango_layout_set_wrap(layout_, wrap);
  pango_layout_set_ellipsize(layout_, ellipsize);
  pango_layout_set_height(layout_, maxHeight < 0 ? -1 : maxHeight * PANGO_SCALE);
}

SIZE TextLayout::Extent() const {
  PangoRectangle logical;
  pango_layout_get_extents(layout_, nullptr, &logical);
  // In an aligned layout the text may start away from 0, so that offset is taken off: a start at
  // 20 pixels and a width of 30 give 50 - 20 = 30.
  return SIZE{Pixels(logical.x + logical.width) - logical.x / PANGO_SCALE, Pixels(logical.height)};
}

int TextLayout::FullHeight() const {
  PangoRectangle ink;
  PangoRectangle logical;
  pango_layout_get_extents(layout_, &ink, &logical);
  return std::max(Pixels(logical.height), Pixels(ink.y + ink.height));
}

std::vector<int> TextLayout::CharacterEnds() const {
  std::vector<int> ends;
  for (size_t i = 0; i < text_.size(); ++i) {
    PangoRectangle position;
    pango_layout_index_to_pos(layout_, static_cast<int>(byteOffsets_[i]), &position);
    // Each end is rounded from its position in the whole line, so rounding errors do not add up
    // along the text.
    ends.push_back(Pixels(position.x + position.width));
  }
  return ends;
}

void TextLayout::Draw(Surface& surface, const Region& clip, int x, int y, COLORREF color) {
  cairo_surface_t* target = surface.CreateCairoSurface();
  cairo_t* cr = cairo_create(target);
  // The rectangles form one path and clip as a union. An empty region leaves an empty path, which
  // clips away everything.
  for (const RECT& rect : clip.Rects()) {
    cairo_rectangle(cr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
  }
  cairo_clip(cr);
  cairo_set_source_rgb(cr, GetRValue(color) / 255.0, GetGValue(color) / 255.0, GetBValue(color) / 255.0);
  cairo_move_to(cr, x, y);
  pango_cairo_show_layout(cr, layout_);
  cairo_destroy(cr);
  // Pending drawing must reach the pixels before the caller's access ends, as EndAccess and other
  // users read them directly.
  cairo_surface_flush(target);
  cairo_surface_destroy(target);
}

}  // namespace qw::gdi
