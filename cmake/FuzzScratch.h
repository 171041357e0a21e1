// A folder of the fuzz target's own under TMPDIR for the files it writes,
// made on first use and removed with its contents when the process exits.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

class FuzzScratch {
 public:
  static std::string Path(const std::string& name) { return (Folder() / name).string(); }

 private:
  static const std::filesystem::path& Folder() {
    static const FuzzScratch scratch;
    return scratch.folder_;
  }

  FuzzScratch() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qorvi-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    folder_ = pattern;
  }
  ~FuzzScratch() {
    std::error_code error;
    std::filesystem::remove_all(folder_, error);
  }

  std::filesystem::path folder_;
};
