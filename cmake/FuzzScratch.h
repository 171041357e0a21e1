// A folder of the fuzz target's own under TMPDIR for the files it writes,
// made on first use and removed with its contents when the process exits.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

class FuzzScratch {
 public:
  static std::string Path(const std::string& name) { return (Folder() / name).string(); }

  // Points the home and the per-user folders at the scratch folder, so what
  // the code under test keeps per user stays out of the real home.
  static void UseAsHome() {
    const std::string home = Folder().string();
    for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"}) {
      setenv(variable, home.c_str(), 1);
    }
  }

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
