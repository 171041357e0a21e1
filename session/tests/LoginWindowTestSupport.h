// Shared set-up of the login window tests: a language whose every text reads
// "T<number>" (formats keep their conversions), a manual clock, an
// application object whose profile holds the remembered lists, and the
// configuration switches the windows read.
#pragma once

#include <afxwin.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ConfigSelvoINI.h"
#include "qt/TestClock.h"

// Reaches the configuration store's keys that have no setter.
class ConfigSelvoINIPeer {
 public:
  static void SetInt(const wchar_t* section, const wchar_t* key, int value) {
    CConfigSelvoINI::GetInstance()->SetConfigInt(section, key, value);
  }
};

namespace logintest {

// The test language's text of `id`.
CString T(int id);
// The raw entries of a remembered list of the profile, most recent first.
std::vector<CString> ReadList(const wchar_t* section);
// The same as the boxes show them.
std::vector<CString> ShownList(const wchar_t* section);
// Replaces a list of the profile, first entry most recent.
void WriteList(const wchar_t* section, const std::vector<CString>& entries);
// Empties the three lists of the login window.
void ClearProfile();
// While it lives, the skin's folder is a temporary one that holds the
// default button pictures, so a button given them shows a picture.
class ButtonPictureTheme {
 public:
  ButtonPictureTheme();
  ~ButtonPictureTheme();

 private:
  CString m_strSaved;
  std::string m_strFolder;
};
// Whether a button of `dialog` is a text button as its template made it: no
// picture loaded, and the template's size kept.
::testing::AssertionResult IsTextOnlyButton(CWnd* dialog, int id);
// Test folders and language, empty lists, no auto login, the default port.
void PrepareLoginTest();

class LoginWindowFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  qt::ManualClock clock_;
  CWinApp app_{L"QorviLoginTest"};
};

}  // namespace logintest
