/*
 * Checks what profile writes leave on disk, byte for byte: which lines change, which encoding and
 * line ends are kept, and what happens when a write is refused, fails or races with others. The
 * usual path is WriteBytes, one or more API writes, then ReadBytes, which flushes pending writes
 * before it looks. Simple edits run from a table through After(), and the longer tests cover
 * encodings, whole sections, structs, failures and threads. Some tests switch process-wide hooks
 * on and must switch them off again before they check results.
 */
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>
#include <thread>

#include "ProfileFixture.h"
#include "qw/DebugOutput.h"
#include "qw/Platform.h"
#include "qw/Profile.h"

namespace {

class ProfileWriteTest : public ProfileFixture {
 protected:
  std::string After(const std::string& before, const wchar_t* section, const wchar_t* key, const wchar_t* value) {
    WriteBytes("w.ini", before);
    // EXPECT and not ASSERT, because gtest's fatal checks can be used only in functions that
    // return void.
    EXPECT_TRUE(WritePrivateProfileStringW(section, key, value, PathOf("w.ini").c_str()));
    return ReadBytes("w.ini");
  }
};

// A null value deletes the key, and a null key deletes the section.
struct WriteCase {
  const char* name;
  const char* before;
  const wchar_t* section;
  const wchar_t* key;
  const wchar_t* value;
  const char* after;
};

// A replaced line keeps the file's own spelling of the key but loses the blanks around the equals
// sign: writing K=new over "k = old" gives "k=new". A new key goes after the section's last line
// that is not blank, so the empty line before [T] still separates the sections. Deleting a section
// takes its comments along.
const WriteCase kWriteCases[] = {
    {"replaces_value_keeps_other_lines", "; top\r\n[S]\r\n  ; note\r\nk = old\r\nz=1\r\n",
     L"s", L"K", L"new", "; top\r\n[S]\r\n  ; note\r\nk=new\r\nz=1\r\n"},
    {"first_of_duplicates_changed", "[S]\r\nk=1\r\nk=2\r\n", L"S", L"k", L"3", "[S]\r\nk=3\r\nk=2\r\n"},
    {"new_key_appended_to_section", "[S]\r\na=1\r\n\r\n[T]\r\nb=2\r\n", L"S", L"c", L"3",
     "[S]\r\na=1\r\nc=3\r\n\r\n[T]\r\nb=2\r\n"},
    {"new_section_at_end", "[S]\r\na=1\r\n", L"N", L"k", L"v", "[S]\r\na=1\r\n[N]\r\nk=v\r\n"},
    {"unterminated_last_line", "[S]\r\na=1", L"S", L"b", L"2", "[S]\r\na=1\r\nb=2\r\n"},
    {"lf_file_stays_lf", "[S]\na=1\n", L"S", L"b", L"2", "[S]\na=1\nb=2\n"},
    {"null_value_deletes_key", "[S]\r\na=1\r\nb=2\r\n", L"S", L"A", nullptr, "[S]\r\nb=2\r\n"},
    {"null_key_deletes_section", "[S]\r\na=1\r\n;c\r\n[T]\r\nb=2\r\n", L"s", nullptr, nullptr,
     "[T]\r\nb=2\r\n"},
    {"deleting_absent_key_changes_nothing", "[S]\r\na=1\r\n", L"S", L"x", nullptr, "[S]\r\na=1\r\n"},
    {"section_with_equals", "[a=b]\r\nk=1\r\n", L"a=b", L"k", L"2", "[a=b]\r\nk=2\r\n"},
};

class ProfileWriteCaseTest : public ProfileWriteTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(ProfileWriteCaseTest, ChangesOnlyWhatItMust) {
  const WriteCase& c = GetParam();
  EXPECT_EQ(After(c.before, c.section, c.key, c.value), c.after);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProfileWriteCaseTest, ::testing::ValuesIn(kWriteCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProfileWriteTest, CreatesFileInAnsiCodePage) {
  ASSERT_TRUE(WritePrivateProfileStringW(L"S", L"名", L"值", PathOf("new.ini").c_str()));
  // The expected bytes are the GBK codes of the two characters, so the test relies on the ANSI
  // code page in force by default. A new file gets CRLF line ends and no byte order mark.
  EXPECT_EQ(ReadBytes("new.ini"), "[S]\r\n\xC3\xFB=\xD6\xB5\r\n");
}

TEST_F(ProfileWriteTest, DeletingInMissingFileCreatesNothing) {
  EXPECT_TRUE(WritePrivateProfileStringW(L"S", nullptr, nullptr, PathOf("none.ini").c_str()));
  EXPECT_FALSE(std::filesystem::exists(folder_ + "/none.ini"));
}

TEST_F(ProfileWriteTest, MissingFolderFails) {
  // The missing folder is reported by the write itself, without waiting for a flush.
  EXPECT_FALSE(WritePrivateProfileStringW(L"S", L"k", L"v", PathOf("no/such/x.ini").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST_F(ProfileWriteTest, LineBreaksAreRefused) {
  WriteBytes("w.ini", "[S]\r\n");
  // Stored as it is, this value would end its line and open a section X of its own. An equals sign
  // in a key would move the split between key and value. Both are refused and the file keeps its
  // bytes.
  EXPECT_FALSE(WritePrivateProfileStringW(L"S", L"k", L"a\r\n[X]\r\nb=c", PathOf("w.ini").c_str()));
  EXPECT_FALSE(WritePrivateProfileStringW(L"S", L"k=j", L"v", PathOf("w.ini").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(ReadBytes("w.ini"), "[S]\r\n");
}

TEST_F(ProfileWriteTest, Utf16FileKeepsItsEncodingByteForByte) {
  const std::u16string before = u"\uFEFF; 注释\r\n[S]\r\nk=旧\r\nz=1\r\n";
  const std::u16string after = u"\uFEFF; 注释\r\n[S]\r\nk=新\r\nz=1\r\n";
  // Copies the code units as they lie in memory, two bytes each, so on a little-endian machine the
  // file is UTF-16LE with its byte order mark.
  auto bytes = [](const std::u16string& s) { return std::string(reinterpret_cast<const char*>(s.data()), s.size() * 2); };
  WriteBytes("u16.ini", bytes(before));
  wchar_t buffer[8];
  GetPrivateProfileStringW(L"S", L"k", L"", buffer, 8, PathOf("u16.ini").c_str());
  EXPECT_STREQ(buffer, L"旧");
  ASSERT_TRUE(WritePrivateProfileStringW(L"S", L"k", L"新", PathOf("u16.ini").c_str()));
  EXPECT_EQ(ReadBytes("u16.ini"), bytes(after));
}

TEST_F(ProfileWriteTest, Utf8BomFileKeepsItsEncodingByteForByte) {
  EXPECT_EQ(After("\xEF\xBB\xBF[S]\r\n; é\r\nk=旧\r\n", L"S", L"k", L"新"), "\xEF\xBB\xBF[S]\r\n; é\r\nk=新\r\n");
}

TEST_F(ProfileWriteTest, GbkFileReadAndWritten) {
  WriteBytes("gbk.ini", "[\xD3\xEF\xD1\xD4]\r\n1=\xD6\xD0\xCE\xC4\r\n2=x\xFF\r\n");  // [语言] 1=中文, 2 holds a stray byte
  wchar_t buffer[16];
  GetPrivateProfileStringW(L"语言", L"1", L"", buffer, 16, PathOf("gbk.ini").c_str());
  EXPECT_STREQ(buffer, L"中文");
  ASSERT_TRUE(WritePrivateProfileStringW(L"语言", L"1", L"英文", PathOf("gbk.ini").c_str()));
  // The stray FF has no character in GBK. It survives only if untouched lines keep their original
  // bytes and are not decoded and encoded again.
  EXPECT_EQ(ReadBytes("gbk.ini"), "[\xD3\xEF\xD1\xD4]\r\n1=\xD3\xA2\xCE\xC4\r\n2=x\xFF\r\n");
}

TEST_F(ProfileWriteTest, NarrowFunctionsUseAnsiCodePage) {
  WriteBytes("a.ini", "[S]\r\nk=\xD6\xD0\xCE\xC4\r\n");
  char buffer[8];
  // The narrow function counts bytes, so two characters of two bytes each give 4.
  EXPECT_EQ(GetPrivateProfileStringA("S", "k", "", buffer, 8, (folder_ + "/a.ini").c_str()), 4u);
  EXPECT_STREQ(buffer, "\xD6\xD0\xCE\xC4");
  EXPECT_TRUE(WritePrivateProfileStringA("S", "n", "12", (folder_ + "/a.ini").c_str()));
  EXPECT_EQ(GetPrivateProfileIntA("S", "n", 0, (folder_ + "/a.ini").c_str()), 12u);
}

TEST_F(ProfileWriteTest, WriteSectionReplacesItsLines) {
  WriteBytes("s.ini", "[S]\r\na=1\r\n;c\r\n[T]\r\nb=2\r\n");
  // The list ends in two NULs: the one written in the literal and the one the compiler adds. The
  // old lines go, the comment among them, and the absent section U is added at the end.
  ASSERT_TRUE(WritePrivateProfileSectionW(L"S", L"x=1\0y=2\0", PathOf("s.ini").c_str()));
  ASSERT_TRUE(WritePrivateProfileSectionW(L"U", L"z=3\0", PathOf("s.ini").c_str()));
  EXPECT_EQ(ReadBytes("s.ini"), "[S]\r\nx=1\r\ny=2\r\n[T]\r\nb=2\r\n[U]\r\nz=3\r\n");
}

TEST_F(ProfileWriteTest, StructRoundTripsAndChecksIntegrity) {
  const uint8_t data[3] = {0x01, 0xAB, 0xFF};
  ASSERT_TRUE(WritePrivateProfileStructW(L"S", L"b", const_cast<uint8_t*>(data), 3, PathOf("st.ini").c_str()));
  // The last byte is a checksum, the low byte of the sum: 01 + AB + FF = 1AB, which leaves AB. A
  // stored AC therefore fails below, as does a read with a size other than the stored one.
  EXPECT_EQ(ReadBytes("st.ini"), "[S]\r\nb=01ABFFAB\r\n");
  uint8_t read[3] = {};
  EXPECT_TRUE(GetPrivateProfileStructW(L"S", L"b", read, 3, PathOf("st.ini").c_str()));
  EXPECT_EQ(std::memcmp(read, data, 3), 0);
  EXPECT_FALSE(GetPrivateProfileStructW(L"S", L"b", read, 2, PathOf("st.ini").c_str()));
  WriteBytes("st.ini", "[S]\r\nb=01ABFFAC\r\n");
  EXPECT_FALSE(GetPrivateProfileStructW(L"S", L"b", read, 3, PathOf("st.ini").c_str()));
}

// The write is left to the writer's thread, so its failure comes with the
// file's flush, and on the debug output.
TEST_F(ProfileWriteTest, InterruptedWriteLeavesOldFileWholeAndIsReported) {
  WriteBytes("c.ini", "[S]\r\nk=old\r\n");
  const std::wstring path = PathOf("c.ini");
  wchar_t value[8];
  // Reads the old value first, so that content held in memory could go stale when the write fails.
  GetPrivateProfileStringW(L"S", L"k", L"", value, 8, path.c_str());
  std::wstring said;
  qw::SetDebugOutputSink([&](const std::wstring& text) { said += text; });
  qw::SetProfileRenameFailsForTesting(true);
  const BOOL written = WritePrivateProfileStringW(L"S", L"k", L"new", path.c_str());
  // With three null arguments the call flushes the file, and this is where the failed rename
  // shows.
  const BOOL flushed = WritePrivateProfileStringW(nullptr, nullptr, nullptr, path.c_str());
  // Taken at once, before later calls can change the last error.
  const DWORD error = GetLastError();
  qw::SetProfileRenameFailsForTesting(false);
  // The sink refers to a local string, so it must be gone before the test returns.
  qw::SetDebugOutputSink(nullptr);
  EXPECT_TRUE(written);
  EXPECT_FALSE(flushed);
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_NE(said.find(L"c.ini could not be written"), std::wstring::npos) << qw::WideToUtf8(said);
  // This flushes again with renaming allowed, so old bytes here mean that the failed change was
  // dropped and not kept for another try.
  EXPECT_EQ(ReadBytes("c.ini"), "[S]\r\nk=old\r\n");
  // The process does not go on seeing a value that is not stored.
  GetPrivateProfileStringW(L"S", L"k", L"", value, 8, path.c_str());
  EXPECT_STREQ(value, L"old");
  EXPECT_TRUE(WritePrivateProfileStringW(nullptr, nullptr, nullptr, path.c_str()));
  const auto entries = std::distance(std::filesystem::directory_iterator(folder_), std::filesystem::directory_iterator());
  // Just c.ini is left, so the failed write left no temporary file behind.
  EXPECT_EQ(entries, 1);
}

TEST_F(ProfileWriteTest, KeepsFileMode) {
  WriteBytes("m.ini", "[S]\r\n");
  ::chmod((folder_ + "/m.ini").c_str(), 0640);
  // A write may put a new file in place of the old one, which then needs the old one's mode.
  ASSERT_TRUE(WritePrivateProfileStringW(L"S", L"k", L"v", PathOf("m.ini").c_str()));
  struct stat st;
  ASSERT_EQ(::stat((folder_ + "/m.ini").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(ProfileWriteTest, UnchangedContentIsNotRewritten) {
  WriteBytes("u.ini", "[S]\r\nk = v\r\n");
  struct stat before, after;
  // The value is the same, but "k = v" becomes "k=v", so this first write does change the file.
  // The second finds nothing to change, and the inode shows that the file was not replaced.
  ASSERT_TRUE(WritePrivateProfileStringW(L"S", L"K", L"v", PathOf("u.ini").c_str()));
  EXPECT_EQ(ReadBytes("u.ini"), "[S]\r\nk=v\r\n");
  ::stat((folder_ + "/u.ini").c_str(), &before);
  ASSERT_TRUE(WritePrivateProfileStringW(L"s", L"k", L"v", PathOf("u.ini").c_str()));
  ::stat((folder_ + "/u.ini").c_str(), &after);
  EXPECT_EQ(before.st_ino, after.st_ino);
}

TEST_F(ProfileWriteTest, ConcurrentWritersLoseNothing) {
  constexpr int kThreads = 4;
  constexpr int kKeys = 10;
  const std::wstring path = PathOf("race.ini");
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int k = 0; k < kKeys; ++k) {
        const std::wstring key = L"k" + std::to_wstring(t) + L"_" + std::to_wstring(k);
        // Threads 0 and 2 share one section and threads 1 and 3 the other, so writers meet both
        // within a section and across the file. The thread number in the key keeps the keys
        // distinct.
        WritePrivateProfileStringW(t % 2 ? L"Odd" : L"Even", key.c_str(), std::to_wstring(k).c_str(), path.c_str());
        // The result does not matter; the read only mixes with the writes.
        GetPrivateProfileIntW(L"Even", L"k0_0", 0, path.c_str());
      }
    });
  }
  for (auto& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) {
    for (int k = 0; k < kKeys; ++k) {
      const std::wstring key = L"k" + std::to_wstring(t) + L"_" + std::to_wstring(k);
      EXPECT_EQ(GetPrivateProfileIntW(t % 2 ? L"Odd" : L"Even", key.c_str(), -1, path.c_str()), static_cast<UINT>(k));
    }
  }
  const std::string bytes = ReadBytes("race.ini");
  // Every stored line has one equals sign, so 4 * 10 = 40 shows that no line was lost or doubled.
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '='), kThreads * kKeys) << bytes;
}

}  // namespace

namespace {

TEST_F(ProfileFixture, MalformedFilesStayUsable) {
  // Strings that hold NUL bytes need an explicit length, or they would end at the first NUL.
  const std::string inputs[] = {
      std::string("\xFF\xFE[\0S", 5),   // UTF-16 with an odd byte at the end
      "\xEF\xBB\xBF[S\xC3",            // truncated UTF-8
      "[",
      "[]\r\n=\r\n=x\r\n[S\r\n",
      std::string("\0\0\r\n\x81\x20\xFF\n", 8),
      "\r\r\r\n\n[S]]]\r\nk",
  };
  for (const std::string& input : inputs) {
    WriteBytes("bad.ini", input);
    wchar_t buffer[64];
    // What these reads return is left open; they just have to cope with the input. The write after
    // them must still add a section that can be read back.
    GetPrivateProfileSectionNamesW(buffer, 64, PathOf("bad.ini").c_str());
    GetPrivateProfileSectionW(L"S", buffer, 64, PathOf("bad.ini").c_str());
    ASSERT_TRUE(WritePrivateProfileStringW(L"New", L"k", L"v", PathOf("bad.ini").c_str()));
    GetPrivateProfileStringW(L"New", L"k", L"", buffer, 64, PathOf("bad.ini").c_str());
    EXPECT_STREQ(buffer, L"v") << ::testing::PrintToString(input);
  }
}

}  // namespace
