#include "ShellTestSupport.h"

#include <cstdlib>
#include <fstream>

#include "ConfigSelvoINI.h"

namespace shelltest {

const std::string& UseTestFolders() {
  static const std::string folder = [] {
    char pattern[] = "/tmp/shelltest-XXXXXX";
    const std::string made = std::string(mkdtemp(pattern)) + "/";
    setenv("XDG_CONFIG_HOME", (made + "appdata").c_str(), 1);
    std::ofstream(made + "config.ini") << "[CONFIG]\n";
    CString wide(made.c_str());
    CConfigSelvoINI::GetInstance()->SetFolder(wide, wide);
    return made;
  }();
  return folder;
}

}  // namespace shelltest
