// Start-up shared by the screenshot galleries.
#pragma once

#include <memory>
#include <string>

class CWinApp;
class CWnd;

namespace qt {

// Loads the texts of <language> ("english" or "chinese") from the program
// folder's language files and the current skin, and makes the desktop one
// monitor of width x height.
void StartGallery(const std::string& language, int width = 1280, int height = 800);

// A gallery's start: StartGallery, then the application object its windows
// run under, made the calling thread's for as long as it lives.
class GalleryApp {
 public:
  GalleryApp(const std::string& language, int width, int height);
  ~GalleryApp();
  GalleryApp(const GalleryApp&) = delete;
  GalleryApp& operator=(const GalleryApp&) = delete;

  bool Chinese() const { return chinese_; }

 private:
  bool chinese_;
  std::unique_ptr<CWinApp> app_;
};

// Pumps until the windows have settled: messages that post more messages,
// and the paints they cause.
void SettleGallery();

// Shows a window at (40, 40), lets it settle, writes <prefix>-<name>.png of
// it and hides it again; false when the picture could not be written.
bool ShotGalleryWindow(CWnd& window, const std::string& prefix, const char* name);

}  // namespace qt
