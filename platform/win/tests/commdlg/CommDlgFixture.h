// An owner window that runs a test's steps once the dialog under test is up,
// and a scratch folder of files.
#pragma once

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "qw/Paths.h"

class DialogDriver {
 public:
  DialogDriver() {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = Proc;
    windowClass.lpszClassName = L"CommDlgTestOwner";
    // The class stays registered when a driver goes, so this fails for later drivers in the same
    // process; their windows use the first registration.
    RegisterClassExW(&windowClass);
    hwnd = CreateWindowExW(0, L"CommDlgTestOwner", L"Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 300, 200,
                           nullptr, nullptr, nullptr, nullptr);
  }
  ~DialogDriver() {
    DestroyWindow(hwnd);
    // The steps may refer to locals of the finished test and must not outlast it. They are shared
    // by all drivers, so use one driver at a time.
    Steps() = nullptr;
  }
  DialogDriver(const DialogDriver&) = delete;
  DialogDriver& operator=(const DialogDriver&) = delete;

  // `steps` run with the dialog window (the active one) once its loop runs.
  void WhenShown(std::function<void(HWND dialog)> steps) {
    Steps() = std::move(steps);
    // Posted, not sent: the message waits until the dialog's own loop fetches it. Call this before
    // opening the dialog, which blocks the test.
    PostMessageW(hwnd, WM_APP, 0, 0);
  }

  HWND hwnd;

 private:
  static std::function<void(HWND)>& Steps() {
    static std::function<void(HWND)> steps;
    return steps;
  }
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_APP && Steps()) {
      // Moved out and cleared before the call, so the steps run once and may themselves register
      // the next ones.
      auto steps = std::move(Steps());
      Steps() = nullptr;
      steps(GetActiveWindow());
      return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }
};

inline void ClickButton(HWND dialog, int id) {
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

inline std::wstring DialogItemText(HWND dialog, int id) {
  // Longer text is cut to 1023 characters.
  wchar_t text[1024]{};
  GetDlgItemTextW(dialog, id, text, 1024);
  return text;
}

class ScratchFolder {
 public:
  ScratchFolder() {
    // The process id keeps test runs side by side apart, the counter the folders within one run.
    path_ = std::filesystem::temp_directory_path() /
            ("qorvi-commdlg-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++Counter()));
    std::filesystem::create_directories(path_);
  }
  ~ScratchFolder() {
    // With an error code remove_all reports a failure there instead of throwing out of the
    // destructor.
    std::error_code error;
    std::filesystem::remove_all(path_, error);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  std::wstring Path() const { return qw::Utf8ToWide(path_.string()); }
  std::wstring File(const std::string& name, const std::string& content = "x") const {
    // A name such as "a/b.txt" needs its folder first, as ofstream creates none.
    std::filesystem::create_directories((path_ / name).parent_path());
    std::ofstream(path_ / name) << content;
    return Path() + L"/" + qw::Utf8ToWide(name);
  }
  std::wstring Folder(const std::string& name) const {
    std::filesystem::create_directories(path_ / name);
    return Path() + L"/" + qw::Utf8ToWide(name);
  }

 private:
  static int& Counter() {
    static int counter = 0;
    return counter;
  }
  std::filesystem::path path_;
};
