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

// A bare main window that counts the closes asked of it instead of closing.
class CClosingMainWindow : public CBareMainWindow {
 public:
  int closes = 0;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_CLOSE) {
      ++closes;
      return 0;
    }
    return CTrakonDlg::WindowProc(message, wParam, lParam);
  }
};

}  // namespace shelltest
