/*
 * Runs the common dialog classes through DoModal and checks what their getters report afterwards.
 * In most tests a ModalScript is queued with an answer first, so no real window has to be
 * operated, and its record of shown dialogs reveals the style, text and owner that were passed on.
 * The last test works without a script: it posts a message to a driver window, whose procedure
 * presses OK from inside the dialog's own loop. An answer or message must therefore be queued
 * before DoModal, which blocks until the dialog ends.
 */
#include <gtest/gtest.h>
#include <shlobj.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "afxdlgs.h"
#include "qt/ModalScript.h"
#include "qw/Paths.h"

namespace {

std::vector<std::wstring> AllPaths(const CFileDialog& dialog) {
  std::vector<std::wstring> paths;
  // GetNextPathName moves the position on and sets it to null after the last path, which ends the
  // loop.
  for (POSITION pos = dialog.GetStartPosition(); pos;) paths.emplace_back(dialog.GetNextPathName(pos));
  return paths;
}

TEST(CFileDialog, FilterIsTurnedIntoTheRecordAndTheChosenPathIsTakenApart) {
  qt::ModalScript script;
  script.AnswerFileDialog(L"/srv/pictures/login.bg.png");
  CFileDialog dialog(TRUE, nullptr, nullptr, OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST, L"PNG (*.png)|*.png||");

  const wchar_t* filter = dialog.m_ofn.lpstrFilter;
  ASSERT_NE(filter, nullptr);
  EXPECT_STREQ(filter, L"PNG (*.png)");
  // The bars become terminators. The label has 11 characters, so its null is at 11 and the pattern
  // starts at 12; "*.png" fills 12 to 16, its null is at 17, and the second null at 18 ends the
  // list.
  EXPECT_STREQ(filter + 12, L"*.png");
  EXPECT_EQ(filter[18], L'\0');
  ASSERT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(dialog.GetPathName(), CString(L"/srv/pictures/login.bg.png"));
  EXPECT_EQ(dialog.GetFileName(), CString(L"login.bg.png"));
  // The name is split at its last dot, so "login.bg.png" gives "png" and the title keeps the inner
  // dot.
  EXPECT_EQ(dialog.GetFileExt(), CString(L"png"));
  EXPECT_EQ(dialog.GetFileTitle(), CString(L"login.bg"));
  EXPECT_EQ(dialog.GetFolderPath(), CString(L"/srv/pictures"));
  EXPECT_EQ(AllPaths(dialog), std::vector<std::wstring>{L"/srv/pictures/login.bg.png"});
  EXPECT_EQ(script.Shown().at(0).style & OFN_FILEMUSTEXIST, static_cast<UINT>(OFN_FILEMUSTEXIST));
}

TEST(CFileDialog, SaveWithDefaultExtensionAndInitialName) {
  qt::ModalScript script;
  script.AnswerFileDialog(L"/out/20240102030405");
  CFileDialog dialog(FALSE, L".xls", L"20240102030405.xls", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                     L"Excel|*.xls||");
  ASSERT_EQ(dialog.DoModal(), IDOK);
  // The answer has no extension, so the default one is added. Its leading dot must not be doubled.
  EXPECT_EQ(dialog.GetPathName(), CString(L"/out/20240102030405.xls"));
  EXPECT_EQ(script.Shown().at(0).text, L"20240102030405.xls");
}

TEST(CFileDialog, SeveralFilesAreWalkedAsFullPaths) {
  qt::ModalScript script;
  script.AnswerFileDialog(std::vector<std::wstring>{L"/rec/a.264", L"/rec/b.264", L"/rec/c.264"});
  CFileDialog dialog(TRUE, nullptr, nullptr, OFN_ALLOWMULTISELECT);
  // The caller's buffer replaces the dialog's own and has to outlive the path walk below. Its size
  // is given in characters, not bytes.
  std::vector<wchar_t> buffer(1024);
  dialog.m_ofn.lpstrFile = buffer.data();
  dialog.m_ofn.nMaxFile = static_cast<DWORD>(buffer.size());

  ASSERT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(AllPaths(dialog), (std::vector<std::wstring>{L"/rec/a.264", L"/rec/b.264", L"/rec/c.264"}));
  EXPECT_EQ(dialog.GetFolderPath(), CString(L"/rec"));
}

TEST(CFileDialog, CancelAndOwner) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = DefWindowProcW;
  windowClass.lpszClassName = L"FileDialogOwner";
  RegisterClassExW(&windowClass);
  HWND top = CreateWindowExW(0, L"FileDialogOwner", L"", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                             nullptr, nullptr);
  HWND child = CreateWindowExW(0, L"FileDialogOwner", L"", WS_CHILD, 0, 0, 20, 20, top, nullptr, nullptr, nullptr);
  qt::ModalScript script;
  script.CancelNext();
  CFileDialog dialog(TRUE, nullptr, nullptr, 0, nullptr, CWnd::FromHandle(child));

  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  // A child window cannot own a dialog, so the owner is expected to be the top-level window above
  // it.
  EXPECT_EQ(script.Shown().at(0).owner, top);
  // Destroying the top window takes its child with it.
  DestroyWindow(top);
}

TEST(CColorDialog, ScriptedColourAndInitialColourFlag) {
  qt::ModalScript script;
  script.AnswerColorDialog(RGB(0x12, 0x34, 0x56));
  CColorDialog plain(0, CC_FULLOPEN);
  // A zero initial colour leaves the flag off, while the red preset further down must turn it on.
  EXPECT_FALSE(plain.m_cc.Flags & CC_RGBINIT);
  EXPECT_EQ(plain.m_cc.lpCustColors, CColorDialog::GetSavedCustomColors());
  ASSERT_EQ(plain.DoModal(), IDOK);
  EXPECT_EQ(plain.GetColor(), RGB(0x12, 0x34, 0x56));

  CColorDialog preset(RGB(255, 0, 0));
  EXPECT_TRUE(preset.m_cc.Flags & CC_RGBINIT);
  EXPECT_EQ(preset.GetColor(), RGB(255, 0, 0));
  script.CancelNext();
  EXPECT_EQ(preset.DoModal(), IDCANCEL);
  // Cancelling leaves the initial colour in place.
  EXPECT_EQ(preset.GetColor(), RGB(255, 0, 0));
}

TEST(CPrintDialog, PrinterDcWritesTheChosenPdf) {
  // The process id in the name keeps test processes running at the same time apart.
  const auto folder = std::filesystem::temp_directory_path() / ("qorvi-mfc-print-" + std::to_string(GetCurrentProcessId()));
  std::filesystem::create_directories(folder);
  const std::wstring output = qw::Utf8ToWide((folder / "page.pdf").string());
  qt::ModalScript script;
  script.AnswerPrintDialog(output);
  CPrintDialog dialog(FALSE, PD_NOSELECTION | PD_NOPAGENUMS | PD_USEDEVMODECOPIESANDCOLLATE | PD_HIDEPRINTTOFILE);

  ASSERT_EQ(dialog.DoModal(), IDOK);
  HDC dc = dialog.GetPrinterDC();
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(dialog.GetPortName(), CString(output.c_str()));
  EXPECT_EQ(dialog.GetCopies(), 1);
  // The document record below stores a bare pointer, so the string needs a named variable that
  // lives until StartDocW has run.
  const CString port = dialog.GetPortName();
  DOCINFOW doc{};
  doc.cbSize = sizeof(doc);
  doc.lpszDocName = L"snapshot";
  doc.lpszOutput = port;
  ASSERT_GT(StartDocW(dc, &doc), 0);
  StartPage(dc);
  EndPage(dc);
  ASSERT_GT(EndDoc(dc), 0);
  // The caller owns the device context and deletes it, here and for the second one below.
  DeleteDC(dc);
  EXPECT_GT(std::filesystem::file_size(folder / "page.pdf"), 0u);

  // This builds another context from the names the dialog returned, so it must come before
  // hDevNames is freed.
  HDC again = dialog.CreatePrinterDC();
  EXPECT_NE(again, nullptr);
  DeleteDC(again);
  GlobalFree(dialog.m_pd.hDevNames);
  std::filesystem::remove_all(folder);
}

TEST(CPrintDialog, SetupOnlyGivesNoDc) {
  qt::ModalScript script;
  script.AnswerPrintDialog(L"/tmp/unused.pdf");
  CPrintDialog dialog(TRUE);
  ASSERT_EQ(dialog.DoModal(), IDOK);
  // In setup mode no device context is requested, so none comes back even after OK.
  EXPECT_EQ(dialog.GetPrinterDC(), nullptr);
  GlobalFree(dialog.m_pd.hDevNames);
}

TEST(CFolderPickerDialog, ScriptedFolderIsThePathAndCancelKeepsNothing) {
  qt::ModalScript script;
  script.AnswerFolderDialog(L"/srv/downloads");
  CFolderPickerDialog dialog(L"/srv");
  ASSERT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(dialog.GetPathName(), CString(L"/srv/downloads"));
  EXPECT_EQ(dialog.GetFolderPath(), CString(L"/srv/downloads"));
  script.CancelNext();
  CFolderPickerDialog cancelled;
  EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
}

// Presses OK in whatever window is active when WM_APP arrives. The message is dispatched by the
// dialog's modal loop, so that window is the dialog.
LRESULT CALLBACK PressOkProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_APP) {
    HWND dialog = GetActiveWindow();
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

TEST(CFolderPickerDialog, WindowStartsInTheGivenFolder) {
  const auto folder = std::filesystem::temp_directory_path() / ("qorvi-mfc-folder-" + std::to_string(GetCurrentProcessId()));
  std::filesystem::create_directories(folder);
  const std::wstring start = qw::Utf8ToWide(folder.string());
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = PressOkProc;
  windowClass.lpszClassName = L"FolderPickerDriver";
  RegisterClassExW(&windowClass);
  HWND driver = CreateWindowExW(0, L"FolderPickerDriver", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                nullptr);
  // Posted, not sent: it waits in the queue until DoModal starts its loop. Sending it would run
  // the procedure before the dialog exists.
  PostMessageW(driver, WM_APP, 0, 0);

  CFolderPickerDialog dialog(start.c_str());
  ASSERT_EQ(dialog.DoModal(), IDOK);
  // OK is pressed without choosing anything, so the result has to be the starting folder.
  EXPECT_EQ(dialog.GetFolderPath(), CString(start.c_str()));
  DestroyWindow(driver);
  std::filesystem::remove_all(folder);
}

}  // namespace
