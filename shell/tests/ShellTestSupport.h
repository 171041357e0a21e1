// Test folders of the shell's tests: config.ini and the application-data
// folder in a fresh temporary folder.
#pragma once

#include <string>

#include "TrakonDlg.h"

namespace shelltest {

// The folder (with a trailing slash), made on the first call.
const std::string& UseTestFolders();

// The main window's message handling without the start-up handshake.
class CBareMainWindow : public CTrakonDlg {
 protected:
  BOOL OnInitDialog() override { return CDialog::OnInitDialog(); }
};

}  // namespace shelltest
