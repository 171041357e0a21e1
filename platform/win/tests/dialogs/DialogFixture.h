// A sample dialog template and an owner window for the dialog tests.
#pragma once

#include <windows.h>

#include "win/dialogs.h"

constexpr UINT kSampleDialogId = 9001;
constexpr int kSampleEditId = 1001;
constexpr int kSampleOkId = IDOK;

// Must run before a dialog is made from kSampleDialogId. The controls are listed in tab order: the
// label is no tab stop, so the edit comes first, then OK, then Cancel, and the focus tests rely on
// that.
inline void RegisterSampleDialog() {
  qw::DialogTemplate dialog;
  dialog.caption = L"Sample";
  dialog.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT;
  dialog.rect = {0, 0, 180, 60};
  dialog.fontFace = L"MS Sans Serif";
  dialog.fontPointSize = 8;
  dialog.controls = {
      {L"STATIC", -1, WS_VISIBLE, 0, {7, 7, 40, 10}, L"&Name:"},
      {L"EDIT", kSampleEditId, WS_VISIBLE | WS_TABSTOP | WS_BORDER, 0, {50, 7, 120, 12}, L""},
      {L"BUTTON", kSampleOkId, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, {7, 30, 50, 14}, L"OK"},
      {L"BUTTON", IDCANCEL, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, {60, 30, 50, 14}, L"Cancel"},
  };
  qw::RegisterDialogTemplate(kSampleDialogId, dialog);
}

struct TestWindow {
  explicit TestWindow(WNDPROC proc = DefWindowProcW) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(WNDCLASSEXW);
    windowClass.lpfnWndProc = proc;
    windowClass.lpszClassName = proc == DefWindowProcW ? L"DialogTestOwner" : L"DialogTestOwnerCustom";
    // A class left from an earlier instance would keep its old window procedure, and registering
    // the same name again would fail, so it is removed first.
    UnregisterClassW(windowClass.lpszClassName, nullptr);
    RegisterClassExW(&windowClass);
    hwnd = CreateWindowExW(0, windowClass.lpszClassName, L"Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 400,
                           300, nullptr, nullptr, nullptr, nullptr);
  }
  ~TestWindow() { DestroyWindow(hwnd); }
  // The destructor destroys hwnd, so a copy would destroy it twice.
  TestWindow(const TestWindow&) = delete;
  TestWindow& operator=(const TestWindow&) = delete;
  HWND hwnd;
};
