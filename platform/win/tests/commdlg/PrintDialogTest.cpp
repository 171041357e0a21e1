/*
 * Checks PrintDlgW from the request flags to the handles and names it returns. PrintRecord owns
 * the returned DC and DEVNAMES block, releases them in its destructor and reads strings out of the
 * block through Name. Scripted tests queue the output path or a cancel, and one prints through the
 * returned DC to a file and reads its first bytes back. The window test types into the dialog
 * instead.
 */
#include <commdlg.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <string>

#include "CommDlgFixture.h"
#include "qt/ModalScript.h"

namespace {

// The snapshot viewer's flags.
constexpr DWORD kViewerFlags = PD_NOSELECTION | PD_NOPAGENUMS | PD_USEDEVMODECOPIESANDCOLLATE | PD_HIDEPRINTTOFILE;

struct PrintRecord {
  explicit PrintRecord(DWORD flags) {
    pd.lStructSize = sizeof(pd);
    pd.Flags = flags;
  }
  ~PrintRecord() {
    if (pd.hDC) DeleteDC(pd.hDC);
    if (pd.hDevNames) GlobalFree(pd.hDevNames);
  }
  // The member pointer picks which offset to follow. Offsets count characters from the start of
  // the DEVNAMES block, hence the cast before the addition. The text is copied before the unlock;
  // hDevNames must be set.
  std::wstring Name(WORD DEVNAMES::*offset) const {
    const auto* names = static_cast<const DEVNAMES*>(GlobalLock(pd.hDevNames));
    std::wstring text = reinterpret_cast<const wchar_t*>(names) + names->*offset;
    GlobalUnlock(pd.hDevNames);
    return text;
  }
  PRINTDLGW pd{};
};

std::string FileStart(const std::wstring& path, size_t count) {
  std::ifstream file(qw::ToNativePath(path), std::ios::binary);
  std::string start(count, '\0');
  file.read(start.data(), static_cast<std::streamsize>(count));
  // A short read sets the fail state, so a missing or too small file gives an empty string and not
  // zero padding.
  return file ? start : std::string();
}

TEST(PrintDialogScripted, DcDrawsIntoTheChosenPdfFile) {
  ScratchFolder folder;
  const std::wstring output = folder.Path() + L"/snapshot.pdf";
  qt::ModalScript script;
  script.AnswerPrintDialog(output);
  PrintRecord record(kViewerFlags | PD_RETURNDC);

  ASSERT_TRUE(PrintDlgW(&record.pd));
  ASSERT_NE(record.pd.hDC, nullptr);
  EXPECT_EQ(record.Name(&DEVNAMES::wOutputOffset), output);
  EXPECT_EQ(record.Name(&DEVNAMES::wDeviceOffset), L"PDF");
  // The record was zeroed at the start, so the 1 comes from the call.
  EXPECT_EQ(record.pd.nCopies, 1);
  EXPECT_GT(GetDeviceCaps(record.pd.hDC, HORZRES), 0);

  const std::wstring port = record.Name(&DEVNAMES::wOutputOffset);
  DOCINFOW doc{};
  doc.cbSize = sizeof(doc);
  doc.lpszDocName = L"2024-01-02 03-04-05";
  doc.lpszOutput = port.c_str();
  ASSERT_GT(StartDocW(record.pd.hDC, &doc), 0);
  ASSERT_GT(StartPage(record.pd.hDC), 0);
  RECT box{100, 100, 400, 300};
  FillRect(record.pd.hDC, &box, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  ASSERT_GT(EndPage(record.pd.hDC), 0);
  // Ends the print job; the file is read back only after this.
  ASSERT_GT(EndDoc(record.pd.hDC), 0);
  EXPECT_EQ(FileStart(output, 5), "%PDF-");
}

TEST(PrintDialogScripted, CancelGivesNoDcAndNoError) {
  qt::ModalScript script;
  script.CancelNext();
  PrintRecord record(kViewerFlags | PD_RETURNDC);
  EXPECT_FALSE(PrintDlgW(&record.pd));
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  EXPECT_EQ(record.pd.hDC, nullptr);
  EXPECT_EQ(record.pd.hDevNames, nullptr);
}

TEST(PrintDialogScripted, ReturnDefaultShowsNothing) {
  qt::ModalScript script;
  PrintRecord record(PD_RETURNDEFAULT | PD_RETURNDC);
  ASSERT_TRUE(PrintDlgW(&record.pd));
  EXPECT_TRUE(script.Shown().empty());
  EXPECT_NE(record.pd.hDC, nullptr);
  EXPECT_NE(record.Name(&DEVNAMES::wOutputOffset).find(L".pdf"), std::wstring::npos);
}

TEST(PrintDialogWindow, TypedOutputAndCopiesAreReturned) {
  ScratchFolder folder;
  const std::wstring output = folder.Path() + L"/page.pdf";
  DialogDriver driver;
  qt::ModalScript script;
  script.AnswerMessageBox(IDOK);
  PrintRecord record(kViewerFlags);
  record.pd.hwndOwner = driver.hwnd;
  bool refusedZeroCopies = false;
  driver.WhenShown([&](HWND dialog) {
    SetDlgItemTextW(dialog, edt1, output.c_str());
    SetDlgItemTextW(dialog, edt1 + 1, L"0");
    ClickButton(dialog, IDOK);
    // The two entries are the print dialog and the message that refuses zero copies.
    refusedZeroCopies = IsWindow(dialog) && script.Shown().size() == 2;
    SetDlgItemTextW(dialog, edt1 + 1, L"3");
    ClickButton(dialog, IDOK);
  });

  ASSERT_TRUE(PrintDlgW(&record.pd));
  EXPECT_TRUE(refusedZeroCopies);
  // kViewerFlags has no PD_RETURNDC, so no DC is made.
  EXPECT_EQ(record.pd.hDC, nullptr);
  EXPECT_EQ(record.Name(&DEVNAMES::wOutputOffset), output);
  EXPECT_EQ(record.pd.nCopies, 3);
}

}  // namespace
