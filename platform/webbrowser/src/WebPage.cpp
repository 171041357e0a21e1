#include "WebPage.h"

#include <glib.h>
#include <litehtml/litehtml.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "MasterStyle.h"
#include "PictureFetch.h"

namespace qorviweb {
namespace {

// Layouts that may ask for more pictures before the page is shown as it is.
constexpr int kImageRounds = 3;

// A page in the fonts, sizes and weights that pages show most: the browser's
// own at its default size (text, bold, italic, headings, code) and the
// platform's pages at 13 px, with the Latin letters, digits and signs in each,
// so that a first page finds them loaded and measured.
constexpr const char kWarmUpPage[] =
    "<html><body><h1>升级 Upgrade A1</h1><h2>版本 Version B2</h2><h3>说明 Notes C3</h3>"
    "<p>本次升级修复了问题。 <b>粗体 Bold</b> <i>Italic</i> <code>code()</code> <a href=\"#\">link</a></p>"
    "<p>ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz 0123456789 .,;:!?'\"()[]{}-_/\\+*=%&amp;#@</p>"
    "<p><b>ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz 0123456789 .,;:!?()-/</b></p>"
    "<div style=\"font-family:'DejaVu Sans','WenQuanYi Micro Hei';font-size:13px\"><h1 style=\"font-size:17px\">"
    "客户端升级 Client upgrade</h1><p>ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz 0123456789 .,;:!?()-/ "
    "本次升级 <b>This release 6.1.0</b></p></div></body></html>";
constexpr int kWarmUpWidth = 400;
constexpr int kWarmUpHeight = 400;

std::string EscapeHtmlText(const std::string& text) {
  std::string escaped;
  for (char c : text) {
    switch (c) {
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      case '&': escaped += "&amp;"; break;
      case '"': escaped += "&quot;"; break;
      default: escaped += c;
    }
  }
  return escaped;
}

std::string ValidUtf8(std::string text) {
  if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return text;
  gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
  std::string result = valid;
  g_free(valid);
  return result;
}

bool PageStartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// What the fetched bytes are shown as: HTML as it is, a picture in a page,
// other text as preformatted text.
std::string PageSource(FetchResult&& fetched) {
  const std::string& type = fetched.contentType;
  if (PageStartsWith(type, "image/")) return "<html><body><img src=\"" + EscapeHtmlText(fetched.finalUrl) + "\"></body></html>";
  if (PageStartsWith(type, "text/plain")) return "<html><body><pre>" + EscapeHtmlText(ValidUtf8(fetched.body)) + "</pre></body></html>";
  return ValidUtf8(std::move(fetched.body));
}

// The browser's own style sheet, read once for every page of the process.
litehtml::context* MasterContext() {
  static litehtml::context context = [] {
    litehtml::context master;
    master.load_master_stylesheet(kMasterStyle);
    return master;
  }();
  return &context;
}

// Lets the page's container ask for its pictures as the document wants them.
class PictureHook {
 public:
  PictureHook(HtmlContainer& container, PictureFetch& pictures) : m_container(container) {
    m_container.OnPictureWanted([&pictures](const std::string& url) { pictures.Ask(url); });
  }
  ~PictureHook() { m_container.OnPictureWanted(nullptr); }
  PictureHook(const PictureHook&) = delete;
  PictureHook& operator=(const PictureHook&) = delete;

 private:
  HtmlContainer& m_container;
};

struct FreeDeleter {
  void operator()(void* block) const { std::free(block); }
};

// A thread's own heap grows by the page, a system call and a first touch for
// each, and a large page of text grows it by thousands of pages. Here it
// grows in blocks just below the size malloc maps on its own, each touched
// once, by room for two large pages: the one shown and the next one loading
// (a 200 KB page of text takes about 24 MB). The last block, at the heap's
// free end, stays until the thread ends, so that the others, freed, are kept
// as one free block for the pages to come instead of joining that end, which
// would be handed back to the system.
void ReserveThreadHeap() {
  constexpr size_t kReserveBytes = 56u << 20;
  constexpr size_t kBlockBytes = 96u << 10;
  thread_local std::unique_ptr<void, FreeDeleter> t_heapEnd;
  if (t_heapEnd) return;
  std::vector<void*> blocks;
  blocks.reserve(kReserveBytes / kBlockBytes);
  for (size_t reserved = 0; reserved < kReserveBytes; reserved += kBlockBytes) {
    void* block = std::malloc(kBlockBytes);
    if (!block) break;
    // Not zeros: malloc and a zeroing fold into calloc, which leaves fresh pages untouched.
    std::memset(block, 0xA5, kBlockBytes);
    blocks.push_back(block);
  }
  if (blocks.empty()) return;
  t_heapEnd.reset(blocks.back());
  blocks.pop_back();
  for (void* block : blocks) std::free(block);
}

// Lays out and draws the warm-up page on the calling thread, on a canvas of
// the given size.
void DrawWarmUpPage(int width, int height) {
  WebPage page;
  page.RestrictToFiles();
  page.LoadHtml(kWarmUpPage, "file:///", width, height);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_t* cr = cairo_create(surface);
  page.Draw(cr, 0, width, height);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

}  // namespace

void WarmUpEngine() {
  ReserveThreadHeap();
  InitFetchLibrary();
  DrawWarmUpPage(kWarmUpWidth, kWarmUpHeight);
}

void WarmUpDrawing(int width, int height) {
  thread_local bool t_warm = false;
  if (t_warm) return;
  t_warm = true;
  DrawWarmUpPage(std::max(width, 1), std::max(height, 1));
}

std::string ErrorPageHtml(const std::string& url, const std::string& reason) {
  return "<html><head><title>无法显示此页 / Cannot show this page</title><style>"
         "body{font-family:'DejaVu Sans','WenQuanYi Micro Hei';color:#333;background:#fff;margin:24px}"
         "h1{font-size:18px;color:#b22;margin:0 0 12px 0}p{font-size:13px;margin:6px 0}"
         ".url{color:#555}</style></head><body>"
         "<h1>无法显示此页 / Cannot show this page</h1>"
         "<p class=\"url\">" + EscapeHtmlText(ValidUtf8(url)) + "</p>"
         "<p>" + EscapeHtmlText(ValidUtf8(reason)) + "</p></body></html>";
}

WebPage::WebPage() = default;

WebPage::~WebPage() {
  // The document goes before the container that made its fonts.
  m_document.reset();
}

bool WebPage::Load(const std::string& url, int width, int height) {
  FetchResult fetched = m_loader.Fetch(url);
  m_url = fetched.finalUrl.empty() ? url : fetched.finalUrl;
  m_error = fetched.ok ? std::string() : fetched.error;
  if (!fetched.ok) {
    Build(ErrorPageHtml(url, fetched.error), width, height);
    return false;
  }
  Build(PageSource(std::move(fetched)), width, height);
  return true;
}

void WebPage::LoadHtml(const std::string& html, const std::string& baseUrl, int width, int height) {
  m_url = baseUrl;
  m_error.clear();
  Build(ValidUtf8(html), width, height);
}

void WebPage::Build(const std::string& html, int width, int height) {
  m_document.reset();
  m_container = std::make_unique<HtmlContainer>(m_loader);
  m_container->SetBaseUrl(m_url);
  if (m_onAnchor) m_container->OnAnchor(m_onAnchor);
  m_container->SetViewport(width, height);
  // Pictures are fetched and decoded while the page is parsed; the layout
  // waits for those asked so far. One asked for while the page is laid out is
  // waited for and the page laid out again.
  PictureFetch pictures(m_loader);
  const PictureHook hook(*m_container, pictures);
  m_document = litehtml::document::createFromString(html.c_str(), m_container.get(), MasterContext());
  for (int round = 0; round < kImageRounds && m_document; ++round) {
    for (auto& [url, picture] : pictures.WaitForAll()) m_container->SetImage(url, std::move(picture));
    Render(width, height);
    if (m_container->PendingImages().empty()) break;
  }
}

void WebPage::Layout(int width, int height) {
  if (m_document && std::max(width, 1) == m_width && std::max(height, 1) == m_height) return;
  Render(width, height);
}

void WebPage::Render(int width, int height) {
  if (!m_container) return;
  m_width = std::max(width, 1);
  m_height = std::max(height, 1);
  m_container->SetViewport(width, height);
  if (m_document) m_document->render(m_width);
}

void WebPage::Draw(cairo_t* cr, int scrollY, int width, int height) {
  cairo_save(cr);
  cairo_rectangle(cr, 0, 0, width, height);
  cairo_clip(cr);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  if (m_document) {
    litehtml::position clip(0, scrollY, width, height);
    m_document->draw(reinterpret_cast<litehtml::uint_ptr>(cr), 0, -scrollY, &clip);
  }
  cairo_restore(cr);
}

int WebPage::Height() const { return m_document ? m_document->height() : 0; }

std::string WebPage::Title() const { return m_container ? m_container->Title() : std::string(); }

bool WebPage::MouseMove(int x, int y) {
  litehtml::position::vector redraw;
  return m_document && m_document->on_mouse_over(x, y, x, y, redraw);
}

bool WebPage::MouseDown(int x, int y) {
  litehtml::position::vector redraw;
  return m_document && m_document->on_lbutton_down(x, y, x, y, redraw);
}

bool WebPage::MouseUp(int x, int y) {
  litehtml::position::vector redraw;
  return m_document && m_document->on_lbutton_up(x, y, x, y, redraw);
}

bool WebPage::OverLink() const { return m_container && m_container->Cursor() == "pointer"; }

void WebPage::OnAnchor(std::function<void(const std::string&)> handler) {
  m_onAnchor = std::move(handler);
  if (m_container) m_container->OnAnchor(m_onAnchor);
}

}  // namespace qorviweb
