#include "LoginWindowTestSupport.h"

#include <afxadv.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <string>

#include "Language.h"
#include "MRUComboBox.h"
#include "SessionTestSupport.h"
#include "qt/Pump.h"

namespace logintest {

namespace {

// Texts used as formats, with the conversions their callers pass.
const std::set<int> kFormatsOfTwo = {33046, 33047, 33048, 33049};
const std::set<int> kFormatsOfOne = {10157, 39653};

void UseLoginTestLanguage() {
  static std::string path;
  if (path.empty()) {
    char pattern[] = "/tmp/logintest-lang-XXXXXX";
    path = std::string(mkdtemp(pattern)) + "/test.ini";
    std::ofstream file(path);
    file << "[STRING]\n";
    for (int id = 10000; id < 70000; ++id) {
      file << id << "=T" << id;
      if (kFormatsOfTwo.count(id)) file << " %d-%d";
      if (kFormatsOfOne.count(id)) file << " %d";
      file << "\n";
    }
  }
  CLanguage::GetInstance()->SetLangFile(CString(path.c_str()));
}

}  // namespace

CString T(int id) {
  CString text;
  return CLanguage::GetInstance()->GetText(text, id);
}

std::vector<CString> ReadList(const wchar_t* section) {
  CRecentFileList list(1, CMRUComboBox::ProfileSectionOf(section), L"#%d", 30, 30);
  list.ReadList();
  std::vector<CString> entries;
  for (int i = 0; i < list.GetSize(); ++i) {
    if (!list[i].IsEmpty()) entries.push_back(list[i]);
  }
  return entries;
}

std::vector<CString> ShownList(const wchar_t* section) {
  std::vector<CString> shown;
  for (const CString& entry : ReadList(section)) shown.push_back(CMRUComboBox::ShownText(entry));
  return shown;
}

void WriteList(const wchar_t* section, const std::vector<CString>& entries) {
  CRecentFileList list(1, CMRUComboBox::ProfileSectionOf(section), L"#%d", 30, 30);
  for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) list.Add(*entry);
  list.WriteList();
}

void ClearProfile() {
  for (const wchar_t* section : {L"ip", L"user", L"user-psw-ip"}) WriteList(section, {});
}

void LoginWindowFixture::SetUp() {
  app_.SetRegistryKey(L"QorviLoginTest");
  PrepareLoginTest();
}

void PrepareLoginTest() {
  sessiontest::UseTestFolders();
  UseLoginTestLanguage();
  ClearProfile();
  CConfigSelvoINI::GetInstance()->SetAutoLogin(0);
  CConfigSelvoINI::GetInstance()->SetDirPort(6605);
}

void LoginWindowFixture::TearDown() { qt::PumpUntilIdle(); }

}  // namespace logintest
