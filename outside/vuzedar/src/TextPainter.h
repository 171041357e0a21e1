// Text on the map with Pango (Chinese and Latin), one reused layout.
#pragma once

#include <cairo.h>

#include <map>
#include <string>
#include <string_view>
#include <tuple>

typedef struct _PangoLayout PangoLayout;

namespace vuz {

std::string ToUtf8(const std::wstring& text);
// Into the string's own room.
void AssignUtf8(std::string* to, std::wstring_view text);
std::wstring FromUtf8(const std::string& text);

class TextPainter {
 public:
  TextPainter();
  ~TextPainter();
  TextPainter(const TextPainter&) = delete;
  TextPainter& operator=(const TextPainter&) = delete;

  // Lays out the text on `cr`; returns its size in pixels.
  void Measure(cairo_t* cr, const std::string& utf8, double size, bool bold, int* width, int* height);
  // Draws with the top-left corner at (x, y); a halo keeps it readable over the map.
  void Draw(cairo_t* cr, const std::string& utf8, double x, double y, double size, bool bold, unsigned colour,
            unsigned halo = 0);
  // The text with its halo drawn once into a picture kept by the painter, with
  // kSpriteMargin pixels of halo room on each side: names drawn every frame
  // are copied, not laid out and outlined again. At most kMaxSprites are
  // kept (some 16 MB); the picture is valid until the next call.
  cairo_surface_t* Sprite(cairo_t* cr, const std::string& utf8, double size, unsigned colour, unsigned halo);
  void DropSprites();
  // Draws a sprite with its text's top-left corner at (x, y), rounded to whole pixels.
  void DrawSprite(cairo_t* cr, cairo_surface_t* sprite, double x, double y);
  static constexpr int kSpriteMargin = 2;
  static constexpr size_t kMaxSprites = 4096;

 private:
  void Prepare(cairo_t* cr, const std::string& utf8, double size, bool bold);
  PangoLayout* layout_ = nullptr;
  cairo_t* layoutContext_ = nullptr;
  std::map<std::tuple<std::string, double, unsigned, unsigned>, cairo_surface_t*> sprites_;
};

}  // namespace vuz
