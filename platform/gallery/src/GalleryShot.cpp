#include "GalleryShot.h"

#include <png.h>

#include <algorithm>
#include <cstdio>

#include "qw/Presenter.h"

namespace gallery {

bool GalleryShot::Read(HWND window, const std::string& scratchPath, Picture* picture) {
  const bool written = qw::RunningPresenter() == qw::PresenterKind::X11
                           ? qw::ScreenshotShownWindow(window, scratchPath.c_str())
                           : qw::ScreenshotWindow(window, scratchPath.c_str());
  if (!written) return false;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  bool read = png_image_begin_read_from_file(&image, scratchPath.c_str()) != 0;
  if (read) {
    image.format = PNG_FORMAT_BGRA;
    picture->width = static_cast<int>(image.width);
    picture->height = static_cast<int>(image.height);
    picture->pixels.assign(static_cast<size_t>(picture->width) * static_cast<size_t>(picture->height), 0);
    read = png_image_finish_read(&image, nullptr, picture->pixels.data(), 0, nullptr) != 0;
  }
  png_image_free(&image);
  std::remove(scratchPath.c_str());
  return read;
}

bool GalleryShot::Take(HWND window, const std::string& scratchPath) {
  return GetWindowRect(window, &rect_) && Read(window, scratchPath, &picture_);
}

bool GalleryShot::AddPopup(HWND popup, const std::string& scratchPath) {
  RECT place{};
  Picture layer;
  if (!GetWindowRect(popup, &place) || !Read(popup, scratchPath, &layer)) return false;
  const int dx = place.left - rect_.left;
  const int dy = place.top - rect_.top;
  for (int y = std::max(0, -dy); y < layer.height && y + dy < picture_.height; ++y) {
    for (int x = std::max(0, -dx); x < layer.width && x + dx < picture_.width; ++x) {
      picture_.pixels[static_cast<size_t>(y + dy) * picture_.width + static_cast<size_t>(x + dx)] =
          layer.pixels[static_cast<size_t>(y) * layer.width + static_cast<size_t>(x)];
    }
  }
  return true;
}

bool GalleryShot::Write(const std::string& pngPath) const {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture_.width);
  image.height = static_cast<png_uint_32>(picture_.height);
  image.format = PNG_FORMAT_BGRA;
  const bool written =
      png_image_write_to_file(&image, pngPath.c_str(), 0, picture_.pixels.data(), 0, nullptr) != 0;
  png_image_free(&image);
  return written;
}

}  // namespace gallery
