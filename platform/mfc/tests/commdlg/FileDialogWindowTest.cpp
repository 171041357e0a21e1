// The file dialog window with the real list box and edit controls.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "afxdlgs.h"
#include "qw/Paths.h"

namespace {

// The steps to run inside the open dialog. The driver window takes them once, on WM_APP.
std::function<void(HWND)> g_steps;

LRESULT CALLBACK DriverProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_APP && g_steps) {
    auto steps = std::move(g_steps);
    // Cleared before the steps run, so another WM_APP during them falls through to the default
    // procedure. A moved-from function is not guaranteed to be empty.
    g_steps = nullptr;
    steps(GetActiveWindow());
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

std::vector<std::wstring> Rows(HWND dialog) {
  HWND list = GetDlgItem(dialog, lst1);
  std::vector<std::wstring> rows;
  const int count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    wchar_t text[256]{};
    SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    rows.emplace_back(text);
  }
  return rows;
}

// Selects a row and then sends the notification by hand, because LB_SETCURSEL does not notify the
// parent. If the row is missing, the search gives LB_ERR, and passing that on clears the
// selection.
void ChooseRow(HWND dialog, const std::wstring& row, WORD notification) {
  HWND list = GetDlgItem(dialog, lst1);
  const LRESULT index = SendMessageW(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                     reinterpret_cast<LPARAM>(row.c_str()));
  SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(lst1, notification), reinterpret_cast<LPARAM>(list));
}

std::wstring ItemText(HWND dialog, int id) {
  wchar_t text[1024]{};
  GetDlgItemTextW(dialog, id, text, 1024);
  return text;
}

TEST(FileDialogWindow, ListShowsFilteredFilesAndFoldersAndLeadsToTheChosenFile) {
  const auto folder = std::filesystem::temp_directory_path() / ("qorvi-filedlg-" + std::to_string(GetCurrentProcessId()));
  std::filesystem::create_directories(folder / "sub");
  // The names cover a match, a mismatch, a match in other letter case and a file in the subfolder,
  // which must already exist here.
  for (const char* name : {"a.txt", "b.log", "c.TXT", "sub/d.txt"}) std::ofstream(folder / name) << "x";
  const std::wstring start = qw::Utf8ToWide(folder.string());

  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = DriverProc;
  windowClass.lpszClassName = L"FileDialogWindowDriver";
  RegisterClassExW(&windowClass);
  HWND driver = CreateWindowExW(0, L"FileDialogWindowDriver", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                nullptr);
  std::vector<std::wstring> firstRows;
  std::wstring typedBySelection;
  std::wstring openedFolder;
  std::vector<std::wstring> subRows;
  // Capturing by reference works because the steps run during DoModal, while these locals are
  // alive. The last double-click ends the dialog, so the rows and texts are read before it.
  g_steps = [&](HWND dialog) {
    firstRows = Rows(dialog);
    ChooseRow(dialog, L"a.txt", LBN_SELCHANGE);
    typedBySelection = ItemText(dialog, edt1);
    // Folders are listed in brackets, so the row text differs from the folder's name.
    ChooseRow(dialog, L"[sub]", LBN_DBLCLK);
    openedFolder = ItemText(dialog, stc4);
    subRows = Rows(dialog);
    ChooseRow(dialog, L"d.txt", LBN_DBLCLK);
  };
  PostMessageW(driver, WM_APP, 0, 0);

  CFileDialog dialog(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST, L"Text (*.txt)|*.txt|All files (*.*)|*.*||");
  dialog.m_ofn.lpstrInitialDir = start.c_str();
  ASSERT_EQ(dialog.DoModal(), IDOK);
  // b.log is filtered out, c.TXT passes despite its capitals, and folders come before files.
  EXPECT_EQ(firstRows, (std::vector<std::wstring>{L"[..]", L"[sub]", L"a.txt", L"c.TXT"}));
  EXPECT_EQ(typedBySelection, L"a.txt");
  EXPECT_EQ(openedFolder, start + L"/sub");
  EXPECT_EQ(subRows, (std::vector<std::wstring>{L"[..]", L"d.txt"}));
  EXPECT_EQ(dialog.GetPathName(), CString((start + L"/sub/d.txt").c_str()));
  DestroyWindow(driver);
  std::filesystem::remove_all(folder);
}

}  // namespace
