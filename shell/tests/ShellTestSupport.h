// Test folders of the shell's tests: config.ini and the application-data
// folder in a fresh temporary folder.
#pragma once

#include <string>

namespace shelltest {

// The folder (with a trailing slash), made on the first call.
const std::string& UseTestFolders();

}  // namespace shelltest
