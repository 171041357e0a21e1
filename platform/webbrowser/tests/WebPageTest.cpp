// Pages as the browser control shows them: a styled page with a table,
// Chinese text and a picture drawn like its stored reference, the error page
// for an address that cannot be reached, and large or broken pages.
#include <gtest/gtest.h>
#include <windows.h>

#include <cairo.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "TestDataDir.h"
#include "WebPage.h"
#include "qt/HttpStub.h"
#include "qw/ImageCodec.h"
#include "win/httppins.h"

namespace {

using qorviweb::WebPage;

// Drives WebPage without a window: a page is loaded from a file, a local HttpStub or a string,
// drawn into an in-memory Canvas, and checked by reading pixels back. Load covers fetching and the
// error page, while LoadHtml gives small layouts whose pixel positions can be worked out by hand.
// The stub also records the targets it was asked for, which shows what was fetched and how often.
const std::string kPages = std::string(QORVI_TEST_DATA_DIR) + "/pages/";

// Owns an image surface and the context drawing on it. The context is released first, then the
// surface it draws to.
struct Canvas {
  Canvas(int width, int height)
      : surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height)), cr(cairo_create(surface)) {}
  ~Canvas() {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
  uint32_t Pixel(int x, int y) const {
    // Cairo requires a flush before the pixels are read directly. Rows are found by the stride,
    // which is in bytes, and the mask drops the unused top byte of RGB24, leaving 0xRRGGBB. The
    // point must lie inside the canvas.
    cairo_surface_flush(surface);
    const auto* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
    return reinterpret_cast<const uint32_t*>(row)[x] & 0xFFFFFF;
  }
  // Declared before `cr` because members are initialised in declaration order and the context is
  // created from the surface.
  cairo_surface_t* surface;
  cairo_t* cr;
};

// The mean difference of the colour channels, 0 .. 255.
double MeanDifference(cairo_surface_t* a, cairo_surface_t* b) {
  cairo_surface_flush(a);
  cairo_surface_flush(b);
  // The size is taken from `a` alone, so both surfaces must have the same size and 32-bit pixels.
  const int width = cairo_image_surface_get_width(a);
  const int height = cairo_image_surface_get_height(a);
  double total = 0;
  for (int y = 0; y < height; ++y) {
    const auto* rowA = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(a) + y * cairo_image_surface_get_stride(a));
    const auto* rowB = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(b) + y * cairo_image_surface_get_stride(b));
    for (int x = 0; x < width; ++x) {
      // The shifts pick blue, green and red. The casts to int come before the subtraction because
      // unsigned values would wrap: 0x10 against 0x20 has to count as 16.
      for (int shift : {0, 8, 16}) total += std::abs(int((rowA[x] >> shift) & 0xFF) - int((rowB[x] >> shift) & 0xFF));
    }
  }
  // Three channels a pixel: if one channel were off by 9 in every pixel, the result would be 9 / 3
  // = 3.0, which already fails the reference test's limit.
  return total / (3.0 * width * height);
}

TEST(WebPage, DrawsAStyledPageLikeItsReference) {
  WebPage page;
  ASSERT_TRUE(page.Load("file://" + kPages + "sample.html", 420, 300)) << page.Error();
  EXPECT_EQ(page.Title(), "升级说明 Upgrade notes");
  EXPECT_GT(page.Height(), 150);
  Canvas canvas(420, 300);
  page.Draw(canvas.cr, 0, 420, 300);
  // The body's background below the content.
  EXPECT_EQ(canvas.Pixel(415, 295), 0xF4F7FBu);

  const std::string reference = kPages + "sample-reference.png";
  // With the variable set, the picture just drawn replaces the reference before it is read, so
  // such a run renews the reference rather than testing against it.
  if (std::getenv("QORVI_UPDATE_REFERENCE")) cairo_surface_write_to_png(canvas.surface, reference.c_str());
  cairo_surface_t* stored = cairo_image_surface_create_from_png(reference.c_str());
  // On failure cairo returns a surface in an error state, not null, so the status is checked
  // before the size.
  ASSERT_EQ(cairo_surface_status(stored), CAIRO_STATUS_SUCCESS) << reference;
  ASSERT_EQ(cairo_image_surface_get_width(stored), 420);
  ASSERT_EQ(cairo_image_surface_get_height(stored), 300);
  // The stored picture is painted onto an RGB24 surface because the PNG reader chooses its own
  // format, while MeanDifference needs the same pixel layout on both sides.
  cairo_surface_t* drawn = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 420, 300);
  cairo_t* cr = cairo_create(drawn);
  cairo_set_source_surface(cr, stored, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  // Glyphs may differ by a shade between font versions; the layout may not.
  EXPECT_LT(MeanDifference(drawn, canvas.surface), 3.0);
  cairo_surface_destroy(drawn);
  cairo_surface_destroy(stored);
}

// A box that hides its overflow clips its content, rounded corners included;
// a box that shows it does not.
TEST(WebPage, ABoxThatHidesItsOverflowClipsItsContent) {
  struct Case {
    const char* box;
    uint32_t inCorner, below;
  };
  // The box is 40 high and its red content 120, so (50, 60) is red only if the content may spill
  // out. With a radius of 10 the corner's centre is (10, 10); the middle of pixel (1, 1) is about
  // 12 away from it, outside the curve, and so stays white.
  const Case cases[] = {
      {"overflow:visible", 0xFF0000, 0xFF0000},
      {"overflow:hidden", 0xFF0000, 0xFFFFFF},
      {"overflow:hidden;border-radius:10px", 0xFFFFFF, 0xFFFFFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box);
    WebPage page;
    page.LoadHtml(std::string("<html><body style=\"margin:0;background:#fff\"><div style=\"height:40px;width:100px;") +
                      c.box + "\"><div style=\"height:120px;background:#f00\">" +
                      "<p style=\"margin:0;padding-top:90px;color:#f00\">text</p></div></div></body></html>",
                  "", 200, 200);
    Canvas canvas(200, 200);
    page.Draw(canvas.cr, 0, 200, 200);
    EXPECT_EQ(canvas.Pixel(1, 1), c.inCorner);
    EXPECT_EQ(canvas.Pixel(50, 20), 0xFF0000u);
    EXPECT_EQ(canvas.Pixel(50, 60), c.below);
  }
}

TEST(WebPage, AnAddressThatCannotBeReachedShowsTheErrorPage) {
  // A port where no server is expected, a missing file, a scheme that is not supported and a
  // string with no scheme. Load returns false for each, yet the page has a title and a height,
  // because the error page was laid out in its place.
  const std::string addresses[] = {"http://127.0.0.1:1/notes.html", "file://" + kPages + "missing.html",
                                   "gopher://127.0.0.1/", "not an address"};
  for (const std::string& address : addresses) {
    WebPage page;
    EXPECT_FALSE(page.Load(address, 300, 200)) << address;
    EXPECT_FALSE(page.Error().empty()) << address;
    EXPECT_EQ(page.Title(), "无法显示此页 / Cannot show this page") << address;
    EXPECT_GT(page.Height(), 0);
  }
}

// The platform server's own certificate is trusted once the client pinned it
// at login, as for its other https requests; an unknown one gives the error
// page, and neither the page nor its pictures are asked for.
TEST(WebPage, AnHttpsPageIsShownOnlyFromAPinnedServer) {
  qt::HttpStub stub(
      [](const std::string& target) {
        // The picture's request is answered with text that is no image; this test needs only the
        // request itself.
        const std::string body = target == "/notes.html" ? "<html><head><title>Notes</title></head><body>"
                                                           "<img src=\"logo.png\"></body></html>"
                                                         : std::string("not a picture");
        return "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " + std::to_string(body.size()) +
               "\r\nConnection: close\r\n\r\n" + body;
      },
      qt::HttpStub::Scheme::Https);
  // The process id keeps test runs at the same time from sharing a pin file.
  const std::string pins = "/tmp/qvwebpins-" + std::to_string(::getpid());
  const std::string url = "https://127.0.0.1:" + std::to_string(stub.Port()) + "/notes.html";
  for (bool pinned : {false, true}) {
    SCOPED_TRACE(pinned);
    // The temporary stream closes at the end of this statement, so the file is fully written
    // before it is named as the pin file.
    std::ofstream(pins) << (pinned ? stub.PinLine() : std::string());
    qw::SetHttpPinFile(pins);
    WebPage page;
    EXPECT_EQ(page.Load(url, 300, 200), pinned);
    EXPECT_EQ(page.Title(), pinned ? "Notes" : "无法显示此页 / Cannot show this page");
  }
  // Both passes share the stub, so one entry for each target means that the unpinned pass got no
  // request through to the handler.
  const std::vector<std::string> asked = stub.Targets();
  EXPECT_EQ(asked, (std::vector<std::string>{"/notes.html", "/logo.png"}));
  // The setting belongs to no page and would outlast this test, so it is changed before the file
  // is removed.
  qw::SetHttpPinFile(std::string());
  std::remove(pins.c_str());
}

// Pictures arrive while the page is still parsed: every one is in its place at
// the first paint, each address is fetched once, and one that is missing or
// no picture leaves its box empty.
TEST(WebPage, EveryPictureIsInPlaceAtTheFirstPaint) {
  auto png = [](uint32_t argb) {
    // The top byte of `argb` is the alpha; the callers pass 0xFF, so the picture is opaque and its
    // colour is drawn unchanged.
    const std::vector<uint8_t> bytes = qw::EncodePng(qw::ArgbImage::Filled(10, 10, argb));
    return std::string(bytes.begin(), bytes.end());
  };
  const std::map<std::string, std::string> pictures = {
      {"/red.png", png(0xFFFF0000u)}, {"/blue.png", png(0xFF0000FFu)}, {"/broken.png", "not a picture"}};
  struct Row {
    const char* html;
    uint32_t colour;  // at the row's top left corner
  };
  const Row rows[] = {
      {"<img src=\"red.png\">", 0xFF0000u},
      {"<img src=\"red.png\">", 0xFF0000u},  // the same address again
      {"<div style=\"height:10px;background:url(blue.png) no-repeat\"></div>", 0x0000FFu},
      {"<img src=\"missing.png\">", 0xFFFFFFu},
      {"<img src=\"broken.png\">", 0xFFFFFFu},
  };
  // As blocks, the pictures sit at the top of their rows instead of on a text baseline. Rows are
  // 20 high and the body has no margin, so row i starts at y = 20 * i.
  std::string page = "<html><head><style>img{display:block}</style></head><body style=\"margin:0;background:#fff\">";
  for (const Row& row : rows) page += std::string("<div style=\"height:20px\">") + row.html + "</div>";
  page += "</body></html>";
  // The handler holds `page` and `pictures` by reference; both are declared earlier and so outlive
  // the stub.
  qt::HttpStub stub([&](const std::string& target) {
    const auto picture = pictures.find(target);
    if (target == "/page.html" || picture != pictures.end()) {
      const std::string& body = picture != pictures.end() ? picture->second : page;
      const char* type = picture != pictures.end() ? "image/png" : "text/html";
      return std::string("HTTP/1.1 200 OK\r\nContent-Type: ") + type + "\r\nContent-Length: " +
             std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    }
    return std::string("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
  });
  WebPage webPage;
  ASSERT_TRUE(webPage.Load("http://127.0.0.1:" + std::to_string(stub.Port()) + "/page.html", 200, 120));
  Canvas canvas(200, 120);
  webPage.Draw(canvas.cr, 0, 200, 120);
  for (size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(rows[i].html);
    // Two pixels inside the row's 10 x 10 picture: row 2 is sampled at y = 42.
    EXPECT_EQ(canvas.Pixel(2, static_cast<int>(i) * 20 + 2), rows[i].colour);
  }
  std::vector<std::string> asked = stub.Targets();
  // Pictures may be requested in any order, so the targets are sorted before they are compared.
  // "/red.png" must appear once although two rows use it.
  std::sort(asked.begin(), asked.end());
  EXPECT_EQ(asked, (std::vector<std::string>{"/blue.png", "/broken.png", "/missing.png", "/page.html", "/red.png"}));
}

TEST(WebPage, LargeAndBrokenPagesDoNotStopIt) {
  // Each step adds 210 bytes to `words`, so it stops at 313 steps or 65,730 bytes; 80 paragraphs
  // of that then pass the 5 MiB mark.
  std::string large = "<html><body>";
  // Long words: the page's size without a layout of a million words.
  std::string words;
  while (words.size() < 64u << 10) words += std::string(200, 'w') + "第段落 ";
  while (large.size() < 5u << 20) large += "<p>" + words + "<b>bold</b></p>\n";
  // The third page is given its length of 11 because it contains zero bytes, the first of which
  // would otherwise end the string after three characters.
  const std::string pages[] = {
      large,
      "<table><tr><td><div>unclosed <b><i>tags</table>",
      std::string("\xff\xfe<\0h\0\xc3\x28<p>", 11),
      "<style>body{font-size:-4px}td{display:table-cell;position:absolute}</style><table><td colspan=99999>x",
      "",
  };
  // Nothing is compared here: a page passes when loading, drawing from its middle and a mouse move
  // all return.
  for (const std::string& html : pages) {
    WebPage page;
    page.RestrictToFiles();
    page.LoadHtml(html, "file:///nonexistent/", 400, 300);
    Canvas canvas(400, 300);
    page.Draw(canvas.cr, page.Height() / 2, 400, 300);
    page.MouseMove(5, 5);
  }
}

TEST(WebPage, LinksResolveAgainstThePage) {
  struct Case {
    const char* base;
    const char* reference;
    const char* resolved;
  };
  // In order: a relative name replaces the last path segment and keeps the port, a leading slash
  // keeps only scheme and host, a full address is taken as it stands, and file addresses follow
  // the first rule too.
  const Case cases[] = {
      {"http://h:8080/product/upgrade.html", "logo.png", "http://h:8080/product/logo.png"},
      {"http://h/a/b.html", "/c.html", "http://h/c.html"},
      {"http://h/a/b.html", "https://other/x", "https://other/x"},
      {"file:///srv/notes/a.html", "b.html", "file:///srv/notes/b.html"},
  };
  for (const Case& c : cases) EXPECT_EQ(qorviweb::ResolveUrl(c.base, c.reference), c.resolved) << c.reference;
}

TEST(WebPage, AClickedLinkIsReportedResolved) {
  WebPage page;
  std::string followed;
  page.OnAnchor([&](const std::string& url) { followed = url; });
  // The link is a block 40 high in a body without margin, so (10, 10) lies on it.
  page.LoadHtml("<body style='margin:0'><a href='next.html' style='display:block;height:40px'>next</a></body>",
                "file://" + kPages + "sample.html", 300, 200);
  page.MouseMove(10, 10);
  EXPECT_TRUE(page.OverLink());
  // Press and release at the same point make the click. The reported address has next.html in
  // place of the base's sample.html.
  page.MouseDown(10, 10);
  page.MouseUp(10, 10);
  EXPECT_EQ(followed, "file://" + kPages + "next.html");
}

}  // namespace
