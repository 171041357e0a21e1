/*
 * Turns addresses into cairo surfaces on a background thread while the caller goes on parsing. Ask
 * queues an address and starts the thread on first use; Run takes the whole queue as one batch,
 * fetches and decodes it without the lock, then moves the results into m_arrived. WaitForAll
 * blocks until both queue and batch are done and hands the results over. The loader is held by
 * reference and must outlive the object.
 */
#include "PictureFetch.h"

#include "qw/ThreadNames.h"

#include <span>
#include <utility>

#include "PageLoader.h"
#include "qw/ImageCodec.h"

namespace qorviweb {
namespace {

// Straight-alpha ARGB rows as a cairo surface (premultiplied).
cairo_surface_t* PremultipliedSurfaceOf(const qw::ArgbImage& image) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.width, image.height);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) return surface;
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < image.height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
    for (int x = 0; x < image.width; ++x) {
      const uint32_t argb = image.At(x, y);
      const uint32_t a = argb >> 24;
      // Cairo wants colours scaled by alpha: 0x80FF0000 has a = 128 and r = 255 * 128 / 255 = 128,
      // giving 0x80800000.
      const uint32_t r = ((argb >> 16) & 0xFF) * a / 255;
      const uint32_t g = ((argb >> 8) & 0xFF) * a / 255;
      const uint32_t b = (argb & 0xFF) * a / 255;
      row[x] = (a << 24) | (r << 16) | (g << 8) | b;
    }
  }
  cairo_surface_mark_dirty(surface);
  return surface;
}

}  // namespace

Picture DecodePicture(const std::string& bytes) {
  const auto decoded = qw::DecodeImage(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  if (!decoded || decoded->frames.empty()) return nullptr;
  Picture picture(PremultipliedSurfaceOf(decoded->frames.front()));
  // Cairo reports failure through an error surface, not a null pointer, so the status decides.
  if (cairo_surface_status(picture.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
  return picture;
}

PictureFetch::PictureFetch(const PageLoader& loader) : m_loader(loader) {}

PictureFetch::~PictureFetch() {
  {
    std::lock_guard lock(m_mutex);
    m_stop = true;
  }
  m_changed.notify_all();
  if (m_thread.joinable()) m_thread.join();
}

void PictureFetch::Ask(const std::string& url) {
  {
    std::lock_guard lock(m_mutex);
    m_queued.push_back(url);
    if (!m_thread.joinable()) m_thread = std::thread([this] { Run(); });
  }
  m_changed.notify_all();
}

std::map<std::string, Picture> PictureFetch::WaitForAll() {
  std::unique_lock lock(m_mutex);
  m_changed.wait(lock, [this] { return m_queued.empty() && m_fetching == 0; });
  return std::exchange(m_arrived, {});
}

// Fetches what was asked for in batches, all of a batch at once, and decodes
// each picture as its batch ends.
void PictureFetch::Run() {
  qw::NameCurrentThread("web-picture");
  std::unique_lock lock(m_mutex);
  while (true) {
    m_changed.wait(lock, [this] { return m_stop || !m_queued.empty(); });
    if (m_stop) return;
    std::vector<FetchRequest> batch;
    for (std::string& url : m_queued) batch.push_back({std::move(url), {}});
    m_queued.clear();
    // Covers the time when the queue is already empty but the batch has not arrived; without it
    // WaitForAll would return too early.
    m_fetching = batch.size();
    lock.unlock();
    m_loader.FetchAll(batch);
    std::map<std::string, Picture> decoded;
    // Bytes that do not decode still give their address an entry, with a null picture. An address
    // asked for twice in a batch ends as one entry.
    for (FetchRequest& request : batch) decoded[request.url] = DecodePicture(request.result.body);
    lock.lock();
    for (auto& [url, picture] : decoded) m_arrived[url] = std::move(picture);
    m_fetching = 0;
    m_changed.notify_all();
  }
}

}  // namespace qorviweb
