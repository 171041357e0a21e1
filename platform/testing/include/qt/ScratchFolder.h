// Folders for a test's own files. They are made below $TMPDIR, which CTest
// gives each test program for itself and removes after it.
#pragma once

#include <string>

namespace qt {

// A new, empty folder: `stem`, a dash and a unique suffix. Throws when none
// can be made.
std::string MakeScratchFolder(const char* stem);

}  // namespace qt
