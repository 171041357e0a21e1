// A data dialog for the dialog tests: a number edit, a text edit, a group of
// three radio buttons, a three-state check box, a drop-down list and the OK
// and Cancel buttons. Each test gives it the exchange to run and, for modal
// runs, what to do once the modal loop runs.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "afxwin.h"

constexpr UINT kDataDialogId = 9101;
constexpr int kNumberEdit = 1001;
constexpr int kTextEdit = 1002;
constexpr int kRadioFirst = 1010;
constexpr int kRadioLast = 1012;
constexpr int kCheckBox = 1020;
constexpr int kComboList = 1030;

inline void RegisterDataDialog() {
  qw::DialogTemplate dialog;
  dialog.caption = L"Data";
  dialog.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT;
  dialog.rect = {0, 0, 200, 120};
  dialog.fontFace = L"MS Sans Serif";
  const DWORD tab = WS_VISIBLE | WS_TABSTOP;
  dialog.controls = {
      {L"EDIT", kNumberEdit, tab | WS_BORDER | WS_GROUP, 0, {7, 7, 80, 12}, L""},
      {L"EDIT", kTextEdit, tab | WS_BORDER, 0, {7, 22, 80, 12}, L""},
      {L"BUTTON", kRadioFirst, tab | WS_GROUP | BS_AUTORADIOBUTTON, 0, {100, 7, 60, 10}, L"One"},
      {L"BUTTON", kRadioFirst + 1, WS_VISIBLE | BS_AUTORADIOBUTTON, 0, {100, 19, 60, 10}, L"Two"},
      {L"BUTTON", kRadioLast, WS_VISIBLE | BS_AUTORADIOBUTTON, 0, {100, 31, 60, 10}, L"Three"},
      {L"BUTTON", kCheckBox, tab | WS_GROUP | BS_AUTO3STATE, 0, {100, 45, 60, 10}, L"Check"},
      {L"COMBOBOX", kComboList, tab | CBS_DROPDOWNLIST | WS_VSCROLL, 0, {7, 40, 80, 60}, L""},
      {L"BUTTON", IDOK, tab | BS_DEFPUSHBUTTON, 0, {7, 100, 50, 14}, L"OK"},
      {L"BUTTON", IDCANCEL, tab | BS_PUSHBUTTON, 0, {60, 100, 50, 14}, L"Cancel"},
  };
  qw::RegisterDialogTemplate(kDataDialogId, dialog);
}

// Records the keys its window is sent.
class KeyRecorder : public CWnd {
 public:
  std::vector<UINT> keys;
  std::function<void()> onKey;

 protected:
  afx_msg void OnKeyDown(UINT key, UINT, UINT) {
    keys.push_back(key);
    if (onKey) onKey();
    Default();
  }
  DECLARE_MESSAGE_MAP()
};

class DataDialog : public CDialog {
 public:
  explicit DataDialog(CWnd* parent = nullptr) : CDialog(kDataDialogId, parent) {}

  int number = 0;
  CString text;
  int radio = -1;
  int check = 0;
  int comboIndex = -1;
  KeyRecorder numberEdit;

  // The body of DoDataExchange.
  std::function<void(CDataExchange*, DataDialog&)> exchange;
  // Run from the modal loop once the dialog is up.
  std::function<void(DataDialog&)> onStart;
  // Run for WM_APP + 1, which onStart may post to act later in the loop.
  std::function<void(DataDialog&)> onLater;
  // Lets Enter and Escape pass untranslated, so the dialog keys never see them.
  bool passEnterAndEscape = false;
  // What happened, in order ("create", "init", "pre-key", ...).
  std::vector<std::string> events;

  static constexpr UINT kStart = WM_APP;
  static constexpr UINT kLater = WM_APP + 1;

 protected:
  BOOL OnInitDialog() override {
    events.push_back("init");
    for (const wchar_t* item : {L"Red", L"Green", L"Blue"}) {
      SendDlgItemMessage(kComboList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    }
    CDialog::OnInitDialog();
    if (onStart) PostMessage(kStart);
    return TRUE;
  }
  void DoDataExchange(CDataExchange* pDX) override {
    if (exchange) exchange(pDX, *this);
  }
  BOOL PreTranslateMessage(MSG* msg) override {
    if (msg->message == WM_KEYDOWN) events.push_back("pre-key");
    const bool dialogKey = msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE;
    if (passEnterAndEscape && msg->message == WM_KEYDOWN && dialogKey) return FALSE;
    return CDialog::PreTranslateMessage(msg);
  }
  afx_msg int OnCreate(LPCREATESTRUCT cs) {
    events.push_back("create");
    return CDialog::OnCreate(cs);
  }
  afx_msg LRESULT OnStart(WPARAM, LPARAM) {
    onStart(*this);
    return 0;
  }
  afx_msg LRESULT OnLater(WPARAM, LPARAM) {
    if (onLater) onLater(*this);
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};
