/*
 * Serves litehtml's callbacks during layout and painting. Layout makes fonts and measures words
 * through one Pango layout, with the widths cached by font pointer and text. Painting gets a cairo
 * context as an integer handle, and each draw callback puts its work between BeginClipped and
 * cairo_restore, so the current clip stack applies to that one call. A picture asked for is
 * entered as null and listed as pending until SetImage settles it; measuring and painting look it
 * up by the same resolved address. Style sheets are fetched while the engine waits.
 */
#include "HtmlContainer.h"

#include <glib.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <string_view>

namespace qorviweb {
namespace {

constexpr int kDefaultFontSize = 14;
// When the width cache holds this many entries (65536) it is emptied as a whole, which bounds its
// memory at the price of measuring words again.
constexpr size_t kMaxMeasuredWords = 1u << 16;
constexpr const char* kDefaultFontName = "DejaVu Sans";
// Fonts that carry the Chinese characters when a page's fonts do not.
constexpr const char* kFallbackFamilies = ",WenQuanYi Micro Hei,Noto Sans CJK SC";

// A font handle of the engine is a pointer to one of these. There is no destructor, so the
// description has to be freed by delete_font. The ascent is in whole pixels and fixes where a
// word's baseline goes, whichever family its characters come from.
struct HtmlFont {
  PangoFontDescription* description = nullptr;
  bool underline = false;
  bool strikeout = false;
  int ascent = 0;
};

// The handle is the context's address itself, so a zero handle becomes a null pointer, which the
// draw callbacks test for.
cairo_t* HtmlCairo(litehtml::uint_ptr hdc) { return reinterpret_cast<cairo_t*>(hdc); }

void SetHtmlColor(cairo_t* cr, const litehtml::web_color& color) {
  cairo_set_source_rgba(cr, color.red / 255.0, color.green / 255.0, color.blue / 255.0, color.alpha / 255.0);
}

// The page's font list with the usual generic names mapped to installed families.
std::string HtmlFamilyList(const char* faceName) {
  std::string families;
  std::string list = faceName ? faceName : "";
  size_t start = 0;
  // The comparison includes the end, so the last name is handled when no comma follows it, and an
  // empty list runs once and adds nothing. For example "'SimSun', Arial, serif" becomes "WenQuanYi
  // Micro Hei,DejaVu Sans,serif" before the fallbacks are added.
  while (start <= list.size()) {
    size_t end = list.find(',', start);
    if (end == std::string::npos) end = list.size();
    std::string name = list.substr(start, end - start);
    name.erase(std::remove(name.begin(), name.end(), '"'), name.end());
    name.erase(std::remove(name.begin(), name.end(), '\''), name.end());
    const size_t first = name.find_first_not_of(" \t");
    const size_t last = name.find_last_not_of(" \t");
    name = first == std::string::npos ? "" : name.substr(first, last - first + 1);
    // The names are compared exactly, case included, so quotes and outer blanks have to be gone by
    // now.
    if (name == "宋体" || name == "SimSun" || name == "微软雅黑" || name == "Microsoft YaHei") name = "WenQuanYi Micro Hei";
    if (name == "Tahoma" || name == "Arial" || name == "Verdana") name = "DejaVu Sans";
    if (!name.empty()) families += (families.empty() ? "" : ",") + name;
    start = end + 1;
  }
  if (families.empty()) families = kDefaultFontName;
  return families + kFallbackFamilies;
}

// Sets a layout to one word in one font.
PangoLayout* SetHtmlLayout(PangoLayout* layout, const char* text, const HtmlFont* font) {
  // Both font and text are set each time because the layout is shared and still holds the previous
  // word.
  pango_layout_set_font_description(layout, font->description);
  pango_layout_set_text(layout, text, -1);
  return layout;
}

// The layout a thread draws words with. A layout made for each word would
// make its own context as well; the thread's one context is brought up to the
// target's font options and transformation before each word instead.
PangoLayout* DrawingLayout(cairo_t* cr) {
  struct Pen {
    PangoContext* context = pango_font_map_create_context(pango_cairo_font_map_get_default());
    PangoLayout* layout = pango_layout_new(context);
    ~Pen() {
      g_object_unref(layout);
      g_object_unref(context);
    }
  };
  thread_local Pen pen;
  pango_cairo_update_context(cr, pen.context);
  return pen.layout;
}

// A no-break space is not in this set: in UTF-8 it is two bytes, neither of them listed, so it
// stays inside its word.
bool IsHtmlSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// The length of the UTF-8 character that starts with `lead` (1 for a stray byte).
size_t Utf8Length(unsigned char lead) {
  // The tests go from the highest lead byte down; 0xE4, for example, gives 3. A continuation byte
  // (0x80 to 0xBF) falls through to 1, so a scan over broken text still moves on.
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

// A unified CJK ideograph (U+4E00-U+9FCC), which the engine may break a line after.
bool IsCjkIdeograph(const unsigned char* c, size_t length) {
  // The range lies wholly within three-byte characters, and the test also keeps the reads below
  // inside the character. The bytes E4 B8 AD give 0x4000 | 0xE00 | 0x2D = 0x4E2D, which is in
  // range.
  if (length != 3) return false;
  const unsigned code = (c[0] & 0x0Fu) << 12 | (c[1] & 0x3Fu) << 6 | (c[2] & 0x3Fu);
  return code >= 0x4E00 && code <= 0x9FCC;
}

// A box with its corners rounded by (x, y) radii, as a path. Each corner is
// a quarter ellipse around (cx, cy), or the box's own corner without radius.
void AddRoundedBox(cairo_t* cr, const litehtml::position& box, const litehtml::border_radiuses& radii) {
  // Draws a quarter of a unit circle under a matrix that stretches it to the two radii. The matrix
  // is restored at once, as the path keeps the points already placed. A zero radius must not reach
  // cairo_scale, because a matrix that cannot be inverted puts the context into an error state.
  // Cairo joins each arc to the point before it, which gives the straight sides.
  auto corner = [cr](double x, double y, double cx, double cy, double rx, double ry, double from) {
    if (rx <= 0 || ry <= 0) {
      cairo_line_to(cr, x, y);
      return;
    }
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, from, from + M_PI / 2);
    cairo_restore(cr);
  };
  const double left = box.x, top = box.y, right = box.right(), bottom = box.bottom();
  cairo_new_sub_path(cr);
  // The corners run clockwise on a y axis that points down: this arc goes from the left edge
  // (angle pi) to the top edge (3/2 pi), and each next one starts a quarter turn further.
  corner(left, top, left + radii.top_left_x, top + radii.top_left_y, radii.top_left_x, radii.top_left_y, M_PI);
  corner(right, top, right - radii.top_right_x, top + radii.top_right_y, radii.top_right_x, radii.top_right_y,
         3 * M_PI / 2);
  corner(right, bottom, right - radii.bottom_right_x, bottom - radii.bottom_right_y, radii.bottom_right_x,
         radii.bottom_right_y, 0);
  corner(left, bottom, left + radii.bottom_left_x, bottom - radii.bottom_left_y, radii.bottom_left_x,
         radii.bottom_left_y, M_PI / 2);
  cairo_close_path(cr);
}

void FillHtmlRect(cairo_t* cr, double x, double y, double width, double height, const litehtml::web_color& color) {
  if (width <= 0 || height <= 0 || color.alpha == 0) return;
  SetHtmlColor(cr, color);
  cairo_rectangle(cr, x, y, width, height);
  cairo_fill(cr);
}

}  // namespace

// The members are initialized in the order the class declares them, so the context exists before
// the layout made from it. The loader is kept by reference and has to outlive the container.
HtmlContainer::HtmlContainer(const PageLoader& loader)
    : m_loader(loader),
      m_pango(pango_font_map_create_context(pango_cairo_font_map_get_default())),
      m_measure(pango_layout_new(m_pango)) {}

HtmlContainer::~HtmlContainer() {
  g_object_unref(m_measure);
  g_object_unref(m_pango);
}

// Returns a copy, so a caller can walk it while SetImage removes entries from the list itself.
std::vector<std::string> HtmlContainer::PendingImages() const { return m_pending; }

// A null picture ends the wait but leaves the null entry made by load_image, so the same address
// is not asked for again.
void HtmlContainer::SetImage(const std::string& url, Picture picture) {
  m_pending.erase(std::remove(m_pending.begin(), m_pending.end(), url), m_pending.end());
  if (picture) m_images[url] = std::move(picture);
}

void HtmlContainer::SetViewport(int width, int height) {
  m_width = std::max(width, 1);
  m_height = std::max(height, 1);
}

litehtml::uint_ptr HtmlContainer::create_font(const litehtml::tchar_t* faceName, int size, int weight,
                                              litehtml::font_style italic, unsigned int decoration,
                                              litehtml::font_metrics* fm) {
  // The engine holds the font from here on, and delete_font must be called once for it.
  auto* font = new HtmlFont;
  font->description = pango_font_description_from_string(HtmlFamilyList(faceName).c_str());
  // The absolute size is in pixels times PANGO_SCALE (1024), so 14 becomes 14336 and the font
  // map's resolution does not scale it again. A size below 1 is raised to 1.
  pango_font_description_set_absolute_size(font->description, std::max(size, 1) * PANGO_SCALE);
  pango_font_description_set_weight(font->description, static_cast<PangoWeight>(std::clamp(weight, 100, 1000)));
  pango_font_description_set_style(font->description,
                                   italic == litehtml::fontStyleItalic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  font->underline = (decoration & litehtml::font_decoration_underline) != 0;
  font->strikeout = (decoration & litehtml::font_decoration_linethrough) != 0;
  PangoFontMetrics* metrics = pango_context_get_metrics(m_pango, font->description, nullptr);
  font->ascent = PANGO_PIXELS(pango_font_metrics_get_ascent(metrics));
  if (fm) {
    fm->ascent = font->ascent;
    fm->descent = PANGO_PIXELS(pango_font_metrics_get_descent(metrics));
    // The sum of the two rounded values, so that ascent and descent fill the line height exactly.
    fm->height = fm->ascent + fm->descent;
    PangoRectangle ink;
    pango_layout_get_pixel_extents(SetHtmlLayout(m_measure, "x", font), &ink, nullptr);
    // A font whose "x" leaves no ink gets half its ascent instead.
    fm->x_height = ink.height > 0 ? ink.height : fm->ascent / 2;
  }
  pango_font_metrics_unref(metrics);
  return reinterpret_cast<litehtml::uint_ptr>(font);
}

void HtmlContainer::delete_font(litehtml::uint_ptr handle) {
  auto* font = reinterpret_cast<HtmlFont*>(handle);
  if (!font) return;
  pango_font_description_free(font->description);
  delete font;
  // A later font may get the same address.
  m_widths.clear();
}

int HtmlContainer::text_width(const litehtml::tchar_t* text, litehtml::uint_ptr handle) {
  auto* font = reinterpret_cast<HtmlFont*>(handle);
  // The key is the bytes of the font pointer followed by the text, so the same word in two fonts
  // has two entries. The pointer has a fixed length, which keeps the two parts from running into
  // each other.
  if (!font || !text) return 0;
  // The key's buffer is kept, so that a word measured before costs no allocation.
  m_widthKey.assign(reinterpret_cast<const char*>(&font), sizeof(font));
  m_widthKey += text;
  const auto known = m_widths.find(m_widthKey);
  if (known != m_widths.end()) return known->second;
  int width = 0;
  // This is the logical width, which counts the advance of blanks too, so a space does not measure
  // as nothing.
  pango_layout_get_pixel_size(SetHtmlLayout(m_measure, text, font), &width, nullptr);
  if (m_widths.size() >= kMaxMeasuredWords) m_widths.clear();
  m_widths.emplace(m_widthKey, width);
  return width;
}

void HtmlContainer::draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* text, litehtml::uint_ptr handle,
                              litehtml::web_color color, const litehtml::position& pos) {
  auto* font = reinterpret_cast<HtmlFont*>(handle);
  cairo_t* cr = HtmlCairo(hdc);
  if (!font || !text || !cr) return;
  BeginClipped(cr);
  PangoLayout* layout = SetHtmlLayout(DrawingLayout(cr), text, font);
  SetHtmlColor(cr, color);
  // A character from a fallback family can make the layout's ascent larger than the font's. The
  // top is moved so that the baseline still lands at pos.y + ascent: with pos.y 100, ascent 13 and
  // a layout baseline of 15, the top is 98 and the baseline 113, in line with the neighbouring
  // words.
  const int baseline = PANGO_PIXELS(pango_layout_get_baseline(layout));
  const int top = pos.y + font->ascent - baseline;
  cairo_move_to(cr, pos.x, top);
  pango_cairo_show_layout(cr, layout);
  int width = 0;
  pango_layout_get_pixel_size(layout, &width, nullptr);
  // The underline lies one pixel below the baseline and the strike line at two thirds of the
  // ascent: for an ascent of 13 they are 14 and 8 pixels below pos.y.
  if (font->underline) FillHtmlRect(cr, pos.x, pos.y + font->ascent + 1, width, 1, color);
  if (font->strikeout) FillHtmlRect(cr, pos.x, pos.y + font->ascent * 2 / 3, width, 1, color);
  cairo_restore(cr);
}

// Multiplying first matters, since 96 / 72 alone would be 1 in integers. 12 points give 16 pixels,
// and 10 points give 13, the fraction being dropped.
int HtmlContainer::pt_to_px(int pt) const { return pt * 96 / 72; }

int HtmlContainer::get_default_font_size() const { return kDefaultFontSize; }

const litehtml::tchar_t* HtmlContainer::get_default_font_name() const { return kDefaultFontName; }

void HtmlContainer::draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) {
  cairo_t* cr = HtmlCairo(hdc);
  if (!cr) return;
  BeginClipped(cr);
  // The drawing is a method of its own so that it can return early after a picture while the
  // restore below still runs.
  DrawListMarker(cr, marker);
  cairo_restore(cr);
}

void HtmlContainer::DrawListMarker(cairo_t* cr, const litehtml::list_marker& marker) const {
  if (!marker.image.empty()) {
    // A marker picture that is pending or could not be loaded falls through to the drawn shape.
    if (cairo_surface_t* image = FindImage(ImageUrl(marker.image.c_str(), marker.baseurl))) {
      cairo_set_source_surface(cr, image, marker.pos.x, marker.pos.y);
      cairo_paint(cr);
      return;
    }
  }
  SetHtmlColor(cr, marker.color);
  const double size = std::min(marker.pos.width, marker.pos.height);
  const double cx = marker.pos.x + marker.pos.width / 2.0;
  const double cy = marker.pos.y + marker.pos.height / 2.0;
  switch (marker.marker_type) {
    case litehtml::list_style_type_square:
      cairo_rectangle(cr, marker.pos.x, marker.pos.y, size, size);
      cairo_fill(cr);
      break;
    case litehtml::list_style_type_circle:
      // The radius is half a pixel short so that the one-pixel stroke stays inside the box: for
      // size 8 the stroke covers radii 3 to 4.
      cairo_arc(cr, cx, cy, size / 2.0 - 0.5, 0, 2 * M_PI);
      cairo_set_line_width(cr, 1);
      cairo_stroke(cr);
      break;
    default:
      cairo_arc(cr, cx, cy, size / 2.0, 0, 2 * M_PI);
      cairo_fill(cr);
      break;
  }
}

std::string HtmlContainer::ImageUrl(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl) const {
  // An element's own base address goes before the page's. Asking for, measuring and drawing a
  // picture all resolve it here, which gives them the same key.
  return ResolveUrl(baseurl && *baseurl ? baseurl : m_baseUrl, src ? src : "");
}

// The surface still belongs to m_images. An unknown address and one without a picture both give
// null, so callers need one test.
cairo_surface_t* HtmlContainer::FindImage(const std::string& url) const {
  const auto it = m_images.find(url);
  return it == m_images.end() ? nullptr : it->second.get();
}

void HtmlContainer::load_image(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, bool) {
  const std::string url = ImageUrl(src, baseurl);
  if (url.empty() || m_images.count(url) != 0) return;
  // The entry comes first: it stops a second request for the same address, and with the pending
  // list filled as well, the handler may call SetImage straight away.
  m_images[url] = nullptr;
  m_pending.push_back(url);
  if (m_onPictureWanted) m_onPictureWanted(url);
}

void HtmlContainer::get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl,
                                   litehtml::size& sz) {
  // A picture that has not arrived measures 0 by 0, so only a layout made after its arrival sees
  // its real size.
  cairo_surface_t* image = FindImage(ImageUrl(src, baseurl));
  sz.width = image ? cairo_image_surface_get_width(image) : 0;
  sz.height = image ? cairo_image_surface_get_height(image) : 0;
}

void HtmlContainer::draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) {
  cairo_t* cr = HtmlCairo(hdc);
  if (!cr) return;
  BeginClipped(cr);
  cairo_rectangle(cr, bg.clip_box.x, bg.clip_box.y, bg.clip_box.width, bg.clip_box.height);
  cairo_clip(cr);
  FillHtmlRect(cr, bg.border_box.x, bg.border_box.y, bg.border_box.width, bg.border_box.height, bg.color);
  cairo_surface_t* image = bg.image.empty() ? nullptr : FindImage(ImageUrl(bg.image.c_str(), bg.baseurl.c_str()));
  // Both sizes are divisors below, so an empty one has to be kept out.
  if (image && bg.image_size.width > 0 && bg.image_size.height > 0) {
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(image);
    cairo_matrix_t matrix;
    // A pattern matrix leads from the page to the picture, so it holds the inverse of the wanted
    // scaling and offset. A picture 200 wide, drawn 100 wide at x 30, gets factor 2: page x 80
    // becomes (80 - 30) * 2 = 100, its middle.
    cairo_matrix_init_scale(&matrix, double(cairo_image_surface_get_width(image)) / bg.image_size.width,
                            double(cairo_image_surface_get_height(image)) / bg.image_size.height);
    cairo_matrix_translate(&matrix, -bg.position_x, -bg.position_y);
    cairo_pattern_set_matrix(pattern, &matrix);
    const bool repeat = bg.repeat != litehtml::background_repeat_no_repeat;
    cairo_pattern_set_extend(pattern, repeat ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_NONE);
    cairo_set_source(cr, pattern);
    // Tiles may be painted without bounds because the clip box limits them; a single picture fills
    // just its own rectangle.
    if (repeat) {
      cairo_paint(cr);
    } else {
      cairo_rectangle(cr, bg.position_x, bg.position_y, bg.image_size.width, bg.image_size.height);
      cairo_fill(cr);
    }
    cairo_pattern_destroy(pattern);
  }
  cairo_restore(cr);
}

void HtmlContainer::draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders,
                                 const litehtml::position& pos, bool) {
  cairo_t* cr = HtmlCairo(hdc);
  if (!cr) return;
  // A border needs both a width and a visible style; each style that passes is drawn as a solid
  // strip.
  auto visible = [](const litehtml::border& border) {
    return border.width > 0 && border.style != litehtml::border_style_none &&
           border.style != litehtml::border_style_hidden;
  };
  BeginClipped(cr);
  // The strips lie inside the box. With its lower edge at 60, a bottom border of 2 fills 58 to 60.
  // The left and right strips come last and so cover the corners.
  if (visible(borders.top)) FillHtmlRect(cr, pos.x, pos.y, pos.width, borders.top.width, borders.top.color);
  if (visible(borders.bottom)) {
    FillHtmlRect(cr, pos.x, pos.bottom() - borders.bottom.width, pos.width, borders.bottom.width, borders.bottom.color);
  }
  if (visible(borders.left)) FillHtmlRect(cr, pos.x, pos.y, borders.left.width, pos.height, borders.left.color);
  if (visible(borders.right)) {
    FillHtmlRect(cr, pos.right() - borders.right.width, pos.y, borders.right.width, pos.height, borders.right.color);
  }
  cairo_restore(cr);
}

void HtmlContainer::set_caption(const litehtml::tchar_t* caption) { m_title = caption ? caption : ""; }

void HtmlContainer::set_base_url(const litehtml::tchar_t* base_url) {
  // The new base may itself be relative, so it is resolved against the current one; an empty one
  // changes nothing.
  if (base_url && *base_url) m_baseUrl = ResolveUrl(m_baseUrl, base_url);
}

void HtmlContainer::link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) {}

void HtmlContainer::on_anchor_click(const litehtml::tchar_t* url, const litehtml::element::ptr&) {
  if (url && m_onAnchor) m_onAnchor(ResolveUrl(m_baseUrl, url));
}

void HtmlContainer::set_cursor(const litehtml::tchar_t* cursor) { m_cursor = cursor ? cursor : ""; }

void HtmlContainer::transform_text(litehtml::tstring& text, litehtml::text_transform tt) {
  gchar* changed = nullptr;
  if (tt == litehtml::text_transform_uppercase) changed = g_utf8_strup(text.c_str(), -1);
  if (tt == litehtml::text_transform_lowercase) changed = g_utf8_strdown(text.c_str(), -1);
  if (tt == litehtml::text_transform_capitalize && !text.empty()) {
    // Only the first character is changed, and it may take several bytes: for "élan" the first two
    // bytes are converted and "lan" is appended as it was.
    gchar* first = g_utf8_strup(text.c_str(), g_utf8_next_char(text.c_str()) - text.c_str());
    text = std::string(first) + g_utf8_next_char(text.c_str());
    g_free(first);
  }
  if (changed) {
    text = changed;
    g_free(changed);
  }
}

void HtmlContainer::import_css(litehtml::tstring& text, const litehtml::tstring& url, litehtml::tstring& baseurl) {
  // On entry baseurl is the base the address is relative to; on return it is the sheet's own
  // address, for what the sheet refers to in turn. A failed fetch leaves an empty sheet.
  const std::string address = ResolveUrl(baseurl.empty() ? m_baseUrl : baseurl, url);
  FetchResult fetched = m_loader.Fetch(address);
  text = fetched.ok ? std::move(fetched.body) : std::string();
  baseurl = address;
}

void HtmlContainer::split_text(const char* text, const std::function<void(const litehtml::tchar_t*)>& on_word,
                               const std::function<void(const litehtml::tchar_t*)>& on_space) {
  if (!text) return;
  const std::string_view all(text);
  // One buffer serves every piece, so the text handed to a callback is valid only during that
  // call.
  std::string piece;
  size_t wordStart = 0;
  auto endWord = [&](size_t end) {
    // Empty words are left out, so two blanks in a row give two on_space calls and nothing between
    // them. "ab 中c" gives the word "ab", the blank, the word "中" and the word "c".
    if (end > wordStart) on_word(piece.assign(all, wordStart, end - wordStart).c_str());
  };
  for (size_t at = 0; at < all.size();) {
    const auto* c = reinterpret_cast<const unsigned char*>(all.data() + at);
    // A character cut off at the end of the text is shortened to the bytes that are there.
    const size_t length = std::min(Utf8Length(*c), all.size() - at);
    if (IsHtmlSpace(*c)) {
      endWord(at);
      on_space(piece.assign(1, static_cast<char>(*c)).c_str());
      wordStart = at + 1;
    } else if (IsCjkIdeograph(c, length)) {
      endWord(at);
      on_word(piece.assign(all, at, length).c_str());
      wordStart = at + length;
    }
    at += length;
  }
  endWord(all.size());
}

// A box that hides its overflow clips what is drawn inside it; an axis that is
// not valid is left open.
void HtmlContainer::set_clip(const litehtml::position& pos, const litehtml::border_radiuses& bdr_radius, bool valid_x,
                             bool valid_y) {
  // An open axis runs from -16777216 to 16777216, far beyond a page yet still within an int.
  constexpr int kOpen = 1 << 24;
  Clip clip{pos, bdr_radius};
  if (!valid_x) clip.box.x = -kOpen, clip.box.width = 2 * kOpen;
  if (!valid_y) clip.box.y = -kOpen, clip.box.height = 2 * kOpen;
  m_clips.push_back(clip);
}

void HtmlContainer::del_clip() {
  if (!m_clips.empty()) m_clips.pop_back();
}

void HtmlContainer::BeginClipped(cairo_t* cr) const {
  cairo_save(cr);
  // Each clip narrows the one before, so what remains is the area common to all boxes. cairo_clip
  // also uses up the path, which leaves the next box a fresh one. Whoever calls this must call
  // cairo_restore afterwards.
  for (const Clip& clip : m_clips) {
    AddRoundedBox(cr, clip.box, clip.radii);
    cairo_clip(cr);
  }
}

void HtmlContainer::get_client_rect(litehtml::position& client) const {
  client.x = 0;
  client.y = 0;
  client.width = m_width;
  client.height = m_height;
}

std::shared_ptr<litehtml::element> HtmlContainer::create_element(const litehtml::tchar_t*,
                                                                 const litehtml::string_map&,
                                                                 const std::shared_ptr<litehtml::document>&) {
  // Null leaves it to the engine to make its own element for the tag.
  return nullptr;
}

void HtmlContainer::get_media_features(litehtml::media_features& media) const {
  media.type = litehtml::media_type_screen;
  media.width = m_width;
  media.height = m_height;
  // The device is reported as large as the viewport, so queries on device width and on width
  // agree. The resolution of 96 matches pt_to_px.
  media.device_width = m_width;
  media.device_height = m_height;
  media.color = 8;
  media.monochrome = 0;
  media.color_index = 256;
  media.resolution = 96;
}

void HtmlContainer::get_language(litehtml::tstring& language, litehtml::tstring& culture) const {
  language = "zh";
  culture = "zh-CN";
}

}  // namespace qorviweb
