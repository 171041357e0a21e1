/*
 * Prepares the surroundings in which the login windows run under test and gives the tests a way
 * into the remembered lists. The fixture sets the registry key before PrepareLoginTest empties the
 * lists, because recent-file lists are stored through the application object's profile. Reading
 * and writing use the same list layout, so each finds what the other has stored. Apart from that,
 * ButtonPictureTheme swaps the theme folder while it lives, so that IsTextOnlyButton can tell a
 * button without a picture from one whose file is missing.
 */
#include "LoginWindowTestSupport.h"

#include <afxadv.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "CxButton.h"
#include "ImgBase.h"
#include "Language.h"
#include "PathManager.h"
#include "MRUComboBox.h"
#include "SessionTestSupport.h"
#include "qt/Pump.h"
#include "qt/ScratchFolder.h"

namespace logintest {

namespace {

// Texts used as formats, with the conversions their callers pass.
const std::set<int> kFormatsOfTwo = {33046, 33047, 33048, 33049};
// A text in this set gets one conversion, so 10157 reads "T10157 %d" and the caller's argument
// still shows up.
const std::set<int> kFormatsOfOne = {10157, 39653};

void UseLoginTestLanguage() {
  // Being static, the path is made and the file written once per process. Later calls only select
  // it again.
  static std::string path;
  if (path.empty()) {
    path = qt::MakeScratchFolder("logintest-lang") + "/test.ini";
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
  // WriteList must use the same section and entry format, or the two would not meet in the
  // profile.
  CRecentFileList list(1, CMRUComboBox::ProfileSectionOf(section), L"#%d", 30, 30);
  list.ReadList();
  std::vector<CString> entries;
  // GetSize is the capacity of the list, not the number in use, so unused slots come back empty
  // and are skipped.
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
  // Add puts its entry at the front, so the entries are fed in backwards: for {a, b} first b, then
  // a. The list was never read before, so old entries are replaced, and an empty vector clears the
  // section.
  for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) list.Add(*entry);
  list.WriteList();
}

// A 2 x 2 grey picture in the BMP format, whatever its name says.
void WriteGreyPicture(const std::string& path) {
  const unsigned char header[54] = {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 2, 0, 0, 0, 2, 0,
                                    0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                    0, 0, 0, 0};
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(header), sizeof(header));
  // Two pixels of three bytes each, then two zeros, because BMP rows are padded to a multiple of
  // four bytes.
  const unsigned char row[8] = {128, 128, 128, 128, 128, 128, 0, 0};
  for (int y = 0; y < 2; ++y) file.write(reinterpret_cast<const char*>(row), sizeof(row));
}

ButtonPictureTheme::ButtonPictureTheme() : m_strSaved(CPathManager::GetInstance()->m_strThemeFolder) {
  std::string pattern = (std::filesystem::temp_directory_path() / "buttontheme-XXXXXX").string();
  m_strFolder = std::string(mkdtemp(pattern.data())) + "/";
  for (const char* name : {"btn_bk.jpg", "btn_bk_over.jpg", "btn_bk_unenable.jpg"}) WriteGreyPicture(m_strFolder + name);
  CPathManager::GetInstance()->m_strThemeFolder = CString(m_strFolder.c_str());
}

ButtonPictureTheme::~ButtonPictureTheme() {
  // The old folder is back in place before the files go. The error_code form keeps remove_all from
  // throwing out of a destructor.
  CPathManager::GetInstance()->m_strThemeFolder = m_strSaved;
  std::error_code ignored;
  std::filesystem::remove_all(m_strFolder, ignored);
}

::testing::AssertionResult IsTextOnlyButton(CWnd* dialog, int id) {
  // Null covers both a missing control and one that is not a CCxButton.
  auto* button = dynamic_cast<CCxButton*>(dialog->GetDlgItem(id));
  if (button == nullptr) return ::testing::AssertionFailure() << id << " is no picture button";
  if (button->GetImage(CCxButton::kNormal)->IsValid()) return ::testing::AssertionFailure() << id << " has a picture";
  CRect rect;
  button->GetClientRect(&rect);
  if (rect.IsRectEmpty()) return ::testing::AssertionFailure() << id << " was sized to a missing picture";
  return ::testing::AssertionSuccess();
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

// Works off messages that are still queued, so none is left for the next test.
void LoginWindowFixture::TearDown() { qt::PumpUntilIdle(); }

}  // namespace logintest
