/*
 * Tests CRecentFileList: the order and identity of its paths, the shortened names it displays, and
 * its storage in the application profile. Add puts a path at the front, and Entries reads the list
 * back from newest to oldest. The plain tests work in memory only. The profile tests run under a
 * fixture that points XDG_CONFIG_HOME at a temporary folder, where WriteList and ReadList do their
 * work through the CWinApp member.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "afxadv.h"
#include "qw/Profile.h"

namespace {

std::vector<CString> Entries(CRecentFileList& list) {
  std::vector<CString> entries;
  // GetSize is the fixed capacity, not the number of paths in use, so unused slots show up as
  // empty strings at the end.
  for (int i = 0; i < list.GetSize(); ++i) entries.push_back(list[i]);
  return entries;
}

TEST(RecentFileList, AddingAnExistingPathMovesItToTheFrontIgnoringCaseAndSlashes) {
  CRecentFileList list(1, L"Recent", L"File%d", 4);
  list.Add(L"C:\\data\\one.txt");
  list.Add(L"C:\\data\\two.txt");
  list.Add(L"C:\\data\\three.txt");
  // Matches the first path apart from case and slashes. It moves to the front in its new spelling
  // and no second entry appears.
  list.Add(L"c:/DATA/one.TXT");
  EXPECT_EQ(Entries(list), (std::vector<CString>{L"c:/DATA/one.TXT", L"C:\\data\\three.txt", L"C:\\data\\two.txt", L""}));
}

TEST(RecentFileList, AFullListDropsTheOldestAndRemoveClosesTheGap) {
  CRecentFileList list(1, L"Recent", L"File%d", 3);
  // With room for three, the fourth path pushes out the oldest, C:\a.
  for (const wchar_t* path : {L"C:\\a", L"C:\\b", L"C:\\c", L"C:\\d"}) list.Add(path);
  EXPECT_EQ(Entries(list), (std::vector<CString>{L"C:\\d", L"C:\\c", L"C:\\b"}));
  list.Remove(0);
  EXPECT_EQ(Entries(list), (std::vector<CString>{L"C:\\c", L"C:\\b", L""}));
  // An index outside the list, on either side, is ignored.
  list.Remove(7);
  list.Remove(-1);
  EXPECT_EQ(list.GetSize(), 3);
  EXPECT_TRUE(list[5].IsEmpty()) << "an index outside the list reads as empty";
}

TEST(RecentFileList, ABareNameIsTakenAsAFileOfTheCurrentFolder) {
  CRecentFileList list(1, L"Recent", L"File%d", 2);
  list.Add(L"admin");
  list.Add(L"ADMIN");
  WCHAR folder[MAX_PATH] = {};
  GetCurrentDirectoryW(MAX_PATH, folder);
  CString expected(folder);
  // A root folder already ends in a separator, and a second one would spoil the comparison.
  if (expected.Right(1) != L"\\" && expected.Right(1) != L"/") expected += L"\\";
  EXPECT_EQ(Entries(list), (std::vector<CString>{expected + L"ADMIN", L""}));
  list.Add(L"10.0.0.1:6605");
  EXPECT_EQ(list[0], expected + L"10.0.0.1:6605") << "only a drive letter makes a colon a folder";
  // Here the colon follows a drive letter, so the path is not put under the current folder.
  list.Add(L"D:name");
  EXPECT_EQ(list[0], CString(L"D:name"));
}

TEST(RecentFileList, DisplayNamesAreShortenedToTheDisplayLength) {
  struct Case {
    const wchar_t* path;
    int length;
    const wchar_t* currentFolder;
    const wchar_t* expected;
  };
  // The first folders give way to "..." until the name fits. At 22, "C:\...\four\name.txt" has 20
  // characters, and keeping "\three" would make 26. At 16 only the 15 of "C:\...\name.txt" fit. At
  // 6 nothing fits and the bare file name is returned although it is longer. In the last two rows,
  // a file directly in the current folder loses its folder, ignoring case, but one in a subfolder
  // does not.
  const Case cases[] = {
      {L"C:\\short.txt", 30, nullptr, L"C:\\short.txt"},
      {L"C:\\one\\two\\three\\four\\name.txt", 22, nullptr, L"C:\\...\\four\\name.txt"},
      {L"C:\\one\\two\\three\\four\\name.txt", 16, nullptr, L"C:\\...\\name.txt"},
      {L"C:\\one\\two\\three\\four\\name.txt", 6, nullptr, L"name.txt"},
      {L"C:\\work\\name.txt", 30, L"C:\\WORK", L"name.txt"},
      {L"C:\\work\\sub\\name.txt", 30, L"C:\\work", L"C:\\work\\sub\\name.txt"},
  };
  for (const Case& c : cases) {
    CRecentFileList list(1, L"Recent", L"File%d", 2, c.length);
    list.Add(c.path);
    CString shown;
    const int folderLength = c.currentFolder ? static_cast<int>(wcslen(c.currentFolder)) : 0;
    EXPECT_TRUE(list.GetDisplayName(shown, 0, c.currentFolder, folderLength));
    EXPECT_EQ(shown, CString(c.expected)) << c.path << " in " << c.length;
  }
  CRecentFileList empty(1, L"Recent", L"File%d", 2);
  CString shown;
  // Slot 0 is empty, so there is no name to return.
  EXPECT_FALSE(empty.GetDisplayName(shown, 0, nullptr, 0));
}

class RecentFileListProfile : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* old = std::getenv("XDG_CONFIG_HOME")) oldConfigHome_ = old;
    // The process id keeps test runs at the same time out of each other's folder.
    folder_ = std::filesystem::temp_directory_path() / ("mfc-recent-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
    ::setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
    // Comes after the environment change, so that the profile is looked up in the temporary
    // folder.
    app_.SetRegistryKey(L"QorviTest");
  }
  void TearDown() override {
    if (oldConfigHome_.empty()) {
      ::unsetenv("XDG_CONFIG_HOME");
    } else {
      ::setenv("XDG_CONFIG_HOME", oldConfigHome_.c_str(), 1);
    }
    // Settings written behind reach the folder before it goes.
    qw::FlushProfileFiles();
    std::filesystem::remove_all(folder_);
  }

  std::filesystem::path folder_;
  std::string oldConfigHome_;
  // Declared even though some calls go through the list alone: the list reads and writes its
  // entries through the application object.
  CWinApp app_{L"RecentFileListTest"};
};

TEST_F(RecentFileListProfile, TheListRoundTripsThroughTheProfile) {
  {
    CRecentFileList list(1, L"Recent File List", L"File%d", 4);
    list.Add(L"C:\\b.txt");
    list.Add(L"C:\\a.txt");
    list.WriteList();
  }
  EXPECT_EQ(app_.GetProfileString(L"Recent File List", L"File1"), CString(L"C:\\a.txt"));
  EXPECT_EQ(app_.GetProfileString(L"Recent File List", L"File2"), CString(L"C:\\b.txt"));
  // Unused slots are not written, so the default comes back.
  EXPECT_EQ(app_.GetProfileString(L"Recent File List", L"File3", L"none"), CString(L"none"));
  // A fresh object, so its contents can only come from the profile.
  CRecentFileList again(1, L"Recent File List", L"File%d", 4);
  again.ReadList();
  EXPECT_EQ(Entries(again), (std::vector<CString>{L"C:\\a.txt", L"C:\\b.txt", L"", L""}));
}

TEST_F(RecentFileListProfile, EntryNamesFollowTheFormatAndItsStartNumber) {
  CRecentFileList list(1, L"D:#Fleet#ip", L"#%d", 3);
  list.Add(L"C:\\x");
  list.Add(L"C:\\y");
  list.WriteList();
  EXPECT_EQ(app_.GetProfileString(L"D:#Fleet#ip", L"#1"), CString(L"C:\\y"));
  EXPECT_EQ(app_.GetProfileString(L"D:#Fleet#ip", L"#2"), CString(L"C:\\x"));
  // Moves C:\x up to "#1" and leaves slot 2 empty, so the "#2" written earlier has to be deleted
  // by the next WriteList.
  list.Remove(0);
  list.WriteList();
  EXPECT_EQ(app_.GetProfileString(L"D:#Fleet#ip", L"#2", L"gone"), CString(L"gone")) << "emptied entries are removed";

  // Numbering starts at 5, so the only entry is "%s-5". The format is not run through printf,
  // which would look for an argument for %s.
  CRecentFileList odd(5, L"Odd", L"%s-%d", 1);
  odd.Add(L"C:\\z");
  odd.WriteList();
  EXPECT_EQ(app_.GetProfileString(L"Odd", L"%s-5"), CString(L"C:\\z")) << "only %d is replaced";
}

}  // namespace
