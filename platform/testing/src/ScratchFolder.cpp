#include "qt/ScratchFolder.h"

#include <stdlib.h>

#include <filesystem>
#include <system_error>

namespace qt {

std::string MakeScratchFolder(const char* stem) {
  std::string pattern = (std::filesystem::temp_directory_path() / stem).string() + "-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) throw std::system_error(errno, std::generic_category(), pattern);
  return pattern;
}

}  // namespace qt
