// The pictures of one page, fetched and decoded on a thread of their own
// while the page is still being parsed and laid out: the page's thread only
// waits for what has not arrived yet when it needs the sizes.
#pragma once

#include <cairo.h>

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qorviweb {

class PageLoader;

struct PictureDeleter {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
// A decoded picture; null for bytes that are no picture.
using Picture = std::unique_ptr<cairo_surface_t, PictureDeleter>;

// Bytes as a picture, or null when they are none.
Picture DecodePicture(const std::string& bytes);

class PictureFetch {
 public:
  explicit PictureFetch(const PageLoader& loader);
  // Waits for the fetch under way; what is still queued is dropped.
  ~PictureFetch();
  PictureFetch(const PictureFetch&) = delete;
  PictureFetch& operator=(const PictureFetch&) = delete;

  void Ask(const std::string& url);
  // Every picture asked for so far, once it has arrived, by address.
  std::map<std::string, Picture> WaitForAll();

 private:
  void Run();

  const PageLoader& m_loader;
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::vector<std::string> m_queued;
  std::map<std::string, Picture> m_arrived;
  size_t m_fetching = 0;
  bool m_stop = false;
  std::thread m_thread;
};

}  // namespace qorviweb
