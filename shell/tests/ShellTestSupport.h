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

// A main window that counts the closes it was asked for and stays open.
template <class Base>
class CCloseCounting : public Base {
 public:
  int closes = 0;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_CLOSE) {
      ++closes;
      return 0;
    }
    return Base::WindowProc(message, wParam, lParam);
  }
};

// The English texts of the program folder for the life of the object; the
// language file before comes back after.
class EnglishTexts {
 public:
  EnglishTexts();
  ~EnglishTexts();
  EnglishTexts(const EnglishTexts&) = delete;
  EnglishTexts& operator=(const EnglishTexts&) = delete;

 private:
  CString previous_;
};

}  // namespace shelltest
