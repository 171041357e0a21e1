/*
 * Tests the log's command-line parsing, the pruning of old log files and the opening of the
 * library's log. TempFolder gives each file test its own directory, and AddFile plants files there
 * with a chosen age. The tests then run the pruning or the start-up and look at which files are
 * left. The last test works on the process-wide log object and so has to close it again.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "ZonvexLog.h"
#include "qw/Paths.h"
#include "xApplication.h"
#include "xFileLog.h"

namespace fs = std::filesystem;

namespace {

struct IndexCase {
  const wchar_t* commandLine;
  int index;
};

TEST(xFileLog, InstanceIndexFromTheCommandLine) {
  const IndexCase cases[] = {
      {L"client.exe", 0},
      {L"client.exe /instanceindex=1", 1},
      {L"client.exe /instanceindex=2 /other", 2},
      {L"client.exe /instanceindex=-3", 0},
      {L"client.exe /instanceindex=", 0},
      {nullptr, 0},
  };
  for (const IndexCase& c : cases) EXPECT_EQ(xFileLog::ParseInstanceIndex(c.commandLine), c.index);
}

// A fresh folder below the temporary folder, removed with its contents.
class TempFolder {
 public:
  TempFolder() {
    static int counter = 0;
    // The process id separates test runs that overlap, and the counter separates folders within
    // one run.
    m_path = fs::temp_directory_path() /
             ("zonvex-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++counter));
    fs::create_directories(m_path);
  }
  ~TempFolder() { fs::remove_all(m_path); }
  const fs::path& Path() const { return m_path; }
  // The trailing slash matters because the log appends the module name directly to its folder.
  std::wstring Wide() const { return qw::Utf8ToWide(m_path.string()) + L"/"; }

  fs::path AddFile(const fs::path& relative, int ageHours) const {
    const fs::path path = m_path / relative;
    fs::create_directories(path.parent_path());
    // The temporary stream closes at the end of this statement, so its write can't renew the time
    // set on the next line.
    std::ofstream(path) << "x";
    fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(ageHours));
    return path;
  }

 private:
  fs::path m_path;
};

// Hours in a day, the unit AddFile expects: 5 * kDays is 120 hours.
constexpr int kDays = 24;

TEST(PruneZonvexLogs, DeletesOldMatchingFilesAtAnyDepthAndKeepsFolders) {
  TempFolder folder;
  const fs::path old = folder.AddFile("client.exe-LibZonvex_a.txt", 5 * kDays);
  const fs::path deepOld = folder.AddFile("client/sub/deeper/client.exe-LibZonvex_b.txt", 5 * kDays);
  const fs::path recent = folder.AddFile("client.exe-LibZonvex_c.txt", 3 * kDays);
  const fs::path otherExtension = folder.AddFile("client.exe-LibZonvex_d.log", 5 * kDays);
  const fs::path otherName = folder.AddFile("LibZonvex_2019-10-21_13_45_07.txt", 50 * kDays);
  const fs::path upperExtension = folder.AddFile("client.exe-LibZonvex_e.TXT", 5 * kDays);

  // The pattern carries a space, a star and a line break on purpose; the two old .txt files must
  // go all the same. The .TXT file stays, so case counts, and the 50-day-old file stays because
  // its name lacks the prefix.
  PruneZonvexLogs(folder.Wide(), 3, L" *.txt\r\n", L"client.exe-LibZonvex", true, false);

  EXPECT_FALSE(fs::exists(old));
  EXPECT_FALSE(fs::exists(deepOld));
  EXPECT_TRUE(fs::exists(deepOld.parent_path()));
  EXPECT_TRUE(fs::exists(recent));
  EXPECT_TRUE(fs::exists(otherExtension));
  EXPECT_TRUE(fs::exists(otherName));
  EXPECT_TRUE(fs::exists(upperExtension));
}

TEST(PruneZonvexLogs, FourWholeDaysAreOld) {
  TempFolder folder;
  // With a limit of 3, 97 hours are 4 whole days and the file goes; 95 hours are 3 whole days and
  // it stays.
  const fs::path justOld = folder.AddFile("app-LibZonvex_x.txt", 4 * kDays + 1);
  const fs::path notYet = folder.AddFile("app-LibZonvex_y.txt", 4 * kDays - 1);
  PruneZonvexLogs(folder.Wide(), 3, L".txt", L"app-LibZonvex", true, false);
  EXPECT_FALSE(fs::exists(justOld));
  EXPECT_TRUE(fs::exists(notYet));
}

TEST(PruneZonvexLogs, RemovesEmptiedFoldersOnlyWhenAsked) {
  TempFolder folder;
  const fs::path emptied = folder.AddFile("gone/app-LibZonvex_x.txt", 10 * kDays);
  // As old as the other file but without the prefix, so it survives and keeps its folder from
  // becoming empty.
  const fs::path kept = folder.AddFile("kept/notes.txt", 10 * kDays);
  PruneZonvexLogs((folder.Path() / "").wstring(), 3, L"", L"app-LibZonvex", true, true);
  EXPECT_FALSE(fs::exists(emptied.parent_path()));
  EXPECT_TRUE(fs::exists(kept));
}

std::string ReadAll(const std::wstring& path) {
  // Binary mode keeps "\r\n" as written, which the search for the opening line relies on.
  std::ifstream in(qw::ToNativePath(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(InitZonvexLog, OpensATimeStampedFileBelowTheProgramNameAndPrunes) {
  TempFolder folder;
  xApplication application;
  ASSERT_TRUE(application.Read());
  const std::string moduleName = qw::WideToUtf8(application.GetProgramFileName());
  // The old files are planted under both naming forms, the module name as a prefix and as a
  // folder, and have to exist before the log is opened, as pruning happens during that call.
  const fs::path old = folder.AddFile(moduleName + "-LibZonvex_a.txt", 5 * kDays);
  // What the log itself wrote days ago, and what it wrote lately.
  const fs::path written = folder.AddFile(fs::path(moduleName) / "LibZonvex_2019-10-21_13_45_07.txt", 5 * kDays);
  const fs::path recent = folder.AddFile(fs::path(moduleName) / "LibZonvex_2019-10-25_13_45_07.txt", 1 * kDays);
  const fs::path other = folder.AddFile(fs::path(moduleName) / "Client_2019-10-21_13_45_07.txt", 5 * kDays);

  InitZonvexLog(folder.Wide(), L"LibZonvex.txt");

  EXPECT_FALSE(fs::exists(old));
  EXPECT_FALSE(fs::exists(written)) << "the log's own old files are pruned";
  EXPECT_TRUE(fs::exists(recent));
  EXPECT_TRUE(fs::exists(other)) << "another log's files are not the library's";
  xFileLog& log = ZonvexLogFile();
  ASSERT_TRUE(log.IsOpen());
  const std::wstring path = log.GetPath();
  // Holds for instance index 0; another index would add "_" and its number to the folder name.
  const std::wstring expectedStart = folder.Wide() + application.GetProgramFileName() + L"\\LibZonvex_";
  EXPECT_EQ(path.substr(0, expectedStart.size()), expectedStart);
  // The time of opening isn't known here, so just the length of the stamp and extension is
  // compared.
  EXPECT_EQ(path.size(), expectedStart.size() + std::wstring(L"2019-10-21_13_45_07.txt").size());

  // Read from the same LOG.INI with default 1, so the expected line follows whatever level is
  // configured there.
  const int level = static_cast<int>(
      GetPrivateProfileIntW(L"LOG", L"LEVEL", 1, (application.GetModuleFolder() + L"LOG.INI").c_str()));
  const std::string text = ReadAll(path);
  const std::string opening = "] ---------------Application [LibZonvex.txt] Begins [Level=" + std::to_string(level) +
                              "][0]----------------\r\n";
  EXPECT_NE(text.find(opening), std::string::npos) << text;
  EXPECT_EQ(text[0], '[');
  // The log object outlives this test, and Windows won't let TempFolder delete a file that is
  // still open without delete sharing.
  log.Close();
}

}  // namespace
