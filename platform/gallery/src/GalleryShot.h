// The gallery's screenshot as the display shows it: the window with its
// pop-ups (the dropped list, the tooltip) over it. Each window is read back
// from the display on its own (X11) or from its back buffer (headless).
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace gallery {

class GalleryShot {
 public:
  // False when the window cannot be read back.
  bool Take(HWND window, const std::string& scratchPath);
  // Lays a pop-up's picture over the window's at its place on the screen.
  bool AddPopup(HWND popup, const std::string& scratchPath);
  bool Write(const std::string& pngPath) const;

 private:
  struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
  };
  static bool Read(HWND window, const std::string& scratchPath, Picture* picture);

  RECT rect_{};
  Picture picture_;
};

}  // namespace gallery
