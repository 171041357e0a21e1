#pragma once

#include <string>

#include "BmpFile.h"

namespace framix {

// quality 1 to 100.
bool WriteJpegFile(const std::string& nativePath, const Picture& picture, int quality);

}  // namespace framix
