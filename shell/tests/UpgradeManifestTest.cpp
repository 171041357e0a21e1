/*
 * Checks how CUpgradeManifest reads upgrade.ini, writes it back and picks an installer, and when
 * and with which arguments the application starts the upgrade program. The manifest tests write
 * the file into a temporary folder and read it through a fresh object, so each result comes from
 * the file and not from earlier state. The upgrade test works on the real program folder and the
 * shared login, sets both aside and puts them back before its first fatal check. Process starts
 * are captured by a recorder and compared argument by argument.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "LoginInfo.h"
#include "UpgradeManifest.h"
#include "VekClientApp.h"
#include "qt/ProcessRecorder.h"
#include "qw/Profile.h"

namespace fs = std::filesystem;

namespace {

class UpgradeManifestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running at the same time apart. Tests within one run
    // share the path, so each has to remove it at the end.
    folder_ = fs::temp_directory_path() / ("upgrade-test-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
  }
  void TearDown() override {
    // Flushed while the folder still exists, since the next test writes its own upgrade.ini under
    // the same path.
    qw::FlushProfileFiles();
    fs::remove_all(folder_);
  }

  // Replaces the whole file; the temporary stream closes it before the call returns, so a
  // following Read sees the full text.
  void WriteManifest(const std::string& text) { std::ofstream(folder_ / "upgrade.ini") << text; }
  // Passes the folder with its trailing slash and never calls SetProduct, so no installer is
  // looked for.
  CUpgradeManifest Read() {
    CUpgradeManifest manifest;
    manifest.Read(CString((folder_.string() + "/").c_str()));
    return manifest;
  }

  fs::path folder_;
};

}  // namespace

TEST_F(UpgradeManifestTest, InstalledVersionIsTheLeadingNumber) {
  const struct {
    const char* version;
    int expected;
  } cases[] = {{"6110001", 6110001}, {"6110001.2 beta", 6110001}, {"", 0}, {"V6", 0}, {" 42", 42}};
  // Reading stops at the first character that is no digit, so "6110001.2 beta" gives 6110001. Text
  // that does not begin with a number, such as "V6", gives 0, and the blank before 42 does no
  // harm.
  for (const auto& c : cases) {
    WriteManifest(std::string("[PRODUCT]\nVERSION=") + c.version + "\n");
    EXPECT_EQ(Read().GetVersion(), c.expected) << c.version;
  }
  fs::remove(folder_ / "upgrade.ini");
  EXPECT_EQ(Read().GetVersion(), 0) << "no manifest";
}

TEST_F(UpgradeManifestTest, EverySectionIsReadWithItsKeys) {
  std::string text = "[PRODUCT]\nVERSION=7\n[product]\nVERSION=a\n";
  const std::string longName = "a-file-name-well-beyond-thirty-one-characters.so";
  text += "[" + longName + "]\nVERSION=9.1\nFILE_LENGTH=77\n";
  // Enough sections that their names overflow the first 4096-character list.
  for (int n = 0; n < 300; ++n) text += "[file-" + std::to_string(n) + ".dll]\nVERSION=" + std::to_string(n) + "\n";
  WriteManifest(text);
  const CUpgradeManifest manifest = Read();
  // 300 numbered files, the long name and the lower-case product make 302; PRODUCT itself is not
  // counted.
  EXPECT_EQ(manifest.GetFileCount(), 302);
  ASSERT_NE(manifest.FindFile("product"), nullptr) << "PRODUCT in another case is a file";
  // The full name still finds the entry, although only its first 31 characters are kept.
  const tagUpgradeFile* longFile = manifest.FindFile(longName);
  ASSERT_NE(longFile, nullptr);
  EXPECT_EQ(std::string(longFile->szName), longName.substr(0, 31));
  EXPECT_STREQ(longFile->szVersion, "") << "its keys are asked under the cut name";
  // 0 for the length and -1 for a version number are what a key that is not found reads as.
  EXPECT_EQ(longFile->nFileLength, 0);
  EXPECT_EQ(longFile->nMainVer, -1);
  CString version;
  EXPECT_TRUE(manifest.GetFileVersion(L"file-299.dll", version));
  EXPECT_EQ(version, CString(L"299"));
  EXPECT_EQ(manifest.IsFileVersionDifferent(L"file-299.dll", L"299"), 0);
  EXPECT_EQ(manifest.IsFileVersionDifferent(L"file-299.dll", L"300"), 1);
  // A file that the manifest does not list counts as different, whatever version is asked for.
  EXPECT_EQ(manifest.IsFileVersionDifferent(L"missing.dll", L"1"), 1);
}

// The writer leaves the three version numbers out, so they read back as -1.
TEST_F(UpgradeManifestTest, WritingKeepsTheFileKeysButNotTheVersionNumbers) {
  WriteManifest("[PRODUCT]\nVERSION=5\n[core.so]\nVERSION=1.2\nPATH=lib\nSHA1=ab\nFILE_LENGTH=10\n"
                "MAIN_VER=3\nFUN_VER=4\nFUN_SUB_VER=5\n");
  CUpgradeManifest manifest = Read();
  EXPECT_EQ(manifest.FindFile("core.so")->nMainVer, 3);
  // Takes no path: the text goes back to the folder the manifest was read from, which is where the
  // next Read finds it.
  manifest.Write();
  const CUpgradeManifest again = Read();
  EXPECT_EQ(again.GetVersion(), 5);
  const tagUpgradeFile* file = again.FindFile("core.so");
  ASSERT_NE(file, nullptr);
  EXPECT_STREQ(file->szVersion, "1.2");
  EXPECT_STREQ(file->szPath, "lib");
  EXPECT_STREQ(file->szSha1, "ab");
  EXPECT_EQ(file->nFileLength, 10);
  EXPECT_EQ(file->nMainVer, -1);
  EXPECT_EQ(file->nFunVer, -1);
  EXPECT_EQ(file->nFunSubVer, -1);
}

// The parameters go to the upgrade program as they stand, without quotes: an
// address with a blank is split there as any command line is.
TEST(RunUpgrade, StartsTheUpgradeProgramWithItsParametersOnlyWhenOffered) {
  // The build's stand-in upgrade program in the program folder is set aside
  // while the test plays with a program of its own.
  wchar_t self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  const fs::path program = fs::path(std::string(CStringA(self))).parent_path() / "Upgrade" / "Upgrade.exe";
  const fs::path aside = program.parent_path().string() + ".aside";
  std::error_code missing;
  // The error code version does not throw, so a program folder without an Upgrade folder is no
  // failure here.
  fs::rename(program.parent_path(), aside, missing);

  qt::ProcessRecorder recorder;
  CVekClientApp* app = CVekClientApp::GetInstance();
  EXPECT_TRUE(app->RunUpgrade()) << "nothing offered, nothing to start";
  EXPECT_TRUE(recorder.Launches().empty());
  // From here on the application tries to start the program. The folder has been moved away, so
  // this first try has to fail.
  app->SetUpgradeAvailable();
  EXPECT_FALSE(app->RunUpgrade()) << "a start that fails is told";
  EXPECT_TRUE(recorder.Launches().empty()) << "without the upgrade program the start only fails";

  fs::create_directories(program.parent_path());
  std::ofstream(program) << "#!/bin/sh\n";
  // The file needs the execute right to count as a program that can be started.
  fs::permissions(program, fs::perms::owner_all);
  CLoginInfo* login = CLoginInfo::GetInstance();
  const CString oldAddr = login->GetServerAddr();
  const uint16_t oldPort = login->GetServerPort();
  login->SetLogin(L"10.0.0.5 backup", 6609, L"", L"u");
  app->RunUpgrade();
  // Login and folder are restored before the ASSERT lines, because a failing one leaves the test
  // at once.
  login->SetLogin(oldAddr, oldPort, L"", L"");
  fs::remove_all(program.parent_path());
  fs::rename(aside, program.parent_path(), missing);
  const auto launches = recorder.Launches();
  ASSERT_EQ(launches.size(), 1u);
  const qw::LaunchRequest& launch = launches[0];
  EXPECT_NE(launch.program.find("Upgrade/Upgrade.exe"), std::string::npos) << launch.program;
  // The parameters form one string, and the blank in the address cuts it in two: the first part
  // ends with the address up to the blank, the second begins with "backup" and the port. With the
  // program itself that makes three.
  ASSERT_EQ(launch.argv.size(), 3u);
  EXPECT_EQ(launch.argv[1], "test_shell;lumbo;10.0.0.5");
  EXPECT_EQ(launch.argv[2], "backup,6609;lumbo;" + std::to_string(app->GetAppInfo().nWebPort));
}

TEST_F(UpgradeManifestTest, TheInstallerScanKeepsTheNewestInstaller) {
  const fs::path install = folder_ / "INSTALL";
  fs::create_directories(install / "folder.exe");
  // An hour back, so that even the folder's time, 20 seconds later, still lies in the past.
  const auto base = fs::file_time_type::clock::now() - std::chrono::hours(1);
  struct Installer {
    const char* name;
    const char* content;
    std::chrono::milliseconds age;  // after `base`
  };
  // b is newest; c is later than b by less than half a second, so b stays;
  // the folder is newest of all but is no file.
  const Installer installers[] = {{"a.exe", "old", std::chrono::milliseconds(0)},
                                  {"b.exe", "hello", std::chrono::milliseconds(2000)},
                                  {"c.exe", "later", std::chrono::milliseconds(2400)},
                                  {"notes.txt", "x", std::chrono::milliseconds(9000)}};
  for (const Installer& installer : installers) {
    std::ofstream(install / installer.name) << installer.content;
    // Set after the content is written, because writing would move the time to now.
    fs::last_write_time(install / installer.name, base + installer.age);
  }
  fs::last_write_time(install / "folder.exe", base + std::chrono::seconds(20));
  WriteManifest("[PRODUCT]\nVERSION=5\n");

  CUpgradeManifest manifest;
  // Has to come before Read, which does the scan only when the flag is already set.
  manifest.SetProduct(L"", TRUE);
  manifest.Read(CString((folder_.string() + "/").c_str()));
  const tagUpgradeFile installer = manifest.GetInstallerInfo();
  EXPECT_STREQ(installer.szName, "b.exe");
  // The length and the SHA-1 below are those of the five bytes "hello", which shows that b.exe
  // itself was read.
  EXPECT_EQ(installer.nFileLength, 5);
  EXPECT_STREQ(installer.szSha1, "aaf4c61ddcc5e8a2dabede0f3b482cd9aea9434d");

  // Without the flag, as in this program, nothing is scanned.
  EXPECT_STREQ(Read().GetInstallerInfo().szName, "");
}
