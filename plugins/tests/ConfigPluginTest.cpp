/*
 * Scans scratch folders of plug-in copies with a CPluginDeviceConfigMgr and checks which libraries
 * it keeps, which it refuses, and which plug-in it picks for a device. A test fills a ConfigFolder
 * with copies of built plug-ins, passes its path to ScanFolders, then queries the registry. Two
 * checks look past the registry's own answers: the module table shows whether a file is still
 * loaded, and the run's log shows whether it was refused. The folder is declared before the
 * registry in each test, so the files outlive it.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "LogWriter.h"
#include "PluginDeviceConfigMgr.h"
#include "qw/Paths.h"
#include "qt/ScratchFolder.h"

namespace fs = std::filesystem;

namespace {

// The built sample configuration plug-in of one form.
fs::path BuiltConfigPlugin(const std::string& form) {
  // "common" and "broken" sit in folders of their own; another form is looked for in
  // libconfig_more, so "direct" gives libconfig_more/libconfig_direct.so.
  if (form == "common") return fs::path(CONFIG_PLUGIN_DIR) / "libconfig_common" / "libconfig_common.so";
  if (form == "broken") return fs::path(CONFIG_PLUGIN_DIR) / "libconfig_broken" / "libconfig_broken.so";
  return fs::path(CONFIG_PLUGIN_DIR) / "libconfig_more" / ("libconfig_" + form + ".so");
}

CString WidePath(const fs::path& path) { return CString(qw::Utf8ToWide(path.string()).c_str()); }

// GetModuleHandleW finds only modules already in the process and adds no reference, so asking
// neither loads a library nor keeps it loaded.
bool IsLibraryLoaded(const fs::path& path) { return GetModuleHandleW(WidePath(path)) != nullptr; }

// A configuration plug-in folder in a fresh temporary folder; each added
// plug-in is a copy of a built one, so a library of its own.
class ConfigFolder {
 public:
  ConfigFolder() {
    root_ = qt::MakeScratchFolder("qvconfig");
  }
  ~ConfigFolder() { fs::remove_all(root_); }

  fs::path Add(const std::string& folder, const std::string& form, const std::string& file) {
    fs::create_directories(root_ / folder);
    // copy_file throws if the target exists, so a test can't add the same file name twice to one
    // folder.
    fs::copy_file(BuiltConfigPlugin(form), root_ / folder / file);
    return root_ / folder / file;
  }
  // The trailing backslash lets a caller append a sub-folder name directly.
  CString Path() const { return WidePath(root_) + L"\\"; }

 private:
  fs::path root_;
};

// How many lines of the run's log name a refused plug-in file `name`.
int RefusedInRunLog(const std::string& name) {
  std::ifstream in(qw::ToNativePath(std::wstring(CLogWriter::GetInstance()->GetFilePath())), std::ios::binary);
  int count = 0;
  for (std::string line; std::getline(in, line);) {
    // A line counts once however often the name occurs in it, and both words must be on the same
    // line.
    count += line.find(name) != std::string::npos && line.find("refused") != std::string::npos ? 1 : 0;
  }
  return count;
}

std::string NameOf(const CPluginDeviceConfigEntity* entity) {
  if (entity == nullptr) return "none";
  const std::string path = qw::WideToUtf8(entity->GetPath());
  // Without a separator find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is
  // returned.
  return path.substr(path.find_last_of("\\/") + 1);
}

TEST(ConfigPluginRegistry, ScanBindsTheSubFoldersPluginsAndChoosesPerDevice) {
  ConfigFolder folder;
  folder.Add("libconfig_common", "common", "libconfig_common.so");
  folder.Add("libconfig_more", "direct", "libconfig_direct.so");
  folder.Add("libconfig_more", "bare", "libconfig_bare.so");
  const fs::path broken = folder.Add("libconfig_broken", "broken", "libconfig_broken.so");
  const fs::path loose = folder.Add(".", "common", "libconfig_loose.so");
  const fs::path outside = folder.Add("other", "direct", "libconfig_other.so");
  // The log covers the whole run and may already hold such lines, so only the difference across
  // the scan is checked.
  const int refusedBefore = RefusedInRunLog("libconfig_broken");
  CPluginDeviceConfigMgr registry;
  registry.ScanFolders(folder.Path());

  // Common, direct and bare count; the broken one is refused, and the copies in the root and in
  // "other" are not picked up.
  EXPECT_EQ(registry.GetCount(), 3);
  EXPECT_EQ(RefusedInRunLog("libconfig_broken"), refusedBefore + 1) << "the one without MDVR_SetConfigFunction";
  EXPECT_EQ(RefusedInRunLog("libconfig_bare"), 0);
  // The registry names its entries with .dll although the files on disk end in .so.
  EXPECT_NE(registry.GetEntity("libconfig_bare.dll"), nullptr);
  EXPECT_EQ(NameOf(registry.GetCommonEntity()), "libconfig_common.dll");
  // Refused or never looked at: nothing of them stays loaded.
  EXPECT_FALSE(IsLibraryLoaded(broken));
  EXPECT_FALSE(IsLibraryLoaded(loose));
  EXPECT_FALSE(IsLibraryLoaded(outside));

  const CPluginDeviceConfigEntity* bare = registry.GetEntity("libconfig_bare.dll");
  EXPECT_NE(bare->MDVR_SetConfigFunction, nullptr);
  EXPECT_EQ(bare->MDVR_IsLoadConfigFile, nullptr);
  EXPECT_EQ(bare->MDVR_IsEnableDll, nullptr);

  struct Case {
    int protocol, factoryType, mode;
    const char* chosen;
  };
  // Changing any one of the three values of 2/5/0 already falls back to the common plug-in.
  const Case cases[] = {
      {2, 5, 0, "libconfig_direct.dll"},  // the direct plug-in's device
      {2, 5, 1, "libconfig_common.dll"},  // in the other mode: the common one
      {2, 4, 0, "libconfig_common.dll"},
      {1, 5, 0, "libconfig_common.dll"},
      {-1, -1, 0, "libconfig_common.dll"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NameOf(registry.FindEntity(c.protocol, c.factoryType, c.mode)), c.chosen)
        << c.protocol << "/" << c.factoryType << "/" << c.mode;
  }
}

TEST(ConfigPluginRegistry, FirstNameWinsWhenTwoClaimADeviceOrShareAName) {
  ConfigFolder folder;
  // "zed" is copied before "abc", so a choice that followed the order of copying would fail the
  // test.
  folder.Add("libconfig_more", "direct", "libconfig_zed.so");
  folder.Add("libconfig_more", "direct", "libconfig_abc.so");
  folder.Add("libconfig_one", "bare", "libconfig_same.so");
  folder.Add("libconfig_two", "bare", "libconfig_same.so");
  CPluginDeviceConfigMgr registry;
  registry.ScanFolders(folder.Path());

  // Both direct copies count, but the two files named libconfig_same.so make one entry: 2 + 1 = 3.
  EXPECT_EQ(registry.GetCount(), 3);
  EXPECT_EQ(NameOf(registry.FindEntity(2, 5, 0)), "libconfig_abc.dll");
  // Without a common plug-in a device nobody claims gets none.
  EXPECT_EQ(registry.FindEntity(1, 1, 0), nullptr);
  ASSERT_NE(registry.GetEntity("libconfig_same.dll"), nullptr);
}

TEST(ConfigPluginRegistry, EmptyOrMissingFolderServesNothing) {
  ConfigFolder folder;
  // First a folder that exists but is empty, then one that doesn't exist.
  for (const CString& path : {folder.Path(), folder.Path() + L"missing\\"}) {
    CPluginDeviceConfigMgr registry;
    registry.ScanFolders(path);
    EXPECT_EQ(registry.GetCount(), 0);
    EXPECT_EQ(registry.FindEntity(2, 5, 0), nullptr);
    MSG msg = {};
    msg.message = WM_KEYDOWN;
    msg.wParam = VK_RETURN;
    EXPECT_EQ(registry.PreTranslateMessage(&msg), 0);
  }
}

TEST(ConfigPluginRegistry, UnloadAllFreesEveryLibrary) {
  ConfigFolder folder;
  const fs::path common = folder.Add("libconfig_common", "common", "libconfig_common.so");
  CPluginDeviceConfigMgr registry;
  registry.ScanFolders(folder.Path());
  // Must hold first, or the check after UnloadAll would pass for a library that was never loaded.
  ASSERT_TRUE(IsLibraryLoaded(common));
  // Made active so that UnloadAll has a pointer to clear, which would otherwise refer to an
  // unloaded plug-in.
  registry.SetActiveEntity(registry.GetCommonEntity());
  registry.UnloadAll();
  EXPECT_FALSE(IsLibraryLoaded(common));
  EXPECT_EQ(registry.GetActiveEntity(), nullptr);
  EXPECT_EQ(registry.GetCommonEntity(), nullptr);
}

}  // namespace
