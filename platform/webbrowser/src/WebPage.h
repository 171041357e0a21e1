// One loaded page: fetched, parsed, with its pictures and style sheets, laid
// out at a width and drawn into a cairo context. A page that cannot be
// fetched becomes the error page. Not thread-safe: one thread at a time.
#pragma once

#include <cairo.h>

#include <functional>
#include <memory>
#include <string>

#include "HtmlContainer.h"
#include "PageLoader.h"

namespace litehtml {
class document;
}  // namespace litehtml

namespace qorviweb {

class WebPage {
 public:
  WebPage();
  ~WebPage();
  WebPage(const WebPage&) = delete;
  WebPage& operator=(const WebPage&) = delete;

  // Fetches and lays out the page at `width`; false when it became the error page.
  bool Load(const std::string& url, int width, int height);
  // The page from text, its relative addresses taken from `baseUrl`.
  void LoadHtml(const std::string& html, const std::string& baseUrl, int width, int height);
  // Lays the page out again at a new size.
  void Layout(int width, int height);
  // Draws the part of the page from `scrollY` down into a width x height area at the origin.
  void Draw(cairo_t* cr, int scrollY, int width, int height);

  int Height() const;
  const std::string& Url() const { return m_url; }
  std::string Title() const;
  const std::string& Error() const { return m_error; }
  // Mouse over and clicks in page coordinates; true when the page must be drawn again.
  bool MouseMove(int x, int y);
  bool MouseDown(int x, int y);
  bool MouseUp(int x, int y);
  bool OverLink() const;
  void OnAnchor(std::function<void(const std::string&)> handler);
  void RestrictToFiles() { m_loader.RestrictToFiles(); }
  void SetCancel(std::shared_ptr<const std::atomic<bool>> cancel) { m_loader.SetCancel(std::move(cancel)); }

 private:
  void Build(const std::string& html, int width, int height);
  void Render(int width, int height);

  PageLoader m_loader;
  std::unique_ptr<HtmlContainer> m_container;
  std::shared_ptr<litehtml::document> m_document;
  std::string m_url;
  std::string m_error;
  int m_width = 0;  // the size laid out at
  int m_height = 0;
  std::function<void(const std::string&)> m_onAnchor;
};

// Makes what every page of the process shares: the fetch library, the
// browser's style sheet, and the fonts of both scripts found and opened, by
// laying out and drawing a small page; and what the calling thread keeps for
// its own pages: its heap grown to a large page's size and its font map.
// Safe on any thread; a program runs it at start-up on the page worker its
// first page will load on (PageWorker::StartSpare), so that page does not wait.
void WarmUpEngine();

// Makes what a thread that draws pages keeps of its own, once a thread: its
// font map with the fonts of both scripts opened and their glyphs drawn, and
// its heap grown by a canvas of width x height. A window runs it on its first
// navigation, while the page loads on the worker, so that the first paint
// does not pay for it.
void WarmUpDrawing(int width, int height);

// The page shown when an address cannot be shown, with the reason.
std::string ErrorPageHtml(const std::string& url, const std::string& reason);

}  // namespace qorviweb
