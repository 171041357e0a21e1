/*
 * Gives the shell's tests a private configuration folder and English texts. The folder is made
 * once per process and shared by its tests, while the language file is switched only for the
 * lifetime of an EnglishTexts object.
 */
#include "ShellTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "ConfigSelvoINI.h"
#include "Language.h"
#include "qt/ScratchFolder.h"

namespace shelltest {

const std::string& UseTestFolders() {
  // The static's initializer runs on the first call only, so later calls neither empty config.ini
  // nor redirect the configuration again.
  static const std::string folder = [] {
    const std::string made = qt::MakeScratchFolder("shelltest") + "/";
    setenv("XDG_CONFIG_HOME", (made + "appdata").c_str(), 1);
    std::ofstream(made + "config.ini") << "[CONFIG]\n";
    CString wide(made.c_str());
    CConfigSelvoINI::GetInstance()->SetFolder(wide, wide);
    return made;
  }();
  return folder;
}

EnglishTexts::EnglishTexts() : previous_(CLanguage::GetInstance()->GetLangFile()) {
  const char* programDir = std::getenv("QORVI_PROGRAM_DIR");
  if (programDir == nullptr) {
    ADD_FAILURE() << "QORVI_PROGRAM_DIR is not set";
    return;
  }
  CLanguage::GetInstance()->SetLangFile(CString(programDir) + L"/Language/english");
}

EnglishTexts::~EnglishTexts() { CLanguage::GetInstance()->SetLangFile(previous_); }

}  // namespace shelltest
