/*
 * Checks that profile reads stay correct when the file behind them changes: through another
 * writer, a new code page, another spelling of the path, or a file function called right after a
 * write. The tests read through Value(), which uses the profile API, and change the file either
 * directly with streams and POSIX calls or through the API itself. The first read matters as much
 * as the second, since it is what could leave stale content in memory. The last test runs a
 * program to its exit and looks for its writes on disk.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

#include "ProfileFixture.h"
#include "qw/Platform.h"
#include "qw/Profile.h"

namespace {

class ProfileCacheTest : public ProfileFixture {
 protected:
  std::wstring Value(const std::string& name) const {
    wchar_t buffer[32] = {};
    // The default "none" tells an absent file or key apart from an empty value.
    GetPrivateProfileStringW(L"S", L"k", L"none", buffer, 32, PathOf(name).c_str());
    return buffer;
  }
};

// The temporary stream closes at the end of the statement, so the new bytes are in the file when
// this returns. Pending profile writes are not flushed here, unlike in WriteBytes.
void Put(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Another program changes the file between two reads, each time the way
// least likely to show in the file's size and times.
struct OutsideChange {
  const char* name;
  std::function<void(const std::string& path)> change;
  const wchar_t* after;
};

TEST_F(ProfileCacheTest, ChangesByOtherWritersAreSeen) {
  // "old" and "new" have the same length, so a rewritten file cannot be told by its size.
  const OutsideChange changes[] = {
      {"rewritten_in_place_same_size", [](const std::string& path) { Put(path, "[S]\r\nk=new\r\n"); }, L"new"},
      {"rewritten_with_old_times_put_back",
       [](const std::string& path) {
         struct stat before;
         ::stat(path.c_str(), &before);
         Put(path, "[S]\r\nk=new\r\n");
         // The rewrite keeps the inode and the size, and this restores both times to the
         // nanosecond. The change time still moves, because utimensat cannot set it.
         const timespec times[2] = {before.st_atim, before.st_mtim};
         ::utimensat(AT_FDCWD, path.c_str(), times, 0);
       },
       L"new"},
      {"replaced_by_rename",
       [](const std::string& path) {
         Put(path + ".new", "[S]\r\nk=new\r\n");
         // The rename puts another inode under the same name.
         std::rename((path + ".new").c_str(), path.c_str());
       },
       L"new"},
      {"removed", [](const std::string& path) { std::remove(path.c_str()); }, L"none"},
  };
  for (const OutsideChange& change : changes) {
    WriteBytes("c.ini", "[S]\r\nk=old\r\n");
    ASSERT_EQ(Value("c.ini"), L"old") << change.name;
    change.change(folder_ + "/c.ini");
    EXPECT_EQ(Value("c.ini"), change.after) << change.name;
  }
}

TEST_F(ProfileCacheTest, FileCreatedAfterAnAbsentReadIsSeen) {
  EXPECT_EQ(Value("late.ini"), L"none");
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  WriteBytes("late.ini", "[S]\r\nk=here\r\n");
  EXPECT_EQ(Value("late.ini"), L"here");
  // A successful read has to clear the error left by the failed one.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
}

TEST_F(ProfileCacheTest, OtherCodePageDecodesAgain) {
  // The bytes D6 D0 are one character in code page 936 and two in 1252, so one unchanged file must
  // give two values.
  WriteBytes("cp.ini", "[S]\r\nk=\xD6\xD0\r\n");
  const unsigned original = qw::AnsiCodePage();
  qw::SetAnsiCodePage(936);
  const std::wstring chinese = Value("cp.ini");
  qw::SetAnsiCodePage(1252);
  const std::wstring western = Value("cp.ini");
  qw::SetAnsiCodePage(original);
  EXPECT_EQ(chinese, L"中");
  EXPECT_EQ(western, L"\u00D6\u00D0");
}

TEST_F(ProfileCacheTest, EverySpellingOfAPathIsOneFile) {
  WriteBytes("p.ini", "[S]\r\nk=old\r\n");
  std::filesystem::create_directory(folder_ + "/sub");
  ASSERT_EQ(Value("p.ini"), L"old");
  // The folder sub has to exist, because the system resolves ".." through a real directory.
  ASSERT_TRUE(WritePrivateProfileStringW(L"S", L"k", L"new", PathOf("sub/..//./p.ini").c_str()));
  EXPECT_EQ(Value("p.ini"), L"new");
}

// The file functions find a written value on disk, however soon they come.
TEST_F(ProfileCacheTest, FileFunctionsSeeTheLastWrite) {
  WriteBytes("f.ini", "[S]\r\nk=old\r\n");
  const std::wstring path = PathOf("f.ini");
  ASSERT_TRUE(WritePrivateProfileStringW(L"S", L"k", L"copied", path.c_str()));
  ASSERT_TRUE(CopyFileW(path.c_str(), PathOf("copy.ini").c_str(), FALSE));
  EXPECT_EQ(ReadBytes("copy.ini"), "[S]\r\nk=copied\r\n");

  ASSERT_TRUE(WritePrivateProfileStringW(L"S", L"k", L"moved", path.c_str()));
  ASSERT_TRUE(MoveFileExW(path.c_str(), PathOf("moved.ini").c_str(), MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(ReadBytes("moved.ini"), "[S]\r\nk=moved\r\n");
  EXPECT_FALSE(std::filesystem::exists(folder_ + "/f.ini"));

  const std::wstring moved = PathOf("moved.ini");
  ASSERT_TRUE(WritePrivateProfileStringW(L"S", L"k", L"deleted", moved.c_str()));
  ASSERT_TRUE(DeleteFileW(moved.c_str()));
  // A write still pending after the deletion would land here and bring the file back, which the
  // next check would catch.
  qw::FlushProfileFiles();
  EXPECT_FALSE(std::filesystem::exists(folder_ + "/moved.ini"));
  EXPECT_EQ(Value("moved.ini"), L"none");

  ASSERT_TRUE(WritePrivateProfileStringW(L"S", L"k", L"opened", PathOf("copy.ini").c_str()));
  char bytes[32] = {};
  FILE* file = _wfopen(PathOf("copy.ini").c_str(), L"rb");
  ASSERT_NE(file, nullptr);
  std::fread(bytes, 1, sizeof(bytes) - 1, file);
  std::fclose(file);
  EXPECT_STREQ(bytes, "[S]\r\nk=opened\r\n");
}

// Global because a function given to atexit can capture nothing.
std::wstring g_exitingFile;

// A program that writes a setting and exits at once, and one more from its
// exit handlers, as objects with static lifetime do from their destructors.
void WriteAndExit() {
  // Exit handlers run in reverse order of registration, so this one runs after handlers that the
  // write below may register, and its value must still be stored.
  std::atexit([] { WritePrivateProfileStringW(L"S", L"late", L"2", g_exitingFile.c_str()); });
  WritePrivateProfileStringW(L"S", L"early", L"1", g_exitingFile.c_str());
  std::exit(0);
}

TEST_F(ProfileCacheTest, WritesReachTheDiskWhenTheProgramExits) {
  WriteBytes("exit.ini", "[S]\r\n");
  g_exitingFile = PathOf("exit.ini");
  // The statement runs in a child process, so the path is set beforehand and the parent can judge
  // the result only by the file.
  EXPECT_EXIT(WriteAndExit(), ::testing::ExitedWithCode(0), "");
  const std::string bytes = ReadBytes("exit.ini");
  EXPECT_NE(bytes.find("early=1\r\n"), std::string::npos) << bytes;
  EXPECT_NE(bytes.find("late=2\r\n"), std::string::npos) << bytes;
}

}  // namespace
