#include <fcntl.h>
#include <sys/stat.h>
#include <windows.h>

#include <cstdio>
#include <functional>

#include "ProfileFixture.h"
#include "qw/Platform.h"

namespace {

class ProfileCacheTest : public ProfileFixture {
 protected:
  std::wstring Value(const std::string& name) const {
    wchar_t buffer[32] = {};
    GetPrivateProfileStringW(L"S", L"k", L"none", buffer, 32, PathOf(name).c_str());
    return buffer;
  }
};

void Put(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Another program changes the file between two reads, each time the way
// least likely to show in the file's size and times.
struct OutsideChange {
  const char* name;
  std::function<void(const std::string& path)> change;
  const wchar_t* after;
};

TEST_F(ProfileCacheTest, ChangesByOtherWritersAreSeen) {
  const OutsideChange changes[] = {
      {"rewritten_in_place_same_size", [](const std::string& path) { Put(path, "[S]\r\nk=new\r\n"); }, L"new"},
      {"rewritten_with_old_times_put_back",
       [](const std::string& path) {
         struct stat before;
         ::stat(path.c_str(), &before);
         Put(path, "[S]\r\nk=new\r\n");
         const timespec times[2] = {before.st_atim, before.st_mtim};
         ::utimensat(AT_FDCWD, path.c_str(), times, 0);
       },
       L"new"},
      {"replaced_by_rename",
       [](const std::string& path) {
         Put(path + ".new", "[S]\r\nk=new\r\n");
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
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
}

TEST_F(ProfileCacheTest, OtherCodePageDecodesAgain) {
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

}  // namespace
