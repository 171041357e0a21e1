// The device login store's file and the login prompt, headless.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "ConfigSelvoINI.h"
#include "DevUserAnswer.h"
#include "DevUserInfo.h"
#include "DlgDevUserInfo.h"
#include "Language.h"
#include "MgrConfig.h"
#include "VehicleBase.h"
#include "qt/FleetFixture.h"

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string.
std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The temporary stream closes at the end of the statement, so the bytes are on file before the
// caller goes on. Earlier content is replaced.
void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Builds the bytes of one stored entry. The struct starts zeroed and each copy is capped at its
// field's size, so short values are padded with zeros and long ones cannot run into the next
// field.
std::string Record(int32_t key, const char* user, const char* password) {
  DevUserEntry entry = {};
  entry.nKey = key;
  memcpy(entry.szUser, user, std::min(strlen(user), sizeof(entry.szUser)));
  memcpy(entry.szPassword, password, std::min(strlen(password), sizeof(entry.szPassword)));
  return std::string(reinterpret_cast<const char*>(&entry), sizeof(entry));
}

// The prompts are answered from a thread timer, which runs on real time.
class DevUserInfoTest : public qt::MainWindowFixture {
 protected:
  DevUserInfoTest() : qt::MainWindowFixture(REAL_CLOCK) {}
  void SetUp() override {
    qt::MainWindowFixture::SetUp();
    const char* programDir = std::getenv("QORVI_PROGRAM_DIR");
    const char* tempDir = std::getenv("TEST_TMPDIR");
    ASSERT_NE(programDir, nullptr);
    ASSERT_NE(tempDir, nullptr);
    CLanguage::GetInstance()->SetLangFile(CString(programDir) + L"/Language/english");
    // The process id keeps the folders of test runs going on at the same time apart.
    data_ = fs::path(tempDir) / ("devuser-" + std::to_string(::getpid()));
    fs::create_directories(data_);
    const CString data = CString(data_.c_str()) + L"/";
    CConfigSelvoINI::GetInstance()->SetFolder(data, data);
    const CString user = CString(L"devuser-") + CString(std::to_wstring(::getpid()).c_str());
    CMgrConfig::GetInstance()->InitFolders(1, user, L"sim");
    CString folder = CMgrConfig::GetInstance()->GetDevUserInfoFolder();
    // The folder comes with Windows separators, which std::filesystem would not split on here, and
    // TearDown relies on parent_path.
    folder.Replace(L'\\', L'/');
    file_ = fs::path(CStringA(folder).GetString()) / "DevUserInfo";
    // Each test starts without a stored login file.
    fs::remove(file_);
  }

  void TearDown() override {
    // Climbs from the file to the user's folder three levels up and deletes that tree only if its
    // name starts with "devuser-". If SetUp stopped early, file_ is empty, the name does not match
    // and nothing is removed here.
    const fs::path userFolder = file_.parent_path().parent_path().parent_path();
    if (userFolder.filename().string().rfind("devuser-", 0) == 0) fs::remove_all(userFolder);
    fs::remove_all(data_);
    qt::MainWindowFixture::TearDown();
  }

  static std::wstring User(const CDevUserInfo& store, int key, std::wstring* password = nullptr) {
    wchar_t user[8] = {};
    wchar_t pass[8] = {};
    if (!store.GetDevUser(key, user, pass)) return L"<none>";
    if (password) *password = pass;
    return user;
  }

  fs::path data_;
  fs::path file_;
};

// A record is 20 bytes, so the 45 bytes of the first case hold two records and 5 bytes that are
// ignored, while 19 bytes hold none.
TEST_F(DevUserInfoTest, PlainFilesAreReadByWholeRecordsAndTheFirstOfAKeyWins) {
  const std::string two = Record(7, "abc", "123456") + Record(9, "root", "pw");
  const struct {
    const char* name;
    std::string bytes;
    size_t count;
  } cases[] = {
      {"45 bytes", two + std::string(5, 'x'), 2},
      {"empty", "", 0},
      {"short record", std::string(19, 'a'), 0},
      {"repeated key", Record(7, "first", "1") + Record(7, "second", "2"), 1},
  };
  for (const auto& c : cases) {
    WriteBytes(file_, c.bytes);
    CDevUserInfo store;
    store.Load();
    EXPECT_EQ(c.count, store.GetCount()) << c.name;
  }
  // A missing file must load as an empty store, just like an empty one.
  CDevUserInfo missing;
  fs::remove(file_);
  missing.Load();
  EXPECT_EQ(0u, missing.GetCount());
  WriteBytes(file_, Record(7, "first", "1") + Record(7, "second", "2"));
  CDevUserInfo store;
  store.Load();
  EXPECT_EQ(L"first", User(store, 7));
}

// Starts from a plain file, so this also covers the change from the plain to the sealed form: key
// 3 is read from the old file and then replaced.
TEST_F(DevUserInfoTest, TheFileIsSealedAndReadsBackTheSameRecords) {
  WriteBytes(file_, Record(3, "old", "999"));
  CDevUserInfo store;
  store.Load();
  store.SetDevUser(5, L"abc", L"123456");
  store.SetDevUser(3, L"longername", L"password");
  const std::string bytes = ReadBytes(file_);
  // Searching backwards from position 0 can match only at the start, so 0 means the file begins
  // with this prefix.
  EXPECT_EQ(0u, bytes.rfind("ENC1:", 0));
  EXPECT_EQ(std::string::npos, bytes.find("123456"));
  EXPECT_EQ(std::string::npos, bytes.find("abc"));

  // A second store has to get everything from the file, so what the first one holds in memory
  // cannot hide a failed write.
  CDevUserInfo again;
  again.Load();
  std::wstring password;
  EXPECT_EQ(L"abc", User(again, 5, &password));
  EXPECT_EQ(L"123456", password);
  // Seven bytes are stored, six characters read back.
  EXPECT_EQ(L"longer", User(again, 3, &password));
  EXPECT_EQ(L"passwo", password);
  EXPECT_EQ(L"<none>", User(again, 4));
}

TEST_F(DevUserInfoTest, AFieldKeepsSevenBytesAndZeroPadding) {
  CDevUserInfo store;
  store.Load();
  store.SetDevUser(11, L"abc", L"123456");
  // The records inside the seal, as the store keeps them.
  CString sealed(ReadBytes(file_).c_str());
  CString hex;
  ASSERT_TRUE(CConfigSelvoINI::GetInstance()->OpenSecret(sealed, hex));
  // The key 11 is four bytes with the lowest first, 0b000000. Then come two fields of eight bytes:
  // "abc" is 616263 and five zero bytes, "123456" is 313233343536 and two.
  EXPECT_EQ(CString(L"0b000000") + L"6162630000000000" + L"3132333435360000", hex);
}

TEST_F(DevUserInfoTest, AFileThatCannotBeWrittenKeepsTheChangeInMemory) {
  fs::create_directory(file_);  // a folder where the file should be
  CDevUserInfo store;
  store.Load();
  store.SetDevUser(1, L"abc", L"12");
  EXPECT_EQ(L"abc", User(store, 1));
  // The folder is empty, so remove can take it away and leave the path free again.
  fs::remove(file_);
}

// Characters are checked before emptiness: the last case has an empty password but gets the text
// for bad characters. Six characters pass, as "123456" shows, and seven are refused.
TEST_F(DevUserInfoTest, TheEntryCheckRefusesInOrder) {
  const struct {
    const wchar_t* user;
    const wchar_t* password;
    int text;
  } cases[] = {
      {L"admin", L"123456", 0},   {L"ad min", L"1", 39735},    {L"ad_min", L"1", 39735},
      {L"admin", L"12-4", 39735}, {L"", L"123", 39733},        {L"admin", L"", 39733},
      {L"abcdefg", L"1", 39734},  {L"abcdefghij", L"1", 39734}, {L"abc", L"1234567", 39734},
      {L"用户", L"", 39735},
  };
  for (const auto& c : cases) EXPECT_EQ(c.text, CDlgDevUserInfo::CheckEntry(c.user, c.password)) << c.user;
}

TEST_F(DevUserInfoTest, ThePromptShowsTheStoredLoginAndRemembersChanges) {
  CVehicleBase* vehicle = qt::AddFleetVehicle("Bus 12", {});
  // The prompt works on the shared instance, so the test loads and checks that one and not a store
  // of its own.
  CDevUserInfo* store = CDevUserInfo::GetInstance();
  store->Load();
  DevUserAnswer answers;

  CDlgDevUserInfo fresh(&main_);
  // An empty user is passed in, yet the prompt is expected to offer "admin".
  fresh.SetInfo(vehicle->GetId(), L"", L"");
  answers.Queue({L"abc", L"123456", true});
  EXPECT_EQ(IDOK, fresh.DoModal());
  EXPECT_EQ(CString(L"admin"), answers.ShownUser());
  EXPECT_EQ(CString(L""), answers.ShownPassword());
  EXPECT_FALSE(answers.ShownRemember());
  EXPECT_FALSE(answers.ShownApplyAll());
  EXPECT_EQ(L"abc", User(*store, vehicle->GetId()));

  // The same values again: the file is not written.
  const auto written = fs::last_write_time(file_);
  // Moving the file's time back an hour makes any rewrite visible, even where two writes would
  // fall within one step of the file clock.
  fs::last_write_time(file_, written - std::chrono::hours(1));
  CString user, password;
  GetStoredDevUser(vehicle->GetId(), user, password);
  CDlgDevUserInfo same(&main_);
  same.SetInfo(vehicle->GetId(), user, password);
  same.SetShowApplyAll(true);
  answers.Queue({L"abc", L"123456", true, true});
  EXPECT_EQ(IDOK, same.DoModal());
  EXPECT_TRUE(answers.ShownRemember());
  EXPECT_TRUE(answers.ShownApplyAll());
  EXPECT_EQ(CString(L"123456"), answers.ShownPassword());
  EXPECT_TRUE(same.IsApplyAll());
  EXPECT_EQ(written - std::chrono::hours(1), fs::last_write_time(file_));

  // Refused entries keep the prompt open; Cancel stores nothing.
  CDlgDevUserInfo refused(&main_);
  refused.SetInfo(vehicle->GetId(), user, password);
  // Eight characters are too many, so this answer brings up a tip and the same prompt stays open.
  // It then takes the second answer, whose values would be valid but which ends with Cancel.
  answers.Queue({L"abcdefgh", L"1", true});
  answers.Queue({L"new", L"654321", true, false, IDCANCEL});
  EXPECT_EQ(IDCANCEL, refused.DoModal());
  EXPECT_EQ(1, answers.Tips());
  EXPECT_EQ(L"abc", User(*store, vehicle->GetId()));
}

}  // namespace
