/*
 * Checks SHBrowseForFolderW and the conversion of its item id list back to a path. Scripted
 * answers test the returned list by itself; with no answer queued, the dialog opens and a
 * DialogDriver callback types and clicks in it while the call blocks. The caller owns each list it
 * gets and releases it with CoTaskMemFree, after its last use as a path or a root.
 */
#include <commdlg.h>
#include <gtest/gtest.h>
#include <shlobj.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "CommDlgFixture.h"
#include "qt/ModalScript.h"

namespace {

// The marker text makes a failed conversion show up as a plain mismatch, since the expected paths
// are never spelled like it.
std::wstring PathOf(PIDLIST_ABSOLUTE list) {
  wchar_t path[MAX_PATH]{};
  return SHGetPathFromIDListW(list, path) ? path : L"<none>";
}

TEST(FolderDialogScripted, AnswerComesBackThroughTheIdList) {
  qt::ModalScript script;
  script.AnswerFolderDialog(L"/srv/downloads/video");
  wchar_t name[MAX_PATH]{};
  BROWSEINFOW info{};
  info.pszDisplayName = name;
  info.lpszTitle = L"Download folder";
  info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_RETURNFSANCESTORS;

  PIDLIST_ABSOLUTE list = SHBrowseForFolderW(&info);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(PathOf(list), L"/srv/downloads/video");
  EXPECT_STREQ(name, L"video");
  EXPECT_EQ(script.Shown().at(0).text, L"Download folder");
  CoTaskMemFree(list);

  script.CancelNext();
  EXPECT_EQ(SHBrowseForFolderW(&info), nullptr);
}

TEST(FolderIdList, PathIsRefusedWhenItCannotBeGiven) {
  // Starts non-empty so that the check below shows that the failed call clears the output.
  wchar_t path[MAX_PATH] = L"stale";
  EXPECT_FALSE(SHGetPathFromIDListW(nullptr, path));
  EXPECT_STREQ(path, L"");

  qt::ModalScript script;
  // The slash and 260 letters make 261 characters, more than MAX_PATH holds with its null.
  // Browsing still returns a list; only turning it into a path fails.
  script.AnswerFolderDialog(L"/" + std::wstring(MAX_PATH, L'a'));
  BROWSEINFOW info{};
  PIDLIST_ABSOLUTE longList = SHBrowseForFolderW(&info);
  ASSERT_NE(longList, nullptr);
  EXPECT_FALSE(SHGetPathFromIDListW(longList, path));
  CoTaskMemFree(longList);

  const USHORT malformed[2] = {1, 0};  // an item shorter than its own header
  EXPECT_FALSE(SHGetPathFromIDListW(reinterpret_cast<PCIDLIST_ABSOLUTE>(malformed), path));
}

// Reaches the callback through BROWSEINFOW::lParam, so it must outlive the browse call.
struct CallbackLog {
  std::wstring start;
  std::vector<UINT> messages;
  std::vector<std::wstring> selections;
};

int CALLBACK SelectStartFolder(HWND dialog, UINT message, LPARAM lParam, LPARAM data) {
  auto* log = reinterpret_cast<CallbackLog*>(data);
  // Logged before anything is sent, because setting the selection can call this function again
  // from inside SendMessageW; BFFM_INITIALIZED then still comes first.
  log->messages.push_back(message);
  if (message == BFFM_INITIALIZED) {
    // TRUE says that lParam is a path string; FALSE would mean an item id list.
    SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(log->start.c_str()));
  }
  if (message == BFFM_SELCHANGED) {
    wchar_t path[MAX_PATH]{};
    SHGetPathFromIDListW(reinterpret_cast<PCIDLIST_ABSOLUTE>(lParam), path);
    log->selections.push_back(path);
    SendMessageW(dialog, BFFM_SETSTATUSTEXTW, 0, reinterpret_cast<LPARAM>(path));
  }
  return 0;
}

TEST(FolderDialogWindow, CallbackSelectsTheStartFolderAndOkReturnsIt) {
  ScratchFolder folder;
  CallbackLog log;
  log.start = folder.Folder("current");
  DialogDriver driver;
  BROWSEINFOW info{};
  info.hwndOwner = driver.hwnd;
  info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_RETURNFSANCESTORS | BIF_STATUSTEXT;
  info.lpfn = SelectStartFolder;
  info.lParam = reinterpret_cast<LPARAM>(&log);
  std::wstring edit;
  std::wstring status;
  driver.WhenShown([&](HWND dialog) {
    edit = DialogItemText(dialog, edt1);
    status = DialogItemText(dialog, stc3);
    ClickButton(dialog, IDOK);
  });

  PIDLIST_ABSOLUTE list = SHBrowseForFolderW(&info);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(PathOf(list), log.start);
  CoTaskMemFree(list);
  EXPECT_EQ(edit, log.start);
  EXPECT_EQ(status, log.start);
  ASSERT_FALSE(log.messages.empty());
  EXPECT_EQ(log.messages.front(), static_cast<UINT>(BFFM_INITIALIZED));
  // One selection, the callback's own, with no report of a default folder before it.
  EXPECT_EQ(log.selections, std::vector<std::wstring>{log.start});
}

TEST(FolderDialogWindow, TypedSubFolderIsChosenAndAMissingOneRefused) {
  ScratchFolder folder;
  const std::wstring inner = folder.Folder("inner");
  qt::ModalScript script;
  script.AnswerFolderDialog(folder.Path());  // the browser below starts in the folder this one gives
  script.AnswerMessageBox(IDOK);
  BROWSEINFOW any{};
  // Uses up the folder answer, so the next browse has none and opens a window.
  PIDLIST_ABSOLUTE rootList = SHBrowseForFolderW(&any);
  ASSERT_NE(rootList, nullptr);
  DialogDriver driver;
  BROWSEINFOW info{};
  info.pidlRoot = rootList;
  bool refused = false;
  driver.WhenShown([&](HWND dialog) {
    SetDlgItemTextW(dialog, edt1, L"absent");
    ClickButton(dialog, IDOK);
    // Three entries: the scripted browse, the open one and the message box about the missing
    // folder.
    refused = IsWindow(dialog) && script.Shown().size() == 3;
    SetDlgItemTextW(dialog, edt1, L"inner");
    ClickButton(dialog, IDOK);
  });

  PIDLIST_ABSOLUTE list = SHBrowseForFolderW(&info);
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(refused);
  EXPECT_EQ(PathOf(list), inner);
  CoTaskMemFree(list);
  // info.pidlRoot pointed at this list, so it is released only after the second browse.
  CoTaskMemFree(rootList);
}

// A program in Chinese sets its thread's language for the system's windows.
TEST(FolderDialogWindow, SpeaksTheLanguageTheThreadSetForTheSystemsWindows) {
  const struct {
    LANGID language;
    std::wstring caption, ok, cancel;
  } cases[] = {
      {MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED), L"浏览文件夹", L"确定", L"取消"},
      {MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), L"Browse For Folder", L"OK", L"Cancel"},
  };
  for (const auto& c : cases) {
    SetThreadUILanguage(c.language);
    DialogDriver driver;
    BROWSEINFOW info{};
    info.hwndOwner = driver.hwnd;
    wchar_t caption[64]{};
    std::wstring ok, cancel;
    driver.WhenShown([&](HWND dialog) {
      // The texts are copied out here because the controls are gone when the call returns.
      GetWindowTextW(dialog, caption, 64);
      ok = DialogItemText(dialog, IDOK);
      cancel = DialogItemText(dialog, IDCANCEL);
      ClickButton(dialog, IDCANCEL);
    });
    EXPECT_EQ(SHBrowseForFolderW(&info), nullptr);
    EXPECT_EQ(caption, c.caption);
    EXPECT_EQ(ok, c.ok);
    EXPECT_EQ(cancel, c.cancel);
  }
}

}  // namespace
