/*
 * Exercises file access and the date and time classes. The file tests work in a scratch folder
 * made before each test and removed after it, and compare what the classes write with the raw
 * bytes or with what they read back. The time tests use fixed dates, so expected fields,
 * differences and formatted text can be written out as constants.
 */
#include "afx.h"
#include "afxdisp.h"
#include "qt/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

class FileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_folder = qt::MakeScratchFolder("mfcfile");
  }
  void TearDown() override { std::system(("rm -rf " + m_folder).c_str()); }
  CString Path(const char* name) const { return CString((m_folder + "/" + name).c_str()); }
  // Reads through a standard binary stream, so no text translation hides what was really written.
  // A missing file yields an empty string.
  std::string Bytes(const char* name) const {
    std::ifstream in(m_folder + "/" + name, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
  }

  std::string m_folder;
};

TEST_F(FileTest, StdioFileTranslatesLineEndsInTextMode) {
  {
    CStdioFile file(Path("t.txt"), CFile::modeCreate | CFile::modeWrite | CFile::typeText);
    file.WriteString(L"first\n\u4E2D\n");
    file.WriteString("last");
  }
  // The block above has closed the file, so its data is on disk. Each \n became \r\n, and U+4E2D
  // became the two GBK bytes D6 D0.
  EXPECT_EQ(Bytes("t.txt"), "first\r\n\xD6\xD0\r\nlast");
  CStdioFile file;
  ASSERT_TRUE(file.Open(Path("t.txt"), CFile::modeRead | CFile::typeText));
  CString line;
  std::vector<std::wstring> lines;
  while (file.ReadString(line)) lines.push_back(line.GetString());
  // Line ends are stripped, and the last line is returned although nothing terminates it.
  EXPECT_EQ(lines, (std::vector<std::wstring>{L"first", L"\u4E2D", L"last"}));
}

TEST_F(FileTest, BinaryRoundTripSeekAndLength) {
  CFile file(Path("b.bin"), CFile::modeCreate | CFile::modeReadWrite);
  file.Write("0123456789", 10);
  EXPECT_EQ(file.GetLength(), 10u);
  // Four back from the end of ten bytes is offset 6, so a read of 8 returns just "6789". The
  // zeroed buffer supplies the terminator.
  file.Seek(-4, CFile::end);
  char buffer[8] = {};
  EXPECT_EQ(file.Read(buffer, 8), 4u);
  EXPECT_STREQ(buffer, "6789");
  file.SetLength(3);
  file.SeekToBegin();
  EXPECT_EQ(file.Read(buffer, 8), 3u);
  EXPECT_STREQ(file.GetFileName(), L"b.bin");
  file.Close();
  CFileStatus status;
  EXPECT_TRUE(CFile::GetStatus(Path("b.bin"), status));
  EXPECT_EQ(status.m_size, 3u);
}

TEST_F(FileTest, OpenFailureReportsTheError) {
  CFile file;
  CFileException error;
  EXPECT_FALSE(file.Open(Path("missing/x.txt"), CFile::modeRead, &error));
  EXPECT_NE(error.m_lOsError, 0);
  EXPECT_TRUE(error.m_cause == CFileException::fileNotFound || error.m_cause == CFileException::badPath);
  // The constructor reports failure by throwing a pointer, where Open returns FALSE. The handler
  // must release the exception with Delete.
  try {
    CFile thrown(Path("missing.txt"), CFile::modeRead);
    FAIL() << "no exception";
  } catch (CFileException* e) {
    EXPECT_EQ(e->m_cause, CFileException::fileNotFound);
    EXPECT_EQ(e->m_lOsError, ERROR_FILE_NOT_FOUND);
    e->Delete();
  }
}

TEST(TimeTest, CTimeKnownDates) {
  CTime time(2021, 3, 5, 8, 7, 6);
  EXPECT_EQ(time.GetYear(), 2021);
  EXPECT_EQ(time.GetDayOfWeek(), 6);  // a Friday
  EXPECT_STREQ(time.Format(L"%Y-%m-%d %H:%M:%S"), L"2021-03-05 08:07:06");
  CTime later = time + CTimeSpan(1, 2, 3, 4);
  // 86400 + 2 * 3600 + 3 * 60 + 4 = 93784.
  EXPECT_EQ((later - time).GetTotalSeconds(), 93784);
  EXPECT_STREQ((later - time).Format(L"%D %H:%M:%S"), L"1 02:03:04");
  SYSTEMTIME st;
  later.GetAsSystemTime(st);
  EXPECT_EQ(st.wDay, 6);
  EXPECT_EQ(st.wHour, 10);
  EXPECT_EQ(CTime(st).GetTime(), later.GetTime());
}

TEST(TimeTest, OleDateTimeParsesAndFormats) {
  COleDateTime date(2021, 3, 5, 8, 7, 6);
  EXPECT_EQ(date.GetStatus(), COleDateTime::valid);
  EXPECT_EQ(date.GetDayOfWeek(), 6);
  EXPECT_STREQ(date.Format(L"%Y-%m-%d %H:%M:%S"), L"2021-03-05 08:07:06");
  EXPECT_STREQ(date.Format(), L"2021/3/5 8:07:06");
  // Day zero is 1899-12-30, so 1 January 1900 is day 2.
  EXPECT_DOUBLE_EQ(COleDateTime(1900, 1, 1, 0, 0, 0).m_dt, 2.0);

  // Slashed dates with the year last are read month first. A time alone lands on day zero, and 29
  // February fails because 2021 is no leap year.
  struct Case {
    const wchar_t* text;
    bool valid;
    const wchar_t* formatted;
  } cases[] = {
      {L"2021-03-05 08:07:06", true, L"2021-03-05 08:07:06"},
      {L"2021/3/5 8:07", true, L"2021-03-05 08:07:00"},
      {L"2021-03-05T23:59:59", true, L"2021-03-05 23:59:59"},
      {L"3/5/2021", true, L"2021-03-05 00:00:00"},
      {L"2021-02-29", false, nullptr},
      {L"2021-13-01", false, nullptr},
      {L"8:07 PM", true, L"1899-12-30 20:07:00"},
      {L"garbage", false, nullptr},
      {L"", false, nullptr},
  };
  for (const Case& c : cases) {
    COleDateTime parsed;
    EXPECT_EQ(parsed.ParseDateTime(c.text), c.valid) << c.text;
    EXPECT_EQ(parsed.GetStatus() == COleDateTime::valid, c.valid) << c.text;
    if (c.valid) {
      EXPECT_STREQ(parsed.Format(L"%Y-%m-%d %H:%M:%S"), c.formatted) << c.text;
    }
  }
  // From 08:07:06 to midnight is 15:52:54.
  COleDateTimeSpan span = COleDateTime(2021, 3, 6, 0, 0, 0) - date;
  EXPECT_EQ(span.GetHours(), 15);
  EXPECT_EQ(span.GetMinutes(), 52);
  EXPECT_EQ((date + COleDateTimeSpan(1, 0, 0, 0)).GetDay(), 6);
  // Before day zero the fraction still counts forward within the day: this value is -1.25, and
  // rounding it down to -2 would give the 28th.
  EXPECT_EQ(COleDateTime(1899, 12, 29, 6, 0, 0).GetDay(), 29);
}

}  // namespace
