#pragma once

#include <string>

#include "BmpFile.h"

extern "C" {
#include <libavutil/frame.h>
}

namespace framix {

// A decoded picture as BGR rows at its own size.
bool ConvertToBgr(const AVFrame& frame, Picture& picture);
// A path in the ANSI code page as a path of this system.
std::string NativePathOfAnsi(const char* ansiPath);

}  // namespace framix
