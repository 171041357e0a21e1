// Text on the map with Pango (Chinese and Latin), one reused layout.
#pragma once

#include <cairo.h>

#include <string>

typedef struct _PangoLayout PangoLayout;

namespace vuz {

std::string ToUtf8(const std::wstring& text);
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

 private:
  void Prepare(cairo_t* cr, const std::string& utf8, double size, bool bold);
  PangoLayout* layout_ = nullptr;
  cairo_t* layoutContext_ = nullptr;
};

}  // namespace vuz
