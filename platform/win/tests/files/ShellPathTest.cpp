/*
 * Checks the shlwapi path functions purely as text operations, without creating anything on disk.
 * Drive paths with backslashes and rooted paths with slashes are both covered, and tables of
 * before and after strings hold the joining and the folder-removing cases.
 */
#include <gtest/gtest.h>

#include <string>

#include "shlwapi.h"

namespace {

// The argument is null in rows for a call that takes only the path.
struct EditCase {
  const wchar_t* before;
  const wchar_t* argument;
  const wchar_t* after;
};

TEST(ShellPath, AppendCombineAndAddSeparator) {
  // A leading backslash in the argument does not double the separator, a slash path is joined with
  // a slash, and ".." removes the folder before it.
  const EditCase appends[] = {{L"C:\\a", L"b.txt", L"C:\\a\\b.txt"},
                              {L"C:\\a\\", L"\\b", L"C:\\a\\b"},
                              {L"/tmp", L"x", L"/tmp/x"},
                              {L"C:\\a\\b", L"..\\c", L"C:\\a\\c"}};
  for (const EditCase& c : appends) {
    wchar_t path[MAX_PATH];
    wcscpy(path, c.before);
    ASSERT_TRUE(PathAppendW(path, c.argument));
    EXPECT_STREQ(c.after, path) << c.before << " + " << c.argument;
  }
  wchar_t combined[MAX_PATH];
  EXPECT_STREQ(L"D:\\x", PathCombineW(combined, L"C:\\a", L"D:\\x"));
  EXPECT_STREQ(L"C:\\a\\y", PathCombineW(combined, L"C:\\a", L"y"));
  wchar_t path[MAX_PATH] = L"/var/log";
  PathAddBackslashW(path);
  EXPECT_STREQ(L"/var/log/", path);
  wcscpy(path, L"C:\\log");
  PathAddBackslashW(path);
  // The second call must find the separator already there and add nothing.
  PathAddBackslashW(path);
  EXPECT_STREQ(L"C:\\log\\", path);
}

TEST(ShellPath, FileNamesExtensionsAndFolders) {
  EXPECT_STREQ(L"c.txt", PathFindFileNameW(L"a\\b/c.txt"));
  EXPECT_STREQ(L"b\\", PathFindFileNameW(L"C:\\a\\b\\"));
  EXPECT_STREQ(L".txt", PathFindExtensionW(L"C:\\a.b\\c.txt"));
  // The dot belongs to the folder a.b, so the file has no extension.
  EXPECT_STREQ(L"", PathFindExtensionW(L"C:\\a.b\\c"));
  const EditCase removes[] = {{L"C:\\a\\b.txt", nullptr, L"C:\\a"},
                              {L"C:\\a\\", nullptr, L"C:\\a"},
                              {L"C:\\a", nullptr, L"C:\\"},
                              {L"/tmp/x", nullptr, L"/tmp"},
                              {L"/x", nullptr, L"/"}};
  for (const EditCase& c : removes) {
    wchar_t path[MAX_PATH];
    wcscpy(path, c.before);
    PathRemoveFileSpecW(path);
    EXPECT_STREQ(c.after, path) << c.before;
  }
  wchar_t path[MAX_PATH] = L"C:\\pic\\snap.tmp";
  ASSERT_TRUE(PathRenameExtensionW(path, L".jpg"));
  EXPECT_STREQ(L"C:\\pic\\snap.jpg", path);
  PathRemoveExtensionW(path);
  EXPECT_STREQ(L"C:\\pic\\snap", path);
}

}  // namespace
