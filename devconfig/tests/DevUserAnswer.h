// Answers the device login prompts of the thread while it lives: each prompt
// that shows gets the queued user name, password and ticks, then OK (or
// Cancel); message tips are ended with OK and counted. Its thread timer needs
// the real clock.
#pragma once

#include <afxwin.h>

#include <deque>

#include "DlgDevUserInfo.h"
#include "DlgMsgTip.h"

// A 20 ms timer looks through the thread's windows and handles each visible prompt or tip it
// finds. The callbacks get no object pointer, so all state is static and just one instance may
// live at a time.
class DevUserAnswer {
 public:
  struct Answer {
    // A null user or password leaves that field as the prompt filled it.
    const wchar_t* user;
    const wchar_t* password;
    bool remember = false;
    bool applyAll = false;
    int button = IDOK;
  };

  // Resetting the state drops answers and counts left by an earlier instance.
  DevUserAnswer() : timer_(::SetTimer(nullptr, 0, 20, &DevUserAnswer::OnTimer)) { State() = {}; }
  ~DevUserAnswer() { ::KillTimer(nullptr, timer_); }
  DevUserAnswer(const DevUserAnswer&) = delete;
  DevUserAnswer& operator=(const DevUserAnswer&) = delete;

  void Queue(const Answer& answer) { State().answers.push_back(answer); }
  int Prompts() const { return State().prompts; }
  int Tips() const { return State().tips; }
  // What the last prompt showed before it was answered.
  CString ShownUser() const { return State().shownUser; }
  CString ShownPassword() const { return State().shownPassword; }
  BOOL ShownRemember() const { return State().shownRemember; }
  BOOL ShownApplyAll() const { return State().shownApplyAll; }

 private:
  struct Shared {
    std::deque<Answer> answers;
    int prompts = 0;
    int tips = 0;
    // The window handled last, so that one still closing is not answered again on the next tick.
    // After a tip has been handled this holds the tip's handle, so a prompt that stayed open
    // behind it takes the next queued answer.
    HWND last = nullptr;
    CString shownUser, shownPassword;
    BOOL shownRemember = FALSE, shownApplyAll = FALSE;
  };
  static Shared& State() {
    static Shared state;
    return state;
  }
  static void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD) {
    ::EnumThreadWindows(::GetCurrentThreadId(), &DevUserAnswer::Visit, 0);
  }
  static BOOL CALLBACK Visit(HWND hwnd, LPARAM) {
    if (!::IsWindowVisible(hwnd) || State().last == hwnd) return TRUE;
    CWnd* window = CWnd::FromHandlePermanent(hwnd);
    if (dynamic_cast<CDlgMsgTip*>(window) != nullptr) {
      State().last = hwnd;
      ++State().tips;
      ::PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    } else if (auto* prompt = dynamic_cast<CDlgDevUserInfo*>(window)) {
      Shared& state = State();
      state.last = hwnd;
      ++state.prompts;
      // The fields are read before the answer is written into them, otherwise the Shown values
      // would be the test's own input.
      prompt->GetDlgItemText(CDlgDevUserInfo::IDC_USER, state.shownUser);
      prompt->GetDlgItemText(CDlgDevUserInfo::IDC_PASSWORD, state.shownPassword);
      state.shownRemember = prompt->IsDlgButtonChecked(CDlgDevUserInfo::IDC_REMEMBER);
      state.shownApplyAll = prompt->GetDlgItem(CDlgDevUserInfo::IDC_APPLY_ALL)->IsWindowVisible();
      // A prompt with no queued answer is cancelled, so an unexpected one cannot block the test in
      // its modal loop.
      Answer answer = state.answers.empty() ? Answer{nullptr, nullptr, false, false, IDCANCEL} : state.answers.front();
      if (!state.answers.empty()) state.answers.pop_front();
      if (answer.user != nullptr) prompt->SetDlgItemText(CDlgDevUserInfo::IDC_USER, answer.user);
      if (answer.password != nullptr) prompt->SetDlgItemText(CDlgDevUserInfo::IDC_PASSWORD, answer.password);
      // Both boxes are set either way, so an answer without remember clears a tick the prompt came
      // up with.
      prompt->CheckDlgButton(CDlgDevUserInfo::IDC_REMEMBER, answer.remember ? BST_CHECKED : BST_UNCHECKED);
      prompt->CheckDlgButton(CDlgDevUserInfo::IDC_APPLY_ALL, answer.applyAll ? BST_CHECKED : BST_UNCHECKED);
      ::PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(answer.button, BN_CLICKED), 0);
    }
    return TRUE;
  }

  UINT_PTR timer_;
};
