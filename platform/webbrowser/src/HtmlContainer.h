// What the HTML engine needs from its surroundings: fonts, text measured and
// drawn with Pango, boxes, borders and pictures drawn with cairo, and the
// page's pictures and style sheets fetched through the page loader.
#pragma once

#include <cairo.h>
#include <litehtml/litehtml.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "PageLoader.h"
#include "PictureFetch.h"

typedef struct _PangoContext PangoContext;
typedef struct _PangoLayout PangoLayout;

namespace qorviweb {

class HtmlContainer final : public litehtml::document_container {
 public:
  explicit HtmlContainer(const PageLoader& loader);
  ~HtmlContainer();
  HtmlContainer(const HtmlContainer&) = delete;
  HtmlContainer& operator=(const HtmlContainer&) = delete;

  // The addresses of the pictures the document asked for that are not loaded yet.
  std::vector<std::string> PendingImages() const;
  // A picture that arrived; null when its address gave none.
  void SetImage(const std::string& url, Picture picture);
  // Called with the address of each picture the document asks for, as it asks.
  void OnPictureWanted(std::function<void(const std::string&)> handler) { m_onPictureWanted = std::move(handler); }
  void SetViewport(int width, int height);
  const std::string& Title() const { return m_title; }
  const std::string& BaseUrl() const { return m_baseUrl; }
  void SetBaseUrl(const std::string& url) { m_baseUrl = url; }
  const std::string& Cursor() const { return m_cursor; }
  // Called with the resolved address of a clicked link.
  void OnAnchor(std::function<void(const std::string&)> handler) { m_onAnchor = std::move(handler); }

  litehtml::uint_ptr create_font(const litehtml::tchar_t* faceName, int size, int weight, litehtml::font_style italic,
                                 unsigned int decoration, litehtml::font_metrics* fm) override;
  void delete_font(litehtml::uint_ptr font) override;
  int text_width(const litehtml::tchar_t* text, litehtml::uint_ptr font) override;
  void draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* text, litehtml::uint_ptr font,
                 litehtml::web_color color, const litehtml::position& pos) override;
  int pt_to_px(int pt) const override;
  int get_default_font_size() const override;
  const litehtml::tchar_t* get_default_font_name() const override;
  void draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) override;
  void load_image(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, bool redraw_on_ready) override;
  void get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, litehtml::size& sz) override;
  void draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) override;
  void draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders, const litehtml::position& draw_pos,
                    bool root) override;
  void set_caption(const litehtml::tchar_t* caption) override;
  void set_base_url(const litehtml::tchar_t* base_url) override;
  void link(const std::shared_ptr<litehtml::document>& doc, const litehtml::element::ptr& el) override;
  void on_anchor_click(const litehtml::tchar_t* url, const litehtml::element::ptr& el) override;
  void set_cursor(const litehtml::tchar_t* cursor) override;
  void transform_text(litehtml::tstring& text, litehtml::text_transform tt) override;
  void import_css(litehtml::tstring& text, const litehtml::tstring& url, litehtml::tstring& baseurl) override;
  // The engine's own split (words, each white-space character apart, each
  // unified CJK ideograph a word of its own), read from the UTF-8 text as it is.
  void split_text(const char* text, const std::function<void(const litehtml::tchar_t*)>& on_word,
                  const std::function<void(const litehtml::tchar_t*)>& on_space) override;
  void set_clip(const litehtml::position& pos, const litehtml::border_radiuses& bdr_radius, bool valid_x,
                bool valid_y) override;
  void del_clip() override;
  void get_client_rect(litehtml::position& client) const override;
  std::shared_ptr<litehtml::element> create_element(const litehtml::tchar_t* tag_name,
                                                    const litehtml::string_map& attributes,
                                                    const std::shared_ptr<litehtml::document>& doc) override;
  void get_media_features(litehtml::media_features& media) const override;
  void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override;

 private:
  struct Clip {
    litehtml::position box;
    litehtml::border_radiuses radii;
  };

  std::string ImageUrl(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl) const;
  cairo_surface_t* FindImage(const std::string& url) const;
  // Saves the context and limits it to the boxes that hide their overflow.
  void BeginClipped(cairo_t* cr) const;
  void DrawListMarker(cairo_t* cr, const litehtml::list_marker& marker) const;

  const PageLoader& m_loader;
  PangoContext* m_pango;
  PangoLayout* m_measure;  // words are measured in it one after another
  std::map<std::string, Picture> m_images;  // null while pending or when undecodable
  std::vector<std::string> m_pending;
  std::vector<Clip> m_clips;  // innermost last
  // Widths of the words measured so far, by font and text: pages repeat their words.
  std::unordered_map<std::string, int> m_widths;
  std::string m_widthKey;
  std::string m_title;
  std::string m_baseUrl;
  std::string m_cursor;
  int m_width = 800;
  int m_height = 600;
  std::function<void(const std::string&)> m_onAnchor;
  std::function<void(const std::string&)> m_onPictureWanted;
};

}  // namespace qorviweb
