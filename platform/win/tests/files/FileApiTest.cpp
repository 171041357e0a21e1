/*
 * Runs the Win32 file, path and shell folder calls and the wide CRT calls on real files in a
 * scratch folder, and checks results, error codes and what is left on disk. The fixture turns
 * relative names into wide paths for the calls under test, while its own helpers reach the same
 * files through standard streams and POSIX, so the outcome is judged independently. A table of
 * CreateFileW dispositions runs on a fixture derived from it. Some tests point drive letters or
 * profile folders into the scratch folder through environment variables, which the whole process
 * shares, so they cannot run side by side in one process.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "qw/Paths.h"
#include "shlobj.h"
#include "shlwapi.h"
#include "windows.h"
#include "qt/ScratchFolder.h"

namespace {

class FileApiTest : public testing::Test {
 protected:
  void SetUp() override {
    root_ = qt::MakeScratchFolder("qwfiles");
  }
  // gtest calls this even when an ASSERT ends the test body early, so the folder is removed then
  // too. The quotes keep a path with spaces one shell word.
  void TearDown() override { ::system(("rm -rf '" + root_ + "'").c_str()); }

  // An empty argument gives the folder with a closing slash, which lets tests append a name of
  // their own: Path("") + L"logs".
  std::wstring Path(const std::string& relative) const { return qw::Utf8ToWide(root_ + "/" + relative); }
  // The temporary stream closes at the end of the statement, so the content is in the file before
  // the next call looks at it. The parent folder must exist already, since a failed open is silent
  // here.
  void Write(const std::string& relative, const std::string& content) const {
    std::ofstream(root_ + "/" + relative, std::ios::binary) << content;
  }
  // A missing file reads as an empty string, so use Exists where the difference matters.
  std::string Read(const std::string& relative) const {
    std::ifstream in(root_ + "/" + relative, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  bool Exists(const std::string& relative) const { return ::access((root_ + "/" + relative).c_str(), F_OK) == 0; }

  std::string root_;
};

// One row of the table: the arguments of the call, whether f.bin is there beforehand holding
// "old", and the expected outcome. An empty contentAfter expects no bytes, while a null one
// expects no file.
struct DispositionCase {
  const char* name;
  DWORD disposition;
  DWORD access;
  bool fileExists;
  bool opens;
  DWORD lastError;
  const char* contentAfter;  // null: no file
};

// Joins the scratch folder with the table, so each row runs as a test of its own in a fresh
// folder.
class CreateFileDisposition : public FileApiTest, public testing::WithParamInterface<DispositionCase> {};

TEST_P(CreateFileDisposition, OpensCreatesOrFailsAsWindows) {
  const DispositionCase& c = GetParam();
  if (c.fileExists) Write("f.bin", "old");
  // No row expects 12345, so the rows with ERROR_SUCCESS prove that a successful open resets the
  // last error instead of leaving it alone.
  SetLastError(12345);
  HANDLE file = CreateFileW(Path("f.bin").c_str(), c.access, FILE_SHARE_READ, nullptr, c.disposition,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  // Read before anything else, since CloseHandle or the file helpers could change the last error.
  EXPECT_EQ(c.lastError, GetLastError());
  EXPECT_EQ(c.opens, file != INVALID_HANDLE_VALUE);
  if (file != INVALID_HANDLE_VALUE) {
    EXPECT_TRUE(CloseHandle(file));
  }
  if (c.contentAfter) {
    EXPECT_EQ(c.contentAfter, Read("f.bin"));
  } else {
    EXPECT_FALSE(Exists("f.bin"));
  }
}

constexpr DWORD kRw = GENERIC_READ | GENERIC_WRITE;
// CREATE_ALWAYS and OPEN_ALWAYS both open an existing file and still report ERROR_ALREADY_EXISTS;
// only the content tells them apart, "" against "old". TRUNCATE_EXISTING without write access must
// fail and leave "old" in place, and 9 lies outside the defined dispositions 1 to 5. The lambda
// makes each row's name part of the test name, so names must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, CreateFileDisposition,
    testing::Values(DispositionCase{"CreateNewMissing", CREATE_NEW, kRw, false, true, ERROR_SUCCESS, ""},
                    DispositionCase{"CreateNewExisting", CREATE_NEW, kRw, true, false, ERROR_FILE_EXISTS, "old"},
                    DispositionCase{"CreateAlwaysMissing", CREATE_ALWAYS, kRw, false, true, ERROR_SUCCESS, ""},
                    DispositionCase{"CreateAlwaysExisting", CREATE_ALWAYS, kRw, true, true, ERROR_ALREADY_EXISTS, ""},
                    DispositionCase{"OpenExistingMissing", OPEN_EXISTING, GENERIC_READ, false, false,
                                    ERROR_FILE_NOT_FOUND, nullptr},
                    DispositionCase{"OpenExistingExisting", OPEN_EXISTING, GENERIC_READ, true, true, ERROR_SUCCESS,
                                    "old"},
                    DispositionCase{"OpenAlwaysMissing", OPEN_ALWAYS, kRw, false, true, ERROR_SUCCESS, ""},
                    DispositionCase{"OpenAlwaysExisting", OPEN_ALWAYS, kRw, true, true, ERROR_ALREADY_EXISTS, "old"},
                    DispositionCase{"TruncateExistingMissing", TRUNCATE_EXISTING, kRw, false, false,
                                    ERROR_FILE_NOT_FOUND, nullptr},
                    DispositionCase{"TruncateExistingExisting", TRUNCATE_EXISTING, kRw, true, true, ERROR_SUCCESS, ""},
                    DispositionCase{"TruncateNeedsWriteAccess", TRUNCATE_EXISTING, GENERIC_READ, true, false,
                                    ERROR_INVALID_PARAMETER, "old"},
                    DispositionCase{"UnknownDisposition", 9, kRw, false, false, ERROR_INVALID_PARAMETER, nullptr}),
    [](const testing::TestParamInfo<DispositionCase>& info) { return info.param.name; });

TEST_F(FileApiTest, ReadWriteSeekAndTruncate) {
  HANDLE file = CreateFileW(Path("data.bin").c_str(), kRw, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, file);
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(file, "0123456789", 10, &written, nullptr));
  EXPECT_EQ(10u, written);
  // Ten bytes are in the file; reading 3 from offset 4 gives "456" and moves the position to 7.
  EXPECT_EQ(4u, SetFilePointer(file, 4, nullptr, FILE_BEGIN));
  char buffer[16] = {};
  DWORD read = 0;
  ASSERT_TRUE(ReadFile(file, buffer, 3, &read, nullptr));
  EXPECT_EQ(std::string("456"), std::string(buffer, read));
  // Distances are signed: from the end 10 - 2 = 8, then from there 8 - 2 = 6. SetEndOfFile cuts at
  // the current position, so the order of these calls decides the new size of 6.
  EXPECT_EQ(8u, SetFilePointer(file, -2, nullptr, FILE_END));
  EXPECT_EQ(6u, SetFilePointer(file, -2, nullptr, FILE_CURRENT));
  ASSERT_TRUE(SetEndOfFile(file));
  // Starts at 99 so that the 0 checked below must have been written by the call.
  DWORD high = 99;
  EXPECT_EQ(6u, GetFileSize(file, &high));
  EXPECT_EQ(0u, high);
  // INVALID_SET_FILE_POINTER could also be the low half of a real position, so the last error is
  // what confirms the failure.
  EXPECT_EQ(INVALID_SET_FILE_POINTER, SetFilePointer(file, -1, nullptr, FILE_BEGIN));
  EXPECT_EQ(static_cast<DWORD>(ERROR_NEGATIVE_SEEK), GetLastError());
  LARGE_INTEGER distance, position;
  distance.QuadPart = 0;
  // Moving by 0 from the end reports the size, 6, and also puts the position where the next read
  // finds nothing.
  ASSERT_TRUE(SetFilePointerEx(file, distance, &position, FILE_END));
  EXPECT_EQ(6, position.QuadPart);
  ASSERT_TRUE(ReadFile(file, buffer, sizeof(buffer), &read, nullptr));
  EXPECT_EQ(0u, read);  // end of file is a successful read of nothing
  ASSERT_TRUE(CloseHandle(file));
  EXPECT_EQ("012345", Read("data.bin"));
  // The handle is used after its close on purpose: the old value must be refused with
  // ERROR_INVALID_HANDLE.
  EXPECT_FALSE(ReadFile(file, buffer, 1, &read, nullptr));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_HANDLE), GetLastError());
}

TEST_F(FileApiTest, FileTimesRoundTripThroughFileTime) {
  HANDLE file = CreateFileW(Path("t.bin").c_str(), kRw, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, file);
  FILETIME written;  // 2020-01-02 03:04:05 UTC
  // FILETIME counts 100-nanosecond steps from 1601. The first number is the distance from there to
  // 1970, and 1577934245 is the date above in Unix seconds, at 10000000 steps a second.
  const ULONGLONG ticks = 116444736000000000ULL + 1577934245ULL * 10000000ULL;
  written.dwLowDateTime = static_cast<DWORD>(ticks);
  written.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
  // The two null arguments leave the creation and access times as they are.
  ASSERT_TRUE(SetFileTime(file, nullptr, nullptr, &written));
  FILETIME read;
  ASSERT_TRUE(GetFileTime(file, nullptr, nullptr, &read));
  EXPECT_EQ(written.dwLowDateTime, read.dwLowDateTime);
  EXPECT_EQ(written.dwHighDateTime, read.dwHighDateTime);
  CloseHandle(file);
  WIN32_FILE_ATTRIBUTE_DATA data;
  // Asked again by path after the close, so the time must have reached the file and not just the
  // open handle.
  ASSERT_TRUE(GetFileAttributesExW(Path("t.bin").c_str(), GetFileExInfoStandard, &data));
  EXPECT_EQ(written.dwLowDateTime, data.ftLastWriteTime.dwLowDateTime);
}

TEST_F(FileApiTest, BackslashPathInOtherCaseFindsTheFile) {
  ::mkdir((root_ + "/Logs").c_str(), 0777);
  Write("Logs/Run.Txt", "hello");
  // Mixes the slashes of the scratch folder with a backslash and changes the case of both the
  // folder and the file name, so each part has to be matched against what is on disk.
  const std::wstring windowsPath = Path("") + L"LOGS\\run.TXT";
  HANDLE file = CreateFileW(windowsPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, file);
  char buffer[8];
  DWORD read = 0;
  ASSERT_TRUE(ReadFile(file, buffer, sizeof(buffer), &read, nullptr));
  EXPECT_EQ("hello", std::string(buffer, read));
  CloseHandle(file);
  EXPECT_TRUE(PathFileExistsW(windowsPath.c_str()));
  // Masked to the one bit, so other attributes of the folder do not matter.
  EXPECT_EQ(static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY), GetFileAttributesW((Path("") + L"logs").c_str()) &
                                                                  FILE_ATTRIBUTE_DIRECTORY);
}

TEST_F(FileApiTest, ErrorsMapToWin32Codes) {
  Write("file.txt", "x");
  ::mkdir((root_ + "/full").c_str(), 0777);
  Write("full/inner.txt", "x");
  struct Case {
    const char* what;
    BOOL result;
    DWORD error;
  };
  // The Win32 call runs while the argument is being built, so the last error is fresh on entry. It
  // is copied before the first EXPECT, which might change it.
  const auto check = [](const Case& c) {
    const DWORD error = GetLastError();
    EXPECT_FALSE(c.result) << c.what;
    EXPECT_EQ(c.error, error) << c.what;
  };
  check({"create existing folder", CreateDirectoryW(Path("full").c_str(), nullptr), ERROR_ALREADY_EXISTS});
  check({"create under missing parent", CreateDirectoryW(Path("none/sub").c_str(), nullptr), ERROR_PATH_NOT_FOUND});
  check({"remove non-empty folder", RemoveDirectoryW(Path("full").c_str()), ERROR_DIR_NOT_EMPTY});
  // A missing last name gives ERROR_FILE_NOT_FOUND, while a missing folder on the way to it gives
  // ERROR_PATH_NOT_FOUND; the next row and the opens below keep the same distinction.
  check({"delete missing file", DeleteFileW(Path("missing.txt").c_str()), ERROR_FILE_NOT_FOUND});
  check({"delete in missing folder", DeleteFileW(Path("none/x.txt").c_str()), ERROR_PATH_NOT_FOUND});
  check({"delete a folder", DeleteFileW(Path("full").c_str()), ERROR_ACCESS_DENIED});
  // TRUE forbids overwriting. An existing target is ERROR_FILE_EXISTS for a copy but
  // ERROR_ALREADY_EXISTS for the move below.
  check({"copy over existing", CopyFileW(Path("file.txt").c_str(), Path("full/inner.txt").c_str(), TRUE),
         ERROR_FILE_EXISTS});
  // FILE.TXT finds file.txt, so source and target are one file. Opening the target for writing
  // first would empty the source; the Read below checks that "x" is still there.
  check({"copy onto itself", CopyFileW(Path("file.txt").c_str(), Path("FILE.TXT").c_str(), FALSE),
         ERROR_SHARING_VIOLATION});
  check({"move onto existing", MoveFileW(Path("file.txt").c_str(), Path("full/inner.txt").c_str()),
         ERROR_ALREADY_EXISTS});
  EXPECT_EQ("x", Read("file.txt"));
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(Path("missing").c_str()));
  EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), GetLastError());
  EXPECT_EQ(INVALID_HANDLE_VALUE, CreateFileW(Path("none/x.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                              0, nullptr));
  EXPECT_EQ(static_cast<DWORD>(ERROR_PATH_NOT_FOUND), GetLastError());
  // Windows opens a folder only with FILE_FLAG_BACKUP_SEMANTICS; without it the folder exists but
  // access is denied.
  EXPECT_EQ(INVALID_HANDLE_VALUE, CreateFileW(Path("full").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0,
                                              nullptr));
  EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), GetLastError());
}

TEST_F(FileApiTest, ReadOnlyAttributeProtectsAgainstDelete) {
  Write("ro.txt", "x");
  ASSERT_TRUE(SetFileAttributesW(Path("ro.txt").c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_TRUE(GetFileAttributesW(Path("ro.txt").c_str()) & FILE_ATTRIBUTE_READONLY);
  EXPECT_FALSE(DeleteFileW(Path("ro.txt").c_str()));
  EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), GetLastError());
  // Setting FILE_ATTRIBUTE_NORMAL clears the read-only mark, after which the same delete succeeds.
  ASSERT_TRUE(SetFileAttributesW(Path("ro.txt").c_str(), FILE_ATTRIBUTE_NORMAL));
  EXPECT_TRUE(DeleteFileW(Path("ro.txt").c_str()));
}

TEST_F(FileApiTest, MoveFileExReplacesOnlyWhenAsked) {
  Write("new.txt", "new");
  Write("old.txt", "old");
  // Flags of 0 must leave both files alone: had this move gone through, new.txt would be gone and
  // the ASSERT on the second move would fail.
  EXPECT_FALSE(MoveFileExW(Path("new.txt").c_str(), Path("old.txt").c_str(), 0));
  EXPECT_EQ(static_cast<DWORD>(ERROR_ALREADY_EXISTS), GetLastError());
  ASSERT_TRUE(MoveFileExW(Path("new.txt").c_str(), Path("old.txt").c_str(), MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ("new", Read("old.txt"));
  EXPECT_FALSE(Exists("new.txt"));
  ASSERT_TRUE(CopyFileW(Path("old.txt").c_str(), Path("copy.txt").c_str(), FALSE));
  EXPECT_EQ("new", Read("copy.txt"));
}

TEST_F(FileApiTest, TempFileNamesAreDistinctExistingFiles) {
  const std::wstring folder = Path("");
  std::set<std::wstring> names;
  for (int i = 0; i < 20; ++i) {
    wchar_t name[MAX_PATH];
    // The number 0 lets the call choose one and create the file. The files stay in the folder, so
    // all 20 names have to differ, which the set size proves after the loop.
    const UINT unique = GetTempFileNameW(folder.c_str(), L"vekclientbmp", 0, name);
    ASSERT_NE(0u, unique);
    names.insert(name);
    const std::wstring file = PathFindFileNameW(name);
    EXPECT_EQ(0u, file.find(L"vek")) << "only three prefix characters are used";
    EXPECT_STREQ(L".tmp", PathFindExtensionW(name));
    EXPECT_TRUE(PathFileExistsW(name));
  }
  EXPECT_EQ(20u, names.size());
  wchar_t named[MAX_PATH];
  // A number other than 0 is written into the name in hexadecimal, 0x1A as "1A", and returned
  // unchanged.
  EXPECT_EQ(0x1Au, GetTempFileNameW(folder.c_str(), L"ab", 0x1A, named));
  EXPECT_EQ(L"ab1A.tmp", std::wstring(PathFindFileNameW(named)));
  EXPECT_FALSE(PathFileExistsW(named)) << "a given number makes a name only";
  // With the number 0 the file must be created, which cannot work in a missing folder, so the
  // result is 0.
  EXPECT_EQ(0u, GetTempFileNameW(Path("none").c_str(), L"x", 0, named));
  wchar_t temp[MAX_PATH];
  const DWORD length = GetTempPathW(MAX_PATH, temp);
  ASSERT_GT(length, 0u);
  EXPECT_EQ(L'/', temp[length - 1]);
  // On success the length leaves out the terminator, but a buffer that is too small gets the size
  // with it: for "/tmp/" that would be 5 and then 6.
  EXPECT_EQ(length + 1, GetTempPathW(1, temp)) << "too small: the size needed";
}

TEST_F(FileApiTest, CrtWideCalls) {
  ASSERT_EQ(0, _wmkdir(Path("crt").c_str()));
  // The file is created as A.txt and looked up below as a.TXT in CRT, so the CRT calls must ignore
  // case as the Win32 ones do.
  FILE* file = _wfopen((Path("crt") + L"\\A.txt").c_str(), L"wt");
  ASSERT_NE(nullptr, file);
  fputs("abc", file);
  fclose(file);
  struct _stat st;
  ASSERT_EQ(0, _wstat((Path("CRT") + L"\\a.TXT").c_str(), &st));
  // The text has no line end, so text mode has nothing to convert and the 3 characters are 3
  // bytes.
  EXPECT_EQ(3, st.st_size);
  EXPECT_TRUE(st.st_mode & _S_IFREG);
  EXPECT_EQ(0, _waccess(Path("crt").c_str(), 0));
  Write("crt/B.txt", "b");
  // The Windows runtime refuses to rename onto an existing file, whereas the POSIX rename would
  // replace it silently; B.txt is written just before for this check.
  EXPECT_EQ(-1, _wrename(Path("crt/A.txt").c_str(), Path("crt/B.txt").c_str()));
  EXPECT_EQ(0, _wrename(Path("crt/A.txt").c_str(), Path("crt/C.txt").c_str()));
  EXPECT_EQ(0, _wunlink(Path("crt/C.txt").c_str()));
  EXPECT_EQ(0, _wremove(Path("crt/B.txt").c_str()));
  EXPECT_EQ(-1, _waccess(Path("crt/B.txt").c_str(), 0));
}

TEST_F(FileApiTest, CurrentAndFullPaths) {
  wchar_t buffer[MAX_PATH];
  wchar_t* filePart = nullptr;
  // The "." drops out and "b\\.." cancels itself, leaving C:\\a\\c.txt. filePart points into
  // buffer at the last name, so it is valid only as long as buffer keeps this text.
  ASSERT_GT(GetFullPathNameW(L"C:\\a\\.\\b\\..\\c.txt", MAX_PATH, buffer, &filePart), 0u);
  EXPECT_STREQ(L"C:\\a\\c.txt", buffer);
  EXPECT_STREQ(L"c.txt", filePart);
  const DWORD length = GetCurrentDirectoryW(MAX_PATH, buffer);
  ASSERT_GT(length, 0u);
  // A size of 0 asks for the space needed, which counts the terminator; the length above does not.
  EXPECT_EQ(length + 1, GetCurrentDirectoryW(0, nullptr));
  ULARGE_INTEGER available, total, free;
  ASSERT_TRUE(GetDiskFreeSpaceExW(Path("").c_str(), &available, &total, &free));
  EXPECT_GT(total.QuadPart, 0u);
  EXPECT_FALSE(GetLongPathNameW(Path("missing").c_str(), buffer, MAX_PATH));
}

// A drive's root exists as on Windows: a first start makes its first folder
// on a drive whose storage folder is not there yet.
TEST_F(FileApiTest, AFolderOnAFreshDriveIsMade) {
  // setenv may invalidate the text that getenv returned, so it is copied first. Afterwards saved
  // only tells whether the variable was set, which decides between restoring and unsetting it.
  const char* saved = std::getenv("QORVI_STORAGE_ROOT");
  const std::string savedValue = saved ? saved : "";
  ::setenv("QORVI_STORAGE_ROOT", (root_ + "/drives").c_str(), 1);
  EXPECT_TRUE(CreateDirectoryW(L"C:\\GPS_DOWNLOAD", nullptr));
  // Drive C: is the folder "c" under the storage root. Neither it nor "drives" existed before the
  // call, so both were made on the way.
  EXPECT_TRUE(Exists("drives/c/GPS_DOWNLOAD"));
  EXPECT_FALSE(CreateDirectoryW(L"D:\\a\\b", nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND)) << "a missing parent folder stays missing";
  if (saved) {
    ::setenv("QORVI_STORAGE_ROOT", savedValue.c_str(), 1);
  } else {
    ::unsetenv("QORVI_STORAGE_ROOT");
  }
}

// What the operator reads of a path is the folder it names on this computer:
// a drive letter's folder where it really lives, names whole, the existing
// folder's own spelling, and a folder's closing separator kept.
TEST_F(FileApiTest, PathsAreShownAsTheFoldersTheyNameHere) {
  const char* saved = std::getenv("QORVI_STORAGE_ROOT");
  const std::string savedValue = saved ? saved : "";
  const std::wstring drives = Path("drives");
  ::setenv("QORVI_STORAGE_ROOT", qw::WideToUtf8(drives).c_str(), 1);
  // This folder gives the lower-case row below an existing spelling to take over.
  ASSERT_TRUE(CreateDirectoryW(L"C:\\GPS_DOWNLOAD", nullptr));
  // Only GPS_DOWNLOAD exists, so "gps_download" is shown in its spelling, while names not on disk
  // stay as given. A path outside the drives changes only its separators, and an empty path stays
  // empty.
  const struct {
    std::wstring path;
    std::wstring shown;
  } cases[] = {
      {L"C:\\GPS_DOWNLOAD\\CAPTURE_IMAGE\\", drives + L"/c/GPS_DOWNLOAD/CAPTURE_IMAGE/"},
      {L"c:\\gps_download\\沪A00073(10000080)\\2026-12-18\\a.jpg",
       drives + L"/c/GPS_DOWNLOAD/沪A00073(10000080)/2026-12-18/a.jpg"},
      {Path("down") + L"\\R42(42001)\\day\\", Path("down") + L"/R42(42001)/day/"},
      {L"/var/tmp", L"/var/tmp"},
      {L"", L""},
  };
  for (const auto& c : cases) {
    wchar_t shown[MAX_PATH];
    EXPECT_EQ(PathGetDisplayFormW(c.path.c_str(), shown, MAX_PATH), c.shown.size()) << qw::WideToUtf8(c.path);
    EXPECT_EQ(std::wstring(shown), c.shown) << qw::WideToUtf8(c.path);
  }
  wchar_t tiny[4];
  // "/c/GPS_DOWNLOAD" is 15 characters and the terminator makes 16; on success the result leaves
  // the terminator out.
  EXPECT_EQ(PathGetDisplayFormW(L"C:\\GPS_DOWNLOAD", tiny, 4), drives.size() + 16) << "the size it needs";
  if (saved) {
    ::setenv("QORVI_STORAGE_ROOT", savedValue.c_str(), 1);
  } else {
    ::unsetenv("QORVI_STORAGE_ROOT");
  }
}

TEST_F(FileApiTest, SpecialFoldersFollowXdg) {
  const char* saved = std::getenv("XDG_CONFIG_HOME");
  const std::string savedValue = saved ? saved : "";
  ::setenv("XDG_DOCUMENTS_DIR", (root_ + "/documents").c_str(), 1);
  wchar_t path[MAX_PATH];
  // The last argument says whether to create the folder: with FALSE the path is only reported, and
  // with TRUE below it must exist afterwards.
  ASSERT_TRUE(SHGetSpecialFolderPathW(nullptr, path, CSIDL_PERSONAL, FALSE));
  EXPECT_EQ(Path("documents"), path);
  EXPECT_FALSE(Exists("documents"));
  ASSERT_TRUE(SHGetSpecialFolderPathW(nullptr, path, CSIDL_PERSONAL, TRUE));
  EXPECT_TRUE(PathIsDirectoryW(path));
  ::unsetenv("XDG_DOCUMENTS_DIR");
  // The profile's application data is there on a first start, as on Windows.
  ::setenv("XDG_CONFIG_HOME", (root_ + "/home/.config").c_str(), 1);
  // Not even the parent "home" exists yet, so the whole chain is made although the last argument
  // is FALSE.
  ASSERT_TRUE(SHGetSpecialFolderPathW(nullptr, path, CSIDL_APPDATA, FALSE));
  EXPECT_EQ(Path("home/.config"), path);
  EXPECT_TRUE(PathIsDirectoryW(path));
  if (saved) {
    ::setenv("XDG_CONFIG_HOME", savedValue.c_str(), 1);
  } else {
    ::unsetenv("XDG_CONFIG_HOME");
  }
  // Makes the missing parents a and a/b as well. This function returns the error code itself, so
  // GetLastError is not asked.
  EXPECT_EQ(ERROR_SUCCESS, SHCreateDirectoryExW(nullptr, Path("a/b/c").c_str(), nullptr));
  EXPECT_EQ(ERROR_ALREADY_EXISTS, SHCreateDirectoryExW(nullptr, Path("a/b").c_str(), nullptr));
  EXPECT_EQ(ERROR_BAD_PATHNAME, SHCreateDirectoryExW(nullptr, L"relative\\x", nullptr));
}

}  // namespace
