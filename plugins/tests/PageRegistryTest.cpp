/*
 * Loads real plug-in libraries from disk and checks how a single holder and the folder registry
 * take them in, number them and let them go. PageFolder lays out a page folder of copied
 * libraries, ScanFolders walks it, and the tests then ask the registry by index. What a library
 * was told is read back through its SamplePageCalls export. Whether it is still loaded is asked of
 * the whole process, so a library left behind by one test could show up in another.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "LangMgr.h"
#include "PluginReportEntity.h"
#include "PluginReportMgr.h"
#include "qw/Paths.h"
#include "qt/ScratchFolder.h"

namespace fs = std::filesystem;

namespace {

// The built plug-in of one form ("Sample", "Bare", "NoInit").
fs::path BuiltPlugin(const std::string& form) {
  return fs::path(PAGE_PLUGIN_DIR) / ("riziravevi_" + form) / ("riziravevi_" + form + ".so");
}

CString Wide(const fs::path& path) { return CString(qw::Utf8ToWide(path.string()).c_str()); }

// The calls a loaded sample plug-in has recorded, one per entry.
std::vector<std::string> PluginCalls(const CPluginReportEntity* entity) {
  using CallsExport = const char* (*)();
  // The step through void (*)() is the usual way to cast between unlike function pointer types
  // without a compiler warning.
  auto calls = reinterpret_cast<CallsExport>(reinterpret_cast<void (*)()>(GetProcAddress(entity->GetModule(), "SamplePageCalls")));
  std::vector<std::string> lines;
  // A library without the export gives an empty list, the same result as one that was never
  // called.
  if (calls == nullptr) return lines;
  std::istringstream text(calls());
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  return lines;
}

// GetModuleHandleW adds no reference, so asking does not itself keep the library loaded.
bool IsLoaded(const fs::path& path) { return GetModuleHandleW(Wide(path)) != nullptr; }

// A page folder in a fresh temporary folder; sub-folders get copies of the
// built plug-ins, so each copy is a library of its own.
class PageFolder {
 public:
  PageFolder() {
    root_ = qt::MakeScratchFolder("qvpages");
  }
  ~PageFolder() { fs::remove_all(root_); }

  // An empty file name keeps the built one; a given name lets two libraries share a folder in a
  // known order. copy_file throws when the target exists, so each folder and name pair can be used
  // once.
  void AddPlugin(const std::string& folder, const std::string& form, const std::string& file = "") {
    fs::create_directories(root_ / folder);
    fs::copy_file(BuiltPlugin(form), root_ / folder / (file.empty() ? BuiltPlugin(form).filename().string() : file));
  }
  // The temporary stream closes at the end of the statement, so the file is complete before any
  // scan.
  void AddFile(const std::string& name) { std::ofstream(root_ / name) << "x"; }
  // With the trailing separator the registry expects.
  CString Path() const { return Wide(root_) + L"\\"; }

 private:
  fs::path root_;
};

// Load answers 0 when the library is kept and 1 when it is not. Bare is enough to be accepted;
// NoInit exists but is refused for want of CP_Initialize, and the holder must then have neither a
// module nor a function pointer.
TEST(PluginEntityTest, LoadOutcomes) {
  const struct {
    std::string form;
    int result;
    bool initialize;
  } cases[] = {{"Sample", 0, true}, {"Bare", 0, true}, {"NoInit", 1, false}, {"Missing", 1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.form);
    CPluginReportEntity entity;
    EXPECT_EQ(entity.Load(Wide(BuiltPlugin(c.form))), c.result);
    EXPECT_EQ(entity.CP_Initialize != nullptr, c.initialize);
    EXPECT_EQ(entity.GetModule() != nullptr, c.result == 0);
    EXPECT_EQ(IsLoaded(BuiltPlugin(c.form)), c.result == 0) << "a refused library is freed again";
  }
}

// One holder owns one library at a time: a second Load lets go of the first, and Unload also
// clears the function pointers, which would otherwise point into freed code.
TEST(PluginEntityTest, LoadingAgainFreesTheFirstLibrary) {
  CPluginReportEntity entity;
  ASSERT_EQ(entity.Load(Wide(BuiltPlugin("Sample"))), 0);
  ASSERT_EQ(entity.Load(Wide(BuiltPlugin("Bare"))), 0);
  EXPECT_FALSE(IsLoaded(BuiltPlugin("Sample")));
  EXPECT_TRUE(IsLoaded(BuiltPlugin("Bare")));
  entity.Unload();
  EXPECT_FALSE(IsLoaded(BuiltPlugin("Bare")));
  EXPECT_EQ(entity.CP_MSG, nullptr);
}

TEST(PluginEntityTest, LongPathIsCutTo259Characters) {
  CPluginReportEntity entity;
  // 5 + 295 makes 300 characters. With MAX_PATH at 260 the holder keeps the first 259, which
  // leaves room for the terminator.
  const std::wstring path = L"/tmp/" + std::wstring(295, L'p');
  EXPECT_EQ(entity.Load(path.c_str()), 1);
  EXPECT_EQ(std::wstring(entity.GetPath()), path.substr(0, MAX_PATH - 1));
}

// A file enumerated first takes index 0 without a plug-in; a sub-folder
// whose library lacks CP_Initialize uses up its index too.
TEST(PluginReportMgrTest, IndexesFollowTheFolderListing) {
  // Declared before the registry and so destroyed after it: the folder is deleted once the
  // registry is gone.
  PageFolder page;
  page.AddFile("riziravevi_0.txt");
  page.AddPlugin("riziravevi_a", "Sample");
  page.AddPlugin("riziravevi_b", "Bare");
  page.AddPlugin("riziravevi_c", "NoInit");
  page.AddPlugin("other_d", "Sample");
  // The listing runs riziravevi_0.txt, _a, _b, _c, which gives them 0, 1, 2 and 3. Only 1 and 2
  // hold plug-ins, hence a count of 2 while the highest valid index is also 2. The folder other_d
  // lacks the name prefix and is not taken in, although its library is the same as that of _a.
  CPluginReportMgr registry;
  registry.ScanFolders(page.Path());
  EXPECT_EQ(registry.GetCount(), 2);
  EXPECT_EQ(registry.FindEntity(0), nullptr);
  ASSERT_NE(registry.FindEntity(1), nullptr);
  ASSERT_NE(registry.FindEntity(2), nullptr);
  EXPECT_EQ(registry.FindEntity(3), nullptr);
  // The copies on disk end in .so; the registry reports the names with .dll.
  EXPECT_EQ(registry.GetPluginName(1), L"riziravevi_Sample.dll");
  EXPECT_EQ(registry.GetPluginName(2), L"riziravevi_Bare.dll");
  EXPECT_EQ(registry.GetPluginName(0), L"");
  EXPECT_EQ(registry.GetBtnCaption(1), L"Sample report");
  EXPECT_EQ(registry.GetBtnNormalImg(1), L"plugin_sample_report.jpg");
  EXPECT_EQ(registry.GetBtnOverImg(1), L"plugin_sample_report_over.jpg");
  // Three ways to have no caption: 0 is the plain file, 2 is a loaded plug-in that supplies none,
  // and 7 lies past the end of the listing.
  for (int index : {0, 2, 7}) {
    EXPECT_EQ(registry.GetBtnCaption(index), L"") << index;
    EXPECT_EQ(registry.GetBtnNormalImg(index), L"") << index;
  }
  // Taken from the language manager, so the expected call holds whichever language is current.
  const std::string language(CStringA(CLangMgr::GetInstance()->GetCurLangName()).GetString());
  EXPECT_EQ(PluginCalls(registry.FindEntity(1)),
            (std::vector<std::string>{"CP_SetMoudle", "CP_SetLangPath " + language}))
      << "told its module and language, not initialised";
}

TEST(PluginReportMgrTest, MissingFolderLoadsNothing) {
  CPluginReportMgr registry;
  registry.ScanFolders(L"/tmp/qv-no-such-folder/plugin\\page\\");
  EXPECT_EQ(registry.GetCount(), 0);
  EXPECT_EQ(registry.FindEntity(0), nullptr);
}

// The first library of a sub-folder owns the index; the second is freed.
TEST(PluginReportMgrTest, SecondLibraryOfOneFolderIsNotKept) {
  PageFolder page;
  page.AddPlugin("riziravevi_a", "Bare", "riziravevi_1.so");
  page.AddPlugin("riziravevi_a", "Sample", "riziravevi_2.so");
  CPluginReportMgr registry;
  registry.ScanFolders(page.Path());
  EXPECT_EQ(registry.GetCount(), 1);
  EXPECT_EQ(registry.GetPluginName(0), L"riziravevi_1.dll");
  // The empty caption shows that Bare kept the index; Sample would have answered "Sample report".
  EXPECT_EQ(registry.GetBtnCaption(0), L"");
}

TEST(PluginReportMgrTest, TeardownUninitialisesAndFrees) {
  PageFolder page;
  page.AddPlugin("riziravevi_a", "Sample");
  CPluginReportMgr registry;
  registry.ScanFolders(page.Path());
  ASSERT_EQ(registry.GetCount(), 1);
  CPluginReportEntity* entity = registry.FindEntity(0);
  // Copied now, because the registry answers with an empty name after UnloadAll.
  const CString name = registry.GetPluginName(0);
  // A second handle keeps the library, and its record of calls, alive.
  HMODULE extra = LoadLibraryW(entity->GetPath());
  registry.UnloadAll();
  // Looked up through the extra handle, as the entity must not be used once the registry has
  // unloaded it.
  auto calls = reinterpret_cast<const char* (*)()>(reinterpret_cast<void (*)()>(GetProcAddress(extra, "SamplePageCalls")));
  ASSERT_NE(calls, nullptr);
  EXPECT_NE(std::string(calls()).find("CP_UnInitialize"), std::string::npos);
  FreeLibrary(extra);
  EXPECT_EQ(registry.GetCount(), 0);
  EXPECT_EQ(registry.FindEntity(0), nullptr);
  EXPECT_EQ(registry.GetPluginName(0), L"");
  registry.ScanFolders(page.Path());
  EXPECT_NE(registry.FindEntity(0), nullptr) << "a new scan numbers the plug-ins from 0 again";
  EXPECT_EQ(registry.GetPluginName(0), name);
}

}  // namespace
