/*
 * Checks what GetOpenFileNameW and GetSaveFileNameW write into the caller's OPENFILENAMEW record.
 * A FileRecord supplies the record and the buffers it points to. The scripted tests queue answers
 * in a qt::ModalScript before the call, so result layout, offsets and error codes are tested
 * without driving a window. The window tests leave the file dialog unanswered and give
 * DialogDriver a callback that types and clicks in it. The call blocks until the dialog is over,
 * so the callback is set up first and what it saw is checked afterwards.
 */
#include <commdlg.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "CommDlgFixture.h"
#include "qt/ModalScript.h"
#include "qw/Input.h"

namespace {

// The record holds raw pointers into its own buffer and title, so it must not be copied or moved,
// and buffer must not be resized after construction. The size counts characters, including the
// terminating null. A test may change ofn before the call.
struct FileRecord {
  explicit FileRecord(DWORD flags = 0, const wchar_t* defaultExtension = nullptr, DWORD size = 260) : buffer(size) {
    ofn.lStructSize = sizeof(ofn);
    // The filter is a list of label and pattern pairs with a null after each string; the literal's
    // own terminator adds the second null that ends the list. nFilterIndex counts from 1.
    ofn.lpstrFilter = L"Text\0*.txt\0All files\0*.*\0";
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = buffer.data();
    ofn.nMaxFile = size;
    ofn.lpstrFileTitle = title;
    ofn.nMaxFileTitle = 64;
    ofn.lpstrDefExt = defaultExtension;
    ofn.Flags = flags;
  }
  std::wstring File() const { return buffer.data(); }
  // Every "\0"-separated part up to the empty one.
  std::vector<std::wstring> Parts() const {
    std::vector<std::wstring> parts;
    // Each step jumps over one part and its null: for /d, a.txt, b.txt the parts start at 0, 3 and
    // 9, and the null at 15 stops the loop. A buffer that is still zero-filled gives no parts.
    for (const wchar_t* p = buffer.data(); *p; p += wcslen(p) + 1) parts.emplace_back(p);
    return parts;
  }
  std::vector<wchar_t> buffer;
  wchar_t title[64]{};
  OPENFILENAMEW ofn{};
};

TEST(FileDialogScripted, OnePathFillsTheRecord) {
  qt::ModalScript script;
  script.AnswerFileDialog(L"/data/logs/Report.2024.txt");
  FileRecord record(OFN_FILEMUSTEXIST);
  record.ofn.lpstrTitle = L"Pick a log";

  ASSERT_TRUE(GetOpenFileNameW(&record.ofn));
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  EXPECT_EQ(record.File(), L"/data/logs/Report.2024.txt");
  // The folder with its slashes takes 1 + 4 + 1 + 4 + 1 = 11 characters, so the name starts at 11.
  // Its last dot is at 22, so the extension starts at 23; the earlier dot in Report.2024 does not
  // count.
  EXPECT_EQ(record.ofn.nFileOffset, 11);
  EXPECT_EQ(record.ofn.nFileExtension, 23);
  EXPECT_STREQ(record.title, L"Report.2024.txt");
  const auto shown = script.Shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].kind, qw::ModalKind::FileDialog);
  EXPECT_EQ(shown[0].caption, L"Pick a log");
}

TEST(FileDialogScripted, SeveralFilesGiveTheFolderThenTheNames) {
  qt::ModalScript script;
  script.AnswerFileDialog(std::vector<std::wstring>{L"/data/in/a.txt", L"/data/in/b.log"});
  FileRecord record(OFN_ALLOWMULTISELECT | OFN_EXPLORER);

  ASSERT_TRUE(GetOpenFileNameW(&record.ofn));
  EXPECT_EQ(record.Parts(), (std::vector<std::wstring>{L"/data/in", L"a.txt", L"b.log"}));
  EXPECT_EQ(record.buffer[8 + 1 + 6 + 6], L'\0');  // the list ends with an empty name
  EXPECT_EQ(record.ofn.nFileOffset, 9);
  EXPECT_EQ(record.ofn.nFileExtension, 0);
}

TEST(FileDialogScripted, NamesWithoutAFolderAreInTheStartFolder) {
  qt::ModalScript script;
  script.AnswerFileDialog(std::vector<std::wstring>{L"a.txt", L"b.txt"});
  FileRecord record(OFN_ALLOWMULTISELECT);
  // Bare names take their folder from here. The root folder is one slash and a null, so the first
  // name starts at 2.
  record.ofn.lpstrInitialDir = L"/";

  ASSERT_TRUE(GetOpenFileNameW(&record.ofn));
  EXPECT_EQ(record.Parts(), (std::vector<std::wstring>{L"/", L"a.txt", L"b.txt"}));
  EXPECT_EQ(record.ofn.nFileOffset, 2);
}

TEST(FileDialogScripted, SeveralFilesWithoutMultiSelectGiveTheFirst) {
  qt::ModalScript script;
  script.AnswerFileDialog(std::vector<std::wstring>{L"/data/in/a.txt", L"/data/in/b.log"});
  FileRecord record;

  ASSERT_TRUE(GetOpenFileNameW(&record.ofn));
  EXPECT_EQ(record.Parts(), std::vector<std::wstring>{L"/data/in/a.txt"});
}

struct SmallBufferCase {
  std::vector<std::wstring> paths;
  DWORD flags;
  DWORD bufferSize;
  wchar_t needed;
};

class FileDialogSmallBuffer : public testing::TestWithParam<SmallBufferCase> {};

TEST_P(FileDialogSmallBuffer, FailsWithTheSizeNeeded) {
  qt::ModalScript script;
  script.AnswerFileDialog(GetParam().paths);
  FileRecord record(GetParam().flags, nullptr, GetParam().bufferSize);

  EXPECT_FALSE(GetOpenFileNameW(&record.ofn));
  EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(FNERR_BUFFERTOOSMALL));
  // On this failure the start of the buffer holds the needed size as a number, not text, so one
  // character value is compared.
  EXPECT_EQ(record.buffer[0], GetParam().needed);
}

// /d/file.txt is 11 characters plus a null, 12 in all. The two-file layout is /d and its null (3),
// two names with their nulls (6 each) and the closing null: 3 + 6 + 6 + 1 = 16.
INSTANTIATE_TEST_SUITE_P(
    Layouts, FileDialogSmallBuffer,
    testing::Values(SmallBufferCase{{L"/d/file.txt"}, 0, 11, 12},
                    SmallBufferCase{{L"/d/a.txt", L"/d/b.txt"}, OFN_ALLOWMULTISELECT, 15, 16}));

TEST(FileDialogScripted, ExactFitSucceeds) {
  qt::ModalScript script;
  script.AnswerFileDialog(L"/d/file.txt");
  FileRecord record(0, nullptr, 12);
  EXPECT_TRUE(GetOpenFileNameW(&record.ofn));
  EXPECT_EQ(record.File(), L"/d/file.txt");
}

TEST(FileDialogScripted, CancelFailsWithoutAnError) {
  qt::ModalScript script;
  script.AnswerFileDialog(L"/d/ignored.txt");  // an earlier failure must not linger
  FileRecord tooSmall(0, nullptr, 4);
  // Leaves a failure code behind, so the zero read after the cancelled call proves that the later
  // call reset it.
  EXPECT_FALSE(GetOpenFileNameW(&tooSmall.ofn));
  script.CancelNext();
  FileRecord record;
  wcscpy(record.buffer.data(), L"kept.txt");

  EXPECT_FALSE(GetSaveFileNameW(&record.ofn));
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  EXPECT_EQ(record.File(), L"kept.txt");
}

struct ExtensionCase {
  const wchar_t* answer;
  const wchar_t* defaultExtension;
  const wchar_t* expected;
  bool different;
};

class FileDialogDefaultExtension : public testing::TestWithParam<ExtensionCase> {};

TEST_P(FileDialogDefaultExtension, IsAddedOnlyToNamesWithoutOne) {
  qt::ModalScript script;
  script.AnswerFileDialog(GetParam().answer);
  FileRecord record(OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY, GetParam().defaultExtension);

  ASSERT_TRUE(GetSaveFileNameW(&record.ofn));
  EXPECT_EQ(record.File(), GetParam().expected);
  EXPECT_EQ((record.ofn.Flags & OFN_EXTENSIONDIFFERENT) != 0, GetParam().different);
}

// The default extension works with or without its dot, and XLS equals xls. A name that already
// ends in .csv keeps it and sets the flag. In /out.d/report the dot belongs to the folder, and
// with no default extension nothing is added or flagged.
INSTANTIATE_TEST_SUITE_P(
    Names, FileDialogDefaultExtension,
    testing::Values(ExtensionCase{L"/out/report", L".xls", L"/out/report.xls", false},
                    ExtensionCase{L"/out/report", L"xls", L"/out/report.xls", false},
                    ExtensionCase{L"/out/report.XLS", L"xls", L"/out/report.XLS", false},
                    ExtensionCase{L"/out/report.csv", L".xls", L"/out/report.csv", true},
                    ExtensionCase{L"/out.d/report", nullptr, L"/out.d/report", false}));

TEST(FileDialogScripted, WrongRecordSizeIsRefused) {
  qt::ModalScript script;
  script.AnswerFileDialog(L"/d/a.txt");
  FileRecord record;
  record.ofn.lStructSize = 12;
  EXPECT_FALSE(GetOpenFileNameW(&record.ofn));
  EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_STRUCTSIZE));
  // The size is checked before a dialog is asked for, so the queued answer is still unused.
  EXPECT_EQ(script.Pending(), 1u);
}

TEST(FileDialogWindow, TypedNameAndOkGiveThePathInTheStartFolder) {
  ScratchFolder folder;
  DialogDriver driver;
  FileRecord record(OFN_PATHMUSTEXIST, L"txt");
  // ofn keeps only the pointer, so the string must live in a local until the call returns.
  const std::wstring start = folder.Path();
  record.ofn.lpstrInitialDir = start.c_str();
  record.ofn.hwndOwner = driver.hwnd;
  std::wstring caption;
  driver.WhenShown([&](HWND dialog) {
    wchar_t text[64]{};
    GetWindowTextW(dialog, text, 64);
    caption = text;
    // The characters go to whatever has the focus, so this also needs the dialog to open with the
    // focus in the name field.
    for (wchar_t c : std::wstring(L"notes")) qw::InjectChar(c);
    // Return comes through the input queue after the characters, as typed.
    qw::InjectKey(VK_RETURN, true);
    qw::InjectKey(VK_RETURN, false);
  });

  ASSERT_TRUE(GetSaveFileNameW(&record.ofn));
  EXPECT_EQ(caption, L"Save As");
  EXPECT_EQ(record.File(), start + L"/notes.txt");
  EXPECT_STREQ(record.title, L"notes.txt");
  EXPECT_TRUE(IsWindowEnabled(driver.hwnd));
}

TEST(FileDialogWindow, TypingAFolderOpensItAndTheNextNameIsInside) {
  ScratchFolder folder;
  const std::wstring inner = folder.Folder("inner");
  folder.File("inner/data.txt");
  DialogDriver driver;
  FileRecord record(OFN_FILEMUSTEXIST);
  const std::wstring start = folder.Path();
  record.ofn.lpstrInitialDir = start.c_str();
  std::wstring shownFolder;
  driver.WhenShown([&](HWND dialog) {
    SetDlgItemTextW(dialog, edt1, L"inner");
    ClickButton(dialog, IDOK);
    // The first OK names a folder, so the dialog stays open and moves into it; the label is read
    // before the second OK ends the dialog.
    shownFolder = DialogItemText(dialog, stc4);
    SetDlgItemTextW(dialog, edt1, L"data.txt");
    ClickButton(dialog, IDOK);
  });

  ASSERT_TRUE(GetOpenFileNameW(&record.ofn));
  EXPECT_EQ(shownFolder, inner);
  EXPECT_EQ(record.File(), inner + L"/data.txt");
}

TEST(FileDialogWindow, MissingFileIsRefusedAndCancelGivesNoError) {
  ScratchFolder folder;
  DialogDriver driver;
  qt::ModalScript script;
  // Only the message box is answered in advance. The file dialog has no answer and opens as a
  // window, yet it is still recorded as the first entry in Shown.
  script.AnswerMessageBox(IDOK);
  FileRecord record(OFN_FILEMUSTEXIST);
  const std::wstring start = folder.Path();
  record.ofn.lpstrInitialDir = start.c_str();
  bool stillOpen = false;
  driver.WhenShown([&](HWND dialog) {
    SetDlgItemTextW(dialog, edt1, L"absent.txt");
    ClickButton(dialog, IDOK);
    stillOpen = IsWindow(dialog) && IsWindowVisible(dialog);
    ClickButton(dialog, IDCANCEL);
  });

  EXPECT_FALSE(GetOpenFileNameW(&record.ofn));
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  const auto shown = script.Shown();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1].kind, qw::ModalKind::MessageBox);
  EXPECT_NE(shown[1].text.find(L"absent.txt"), std::wstring::npos);
}

TEST(FileDialogWindow, OverwriteAskedAndNoKeepsTheDialogOpen) {
  ScratchFolder folder;
  const std::wstring existing = folder.File("old.xls");
  DialogDriver driver;
  qt::ModalScript script;
  script.AnswerMessageBox(IDNO);
  script.AnswerMessageBox(IDYES);
  FileRecord record(OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY, L".xls");
  const std::wstring start = folder.Path();
  record.ofn.lpstrInitialDir = start.c_str();
  driver.WhenShown([&](HWND dialog) {
    // The name becomes old.xls before the check for an existing file, or no question would be
    // asked.
    SetDlgItemTextW(dialog, edt1, L"old");
    ClickButton(dialog, IDOK);
    ClickButton(dialog, IDOK);
  });

  ASSERT_TRUE(GetSaveFileNameW(&record.ofn));
  EXPECT_EQ(record.File(), existing);
  EXPECT_EQ(script.Shown().size(), 3u);  // the dialog and two questions
}

TEST(FileDialogWindow, SeveralQuotedNamesGiveTheMultiSelectLayout) {
  ScratchFolder folder;
  folder.File("a.txt");
  folder.File("b.txt");
  DialogDriver driver;
  FileRecord record(OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST);
  const std::wstring start = folder.Path();
  record.ofn.lpstrInitialDir = start.c_str();
  driver.WhenShown([&](HWND dialog) {
    SetDlgItemTextW(dialog, edt1, L"\"a.txt\" \"b.txt\"");
    ClickButton(dialog, IDOK);
  });

  ASSERT_TRUE(GetOpenFileNameW(&record.ofn));
  EXPECT_EQ(record.Parts(), (std::vector<std::wstring>{start, L"a.txt", L"b.txt"}));
  // The folder has no trailing slash, so its null sits at start.size() and the first name follows
  // it.
  EXPECT_EQ(record.ofn.nFileOffset, start.size() + 1);
}

// The labels whose text is wider than the label, each followed by a space.
std::wstring LabelsCutShort(HWND dialog) {
  std::wstring cut;
  for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    wchar_t className[16]{};
    GetClassNameW(child, className, 16);
    if (_wcsicmp(className, L"STATIC") != 0) continue;
    wchar_t text[64]{};
    GetWindowTextW(child, text, 64);
    RECT box{};
    GetClientRect(child, &box);
    HDC dc = GetDC(child);
    // Measures with the label's own font; a DC starts with a default font that would give other
    // widths.
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(child, WM_GETFONT, 0, 0)));
    RECT needed{0, 0, 0, 0};
    // DT_CALCRECT draws nothing and stores the text's size in needed. The client box starts at 0,
    // so both right edges are widths.
    DrawTextW(dc, text, -1, &needed, DT_CALCRECT | DT_SINGLELINE);
    SelectObject(dc, old);
    ReleaseDC(child, dc);
    if (needed.right > box.right) cut += std::wstring(text) + L" ";
  }
  return cut;
}

// A program in Chinese sets its thread's language for the system's windows.
TEST(FileDialogWindow, SpeaksTheLanguageTheThreadSetForTheSystemsWindows) {
  const struct {
    LANGID language;
    std::wstring caption, open, cancel;
  } cases[] = {
      {MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED), L"打开", L"打开(&O)", L"取消"},
      {MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), L"Open", L"&Open", L"Cancel"},
  };
  // The language is a thread setting that outlasts each pass; the English case comes last, so the
  // thread ends on US English.
  for (const auto& c : cases) {
    SetThreadUILanguage(c.language);
    DialogDriver driver;
    FileRecord record;
    record.ofn.hwndOwner = driver.hwnd;
    std::wstring caption, open, cancel, cutLabels;
    driver.WhenShown([&](HWND dialog) {
      wchar_t text[64]{};
      GetWindowTextW(dialog, text, 64);
      caption = text;
      open = DialogItemText(dialog, IDOK);
      cancel = DialogItemText(dialog, IDCANCEL);
      cutLabels = LabelsCutShort(dialog);
      ClickButton(dialog, IDCANCEL);
    });
    EXPECT_FALSE(GetOpenFileNameW(&record.ofn));
    EXPECT_EQ(cutLabels, L"");
    EXPECT_EQ(caption, c.caption);
    EXPECT_EQ(open, c.open);
    EXPECT_EQ(cancel, c.cancel);
  }
}

}  // namespace
