// The upgrade-file check over real files: the header the library reads and
// the naming rule of the device's protocol and factory type.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "DevUpgradeFile.h"
#include "Language.h"

namespace {

namespace fs = std::filesystem;

// Lays out 4 bytes of magic, 4 of version, 4 of module and a 48-byte text field: a header of 60
// bytes, followed by 8 bytes of content. resize() pads a short text with zeros and would cut one
// longer than 48.
std::string Header(const std::string& text, int32_t module) {
  std::string bytes = "QVUP";
  const int32_t version = 1;
  bytes.append(reinterpret_cast<const char*>(&version), 4);
  bytes.append(reinterpret_cast<const char*>(&module), 4);
  std::string field = text;
  field.resize(48, '\0');
  return bytes + field + "firmware";
}

class DevUpgradeFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* programDir = std::getenv("QORVI_PROGRAM_DIR");
    ASSERT_NE(programDir, nullptr);
    CLanguage::GetInstance()->SetLangFile(CString(programDir) + L"/Language/english");
    // The process id in the folder name keeps test runs at the same time out of each other's
    // files.
    dir_ = fs::temp_directory_path() / ("qorvi-upgrade-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The stream is a temporary, so the file is flushed and closed before its path is returned. An
  // existing file of that name is replaced.
  CString Write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
    return CString((dir_ / name).c_str());
  }

  fs::path dir_;
};

TEST_F(DevUpgradeFileTest, EachDeviceKindTakesTheFilesOfItsOwnRule) {
  // "old" marks an output that must stay untouched and nullptr one that is not checked. Type 13
  // needs exactly four parts after QEL_MDVR and an upper-case extension. Type 1 takes the name
  // after the first dash and the number after the last, or the whole stem if there is no dash.
  // Type 5 with module 3 rearranges the digit pairs 14 12 26 10 59 33 15 30 into 1026-12-14 30:15
  // 3359; with module 1 it keeps them as they are. The last two rows take the name from the
  // header's text.
  const struct {
    int protocol;
    int type;
    const char* file;
    const char* text;
    int module;
    int accepted;
    const wchar_t* name;
    const wchar_t* number;
  } cases[] = {
      {1, 13, "QEL_MDVR_A_B_C_D.UFD", "x", 1, 1, L"Version name:C\t\tDescription:D", L"Version number:A\t\tBuild:B"},
      {1, 13, "QEL_MDVR_A_B_C_D.ufd", "x", 1, 0, L"old", L"old"},
      {1, 13, "QEL_MDVR_A_B_C.UFD", "x", 1, 0, nullptr, nullptr},
      {1, 13, "QEL_MDVR_A_B_C_D_E.UFD", "x", 1, 0, nullptr, nullptr},
      {1, 1, "AAA-V1.2-B07.crc", "x", 1, 1, L"V1.2-B07", L"B07"},
      {1, 1, "abc.crc", "x", 1, 1, L"abc", L"abc"},
      {1, 1, "-abc.crc", "x", 1, 0, L"old", L"old"},
      {1, 1, "noext", "x", 1, 0, L"old", L"old"},
      {1, 23, "X.SW", "x", 1, 1, L"old", L"X"},
      {1, 23, "X.swx", "x", 1, 0, L"old", L"old"},
      {1, 16, "BBB_V20_XY.bin", "x", 1, 1, L"old", L"BBB_V20_XY_V20"},
      {1, 5, "a.bin", "1412261059331530", 3, 1, L"old", L"1026-12-14 30:15 3359"},
      {1, 5, "b.bin", "1412261059331530", 1, 1, L"old", L"1412261059331530"},
      {2, 13, "any.bin", "MDVR V2.3.1", 1, 1, L"MDVR V2.3.1", L"old"},
      {1, 2, "any.bin", "MDVR V2.3.2", 1, 1, L"MDVR V2.3.2", L"old"},
  };
  DevUpgradeFileRecord& record = GetDevUpgradeFileRecord();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const CString path = Write(c.file, Header(c.text, c.module));
    CString name = L"old";
    // Preset so that an output the check did not write can be told from one it did.
    CString number = L"old";
    DevUpgradeFileInfo info = {};
    EXPECT_EQ(c.accepted, record.CheckDevUpgradeFile(c.protocol, c.type, path, name, number, &info));
    if (c.name != nullptr) {
      EXPECT_EQ(CString(c.name), name);
    }
    if (c.number != nullptr) {
      EXPECT_EQ(CString(c.number), number);
    }
    // The header is read even when the file name is refused, so the module is right in the refused
    // cases too.
    EXPECT_EQ(c.module, record.Info.nModule);
    // The shared record and the caller's structure must hold the same bytes.
    EXPECT_EQ(0, memcmp(&info, &record.Info, sizeof(info)));

    CString nameEx = L"old";
    CString numberEx = L"old";
    DevUpgradeFileInfoEx infoEx = {};
    EXPECT_EQ(c.accepted, record.CheckDevUpgradeFileEx(c.protocol, c.type, path, nameEx, numberEx, &infoEx));
    EXPECT_EQ(number, numberEx) << "the extended header describes the same file";
    EXPECT_EQ(c.module, record.InfoEx.nModule);
  }
}

TEST_F(DevUpgradeFileTest, AFileWithoutAWholeHeaderIsRefusedUnderEveryRule) {
  const std::string whole = Header("MDVR V2.3.1", 1);
  // The cuts and changes each break one thing: 40 bytes are fewer than the 60 of a header, the
  // magic ends in another letter, and the version is 2 instead of 1. The length 4 is given because
  // the version bytes contain zeros that would otherwise end the string.
  const struct {
    const char* what;
    std::string bytes;
  } files[] = {{"truncated", whole.substr(0, 40)},
               {"empty", ""},
               {"wrong magic", "QVUX" + whole.substr(4)},
               {"wrong version", whole.substr(0, 4) + std::string("\x02\0\0\0", 4) + whole.substr(8)}};
  DevUpgradeFileRecord& record = GetDevUpgradeFileRecord();
  for (const auto& f : files) {
    // This name passes the rule of type 13, so there the refusal can only come from the header.
    const CString path = Write("QEL_MDVR_A_B_C_D.UFD", f.bytes);
    for (int type : {0, 1, 5, 13, 16, 23}) {
      CString name = L"kept";
      CString number = L"kept";
      DevUpgradeFileInfo info = {};
      EXPECT_EQ(0, record.CheckDevUpgradeFile(1, type, path, name, number, &info)) << f.what << " " << type;
      EXPECT_EQ(L"kept", name);
      EXPECT_EQ(L"kept", number);
      // The record is shared between calls, so a failed read must clear what an earlier file left
      // in it.
      EXPECT_EQ(0, record.Info.nModule) << "a failed read leaves zeros";
    }
  }
}

TEST(UpgradeFileFilter, TheFilterFollowsTheDeviceKind) {
  // Type 13 gets its own filter only under protocol 1; under protocol 2 it falls back to the
  // general one, as type 5 does.
  const struct {
    int protocol;
    int type;
    const wchar_t* filter;
  } cases[] = {{1, 16, L"Upgrade Files (*.bin)|*.*||"},
               {1, 1, L"Upgrade Files (*-*-.crc)|*.*||"},
               {1, 13, L"Promote file (*.ufd)|*.ufd|"},
               {2, 13, L"Upgrade Files (*.*)|*.*||"},
               {1, 5, L"Upgrade Files (*.*)|*.*||"}};
  for (const auto& c : cases) {
    CString out;
    // The filter is both returned and written to the first argument, and both are checked.
    EXPECT_EQ(CString(c.filter), GetUpgradeFileFilter(out, c.protocol, c.type));
    EXPECT_EQ(CString(c.filter), out);
  }
}

}  // namespace
