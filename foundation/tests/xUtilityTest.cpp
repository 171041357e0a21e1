#include "xUtility.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "qw/Paths.h"
#include "xApplication.h"

namespace {

std::wstring Wide(const std::filesystem::path& path) { return path.wstring(); }

TEST(xUtilityPaths, FolderPartTakesEitherSeparator) {
  const std::pair<const wchar_t*, const wchar_t*> cases[] = {
      {L"/opt/qorvi/client", L"/opt/qorvi/"}, {L"C:\\prog\\client.exe", L"C:\\prog\\"},
      {L"a\\b/c.txt", L"a\\b/"},             {L"a/b\\c.txt", L"a/b\\"},
      {L"client.exe", L"client.exe"},
  };
  for (const auto& [path, folder] : cases) EXPECT_EQ(xGetFolderPart(path), folder) << path;
}

TEST(xUtilityPaths, BareNamesAreLookedForInTheProgramFolder) {
  const std::filesystem::path programFolder(qw::ProgramFolder());
  EXPECT_EQ(std::filesystem::path(xGetApplication().GetModuleFolder()), programFolder / "");
  const std::string name = "found-beside-" + std::to_string(getpid()) + ".txt";
  std::ofstream(programFolder / name) << "x";
  EXPECT_TRUE(xFileExists(xUtf8ToWString(name)));
  std::filesystem::remove(programFolder / name);
  EXPECT_FALSE(xFileExists(xUtf8ToWString(name)));
}

TEST(xUtilityPaths, RootedFoldersAreTestedWhereTheyAre) {
  const std::filesystem::path base =
      std::filesystem::temp_directory_path() / ("found-tree-" + std::to_string(getpid()));
  std::filesystem::remove_all(base);
  const std::wstring nested = Wide(base / "a" / "b");
  EXPECT_FALSE(xFolderExists(nested));
  ASSERT_TRUE(xCreateFolderTree(nested + L"/"));
  for (const std::wstring& path : {nested, nested + L"/", nested + L"\\", Wide(base)}) {
    EXPECT_TRUE(xFolderExists(path)) << path;
  }
  EXPECT_FALSE(xFolderExists(Wide(base / "missing")));
  std::filesystem::remove_all(base);
}

}  // namespace
