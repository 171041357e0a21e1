// Any bytes as a page: parsed, laid out at a few widths and drawn.
#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "WebPage.h"

namespace {

// One drawing surface for the whole run: a fresh one for every input spent
// more time in mapping and unmapping its pixels than the page took to parse.
cairo_t* Canvas() {
  static cairo_t* const cr = [] {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 320, 200);
    cairo_t* made = cairo_create(surface);
    cairo_surface_destroy(surface);
    return made;
  }();
  return cr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string html(reinterpret_cast<const char*>(data), size);
  qorviweb::WebPage page;
  // No picture or style sheet is fetched from the network.
  page.RestrictToFiles();
  page.LoadHtml(html, "file:///nonexistent/page.html", 320, 200);
  cairo_t* cr = Canvas();
  for (int width : {1, 320, 2000}) {
    page.Layout(width, 200);
    page.Draw(cr, page.Height() / 2, 320, 200);
  }
  page.MouseMove(10, 10);
  page.MouseDown(10, 10);
  page.MouseUp(10, 10);
  return 0;
}
