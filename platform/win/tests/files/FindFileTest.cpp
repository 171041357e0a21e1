/*
 * Checks the FindFirstFileW family on a scratch folder of six small files and one subfolder.
 * Several tests go through Find, which runs a pattern to its end and returns the names in the
 * order the search gave them, so the expected lists check order as well as content. The others
 * read the find data and error codes directly.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "qw/Paths.h"
#include "windows.h"
#include "qt/ScratchFolder.h"

namespace {

class FindFileTest : public testing::Test {
 protected:
  void SetUp() override {
    root_ = qt::MakeScratchFolder("qwfind");
    for (const char* name : {"abc.txt", "ABD.TXT", "AxC.log", "a.c", "notes.txt.bak", "zz.Txt"}) {
      std::ofstream(root_ + "/" + name) << "12345";
    }
    ::mkdir((root_ + "/Sub").c_str(), 0777);
  }
  void TearDown() override { ::system(("rm -rf '" + root_ + "'").c_str()); }

  std::vector<std::wstring> Find(const std::wstring& pattern) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((qw::Utf8ToWide(root_) + L"\\" + pattern).c_str(), &data);
    // No match and a missing folder both come back as an empty list.
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
      names.push_back(data.cFileName);
    } while (FindNextFileW(find, &data));
    // Proves that the loop ended for want of files and not through another error; it has to be
    // read before FindClose.
    EXPECT_EQ(static_cast<DWORD>(ERROR_NO_MORE_FILES), GetLastError());
    EXPECT_TRUE(FindClose(find));
    return names;
  }

  std::string root_;
};

using Names = std::vector<std::wstring>;

TEST_F(FindFileTest, WildcardsMatchCaseInsensitively) {
  // The order ignores case, with ABD.TXT between abc.txt and zz.Txt. The pattern must reach the
  // end of the name, so notes.txt.bak is left out.
  EXPECT_EQ((Names{L"abc.txt", L"ABD.TXT", L"zz.Txt"}), Find(L"*.txt"));
  EXPECT_EQ((Names{L"abc.txt", L"AxC.log"}), Find(L"a?c.*"));
  EXPECT_EQ((Names{L"abc.txt"}), Find(L"ABC.TXT"));
  EXPECT_EQ((Names{L"Sub"}), Find(L"sub"));
}

// Shared libraries answer a ".dll" search under the name LoadLibrary takes.
TEST_F(FindFileTest, DllSearchListsSharedLibrariesByTheirDllName) {
  for (const char* name : {"page_a.so", "page_b.so.1", "other.so"}) std::ofstream(root_ + "/" + name) << "x";
  // page_b.so.1 is not listed, as its name does not end in ".so".
  EXPECT_EQ((Names{L"page_a.dll"}), Find(L"page_*.dll"));
  EXPECT_EQ((Names{L"other.so", L"page_a.so"}), Find(L"*.so"));
  EXPECT_EQ((Names{}), Find(L"page_*.DLL.txt"));
}

TEST_F(FindFileTest, FolderPatternListsDotEntriesFirst) {
  const Names all = Find(L"*");
  // Six files, Sub, "." and ".." make 9. "*.*" must give the same list, including Sub, which has
  // no dot.
  ASSERT_EQ(9u, all.size());
  EXPECT_EQ(L".", all[0]);
  EXPECT_EQ(L"..", all[1]);
  EXPECT_EQ(all, Find(L"*.*"));
}

TEST_F(FindFileTest, FindDataCarriesAttributesAndSize) {
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW((qw::Utf8ToWide(root_) + L"/SUB").c_str(), &data);
  ASSERT_NE(INVALID_HANDLE_VALUE, find);
  EXPECT_TRUE(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  FindClose(find);
  find = FindFirstFileW((qw::Utf8ToWide(root_) + L"\\zz.txt").c_str(), &data);
  ASSERT_NE(INVALID_HANDLE_VALUE, find);
  EXPECT_FALSE(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(5u, data.nFileSizeLow);
  EXPECT_EQ(0u, data.nFileSizeHigh);
  // Present-day times need more than 32 bits, so a filled-in time has a high half other than 0.
  EXPECT_NE(0u, data.ftLastWriteTime.dwHighDateTime);
  FindClose(find);
}

TEST_F(FindFileTest, NoMatchAndMissingFolderFail) {
  WIN32_FIND_DATAW data;
  EXPECT_EQ(INVALID_HANDLE_VALUE, FindFirstFileW((qw::Utf8ToWide(root_) + L"\\*.none").c_str(), &data));
  EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), GetLastError());
  EXPECT_EQ(INVALID_HANDLE_VALUE, FindFirstFileW((qw::Utf8ToWide(root_) + L"\\missing\\*").c_str(), &data));
  EXPECT_EQ(static_cast<DWORD>(ERROR_PATH_NOT_FOUND), GetLastError());
  EXPECT_FALSE(FindClose(INVALID_HANDLE_VALUE));
}

}  // namespace
