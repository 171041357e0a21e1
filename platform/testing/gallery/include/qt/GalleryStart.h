// Start-up shared by the screenshot galleries.
#pragma once

#include <string>

namespace qt {

// Loads the texts of <language> ("english" or "chinese") from the program
// folder's language files and the current skin, and makes the desktop one
// monitor of width x height.
void StartGallery(const std::string& language, int width = 1280, int height = 800);

}  // namespace qt
