// The dialog keys of a modeless dialog laid out as a login form: combo boxes
// with edits, an edit, check boxes and push buttons, driven by injected keys
// through the windows' PreTranslateMessage as the thread's loop gives them.
#include <gtest/gtest.h>

#include <vector>

#include "afxwin.h"
#include "qw/Input.h"

namespace {

constexpr UINT kFormDialogId = 9131;
constexpr int kUserBox = 1384;
constexpr int kPasswordEdit = 1013;
constexpr int kServerBox = 1096;
constexpr int kHiddenBox = 1440;
constexpr int kRememberCheck = 1410;
constexpr int kAutoCheck = 1411;
constexpr int kExitButton = 1003;
constexpr int kNoteEdit = 1020;

// Registers the login form. Tab follows the order of the control list and stops at controls that
// are visible and have WS_TABSTOP. The hidden combo box, the label and the note edit each lack at
// least one of these, so Tab passes them by.
void RegisterFormDialog() {
  qw::DialogTemplate dialog;
  dialog.style = WS_POPUP | DS_SETFONT;
  dialog.rect = {0, 0, 250, 174};
  dialog.fontFace = L"Tahoma";
  const DWORD tab = WS_VISIBLE | WS_TABSTOP;
  dialog.controls = {
      {L"COMBOBOX", kUserBox, tab | CBS_DROPDOWN | CBS_AUTOHSCROLL, 0, {74, 87, 131, 60}, L""},
      {L"EDIT", kPasswordEdit, tab | WS_BORDER | ES_PASSWORD | ES_AUTOHSCROLL, 0, {74, 103, 131, 12}, L""},
      {L"COMBOBOX", kServerBox, tab | CBS_DROPDOWN | CBS_AUTOHSCROLL, 0, {74, 119, 131, 60}, L""},
      {L"COMBOBOX", kHiddenBox, CBS_DROPDOWN, 0, {6, 64, 237, 179}, L""},
      {L"STATIC", -1, WS_VISIBLE | SS_RIGHT, 0, {11, 89, 58, 8}, L"User"},
      {L"BUTTON", kRememberCheck, tab | BS_AUTOCHECKBOX, 0, {74, 136, 80, 10}, L"Remember"},
      {L"BUTTON", kAutoCheck, tab | BS_AUTOCHECKBOX, 0, {154, 136, 89, 10}, L"Auto"},
      {L"BUTTON", IDOK, tab | BS_PUSHBUTTON, 0, {126, 156, 50, 14}, L"Login"},
      {L"BUTTON", kExitButton, tab | BS_PUSHBUTTON, 0, {189, 156, 42, 14}, L"Exit"},
      {L"EDIT", kNoteEdit, WS_VISIBLE | ES_MULTILINE | ES_WANTRETURN, 0, {6, 4, 237, 40}, L""},
  };
  qw::RegisterDialogTemplate(kFormDialogId, dialog);
}

constexpr UINT kPageDialogId = 9132;
constexpr int kPageEdit = 1200;

// A settings page: a child dialog with an edit and no shown buttons of its own.
void RegisterPageDialog() {
  qw::DialogTemplate dialog;
  // Created hidden, as WS_VISIBLE is missing; the test shows the page itself.
  dialog.style = WS_CHILD | DS_SETFONT;
  dialog.rect = {0, 0, 100, 40};
  dialog.fontFace = L"Tahoma";
  // The Cancel button exists but is not visible, so Esc must not count it as the page's own and
  // has to go on to the dialog around it.
  dialog.controls = {{L"EDIT", kPageEdit, WS_VISIBLE | WS_TABSTOP | WS_BORDER, 0, {5, 5, 80, 12}, L""},
                     {L"BUTTON", IDCANCEL, WS_TABSTOP | BS_PUSHBUTTON, 0, {5, 20, 40, 14}, L"Cancel"}};
  qw::RegisterDialogTemplate(kPageDialogId, dialog);
}

constexpr UINT kControlPageDialogId = 9133;
constexpr int kPageButton = 1201;

// A page made to live inside a dialog: its controls join the dialog's Tab order.
void RegisterControlPageDialog() {
  qw::DialogTemplate dialog;
  // DS_CONTROL lets the surrounding dialog's Tab walk enter the page instead of treating it as a
  // single control.
  dialog.style = WS_CHILD | WS_VISIBLE | DS_SETFONT | DS_CONTROL;
  dialog.rect = {0, 0, 100, 40};
  dialog.fontFace = L"Tahoma";
  dialog.controls = {{L"EDIT", kPageEdit, WS_VISIBLE | WS_TABSTOP | WS_BORDER, 0, {5, 5, 80, 12}, L""},
                     {L"BUTTON", kPageButton, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, {5, 20, 40, 14}, L"Apply"}};
  qw::RegisterDialogTemplate(kControlPageDialogId, dialog);
}

// Records the buttons pressed, the end by Esc included, and stays open.
class FormDialog : public CDialog {
 public:
  FormDialog() : CDialog(kFormDialogId) {}
  std::vector<int> pressed;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    // Clicks are recorded and swallowed here, so OK does not close the form. IDCANCEL goes on to
    // the base class, which calls OnCancel, so it is recorded once, there.
    if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) != IDCANCEL) {
      pressed.push_back(LOWORD(wParam));
      return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
  }
  // Does not call the base class, which would end the dialog.
  void OnCancel() override { pressed.push_back(IDCANCEL); }
};

class DialogKeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterFormDialog();
    ASSERT_TRUE(dialog_.Create(kFormDialogId));
    dialog_.ShowWindow(SW_SHOW);
    // The tests count their Tab steps from the user box.
    dialog_.GotoDlgCtrl(dialog_.GetDlgItem(kUserBox));
  }

  // The key pressed and released, and the thread's loop run over what it queued.
  void Press(UINT vk, bool shift = false) {
    // Shift goes down before the key and up after it, so the queued key is seen with Shift held.
    if (shift) qw::InjectKey(VK_SHIFT, true);
    qw::InjectKey(vk, true);
    qw::InjectKey(vk, false);
    if (shift) qw::InjectKey(VK_SHIFT, false);
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      // A true result means that the dialog used up the message, for instance as a Tab step.
      // Dispatching it as well would handle the key twice.
      if (CWnd::WalkPreTranslateTree(dialog_.m_hWnd, &msg)) continue;
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
  }

  // The dialog's control that has the focus: a combo box for its edit.
  int FocusedControl() {
    // A combo box gives the focus to its inner edit, so the loop climbs until it reaches a direct
    // child of the dialog. It yields 0 if the focus is nowhere below the dialog.
    HWND focus = ::GetFocus();
    while (focus && ::GetParent(focus) != dialog_.m_hWnd) focus = ::GetParent(focus);
    return focus ? ::GetDlgCtrlID(focus) : 0;
  }

  FormDialog dialog_;
};

TEST_F(DialogKeysTest, TabWalksTheTabStopsInTemplateOrderAndShiftTabWalksBack) {
  // Starts with the stop after the user box and ends on the user box itself, so seven presses also
  // test the wrap from the last control to the first.
  const std::vector<int> order{kPasswordEdit, kServerBox, kRememberCheck, kAutoCheck, IDOK, kExitButton, kUserBox};
  std::vector<int> forwards;
  for (size_t i = 0; i < order.size(); ++i) {
    Press(VK_TAB);
    forwards.push_back(FocusedControl());
  }
  EXPECT_EQ(forwards, order);
  std::vector<int> backwards;
  for (size_t i = 0; i < order.size(); ++i) {
    Press(VK_TAB, true);
    backwards.push_back(FocusedControl());
  }
  // Going back from the user box wraps to the Exit button at once.
  const std::vector<int> reversed{kExitButton, IDOK, kAutoCheck, kRememberCheck, kServerBox, kPasswordEdit, kUserBox};
  EXPECT_EQ(backwards, reversed);
  EXPECT_TRUE(dialog_.pressed.empty());
}

TEST_F(DialogKeysTest, TypedTextGoesToTheFieldTabReached) {
  Press(VK_TAB);
  // The character is just queued here. The loop in the next Press delivers it, ahead of the Tab,
  // while the password edit still has the focus.
  qw::InjectChar(L'x');
  Press(VK_TAB);
  CString password;
  dialog_.GetDlgItemText(kPasswordEdit, password);
  EXPECT_EQ(password, L"x");
  EXPECT_EQ(FocusedControl(), kServerBox);
}

TEST_F(DialogKeysTest, AnEditReachedByTabHasItsTextSelected) {
  dialog_.SetDlgItemText(kPasswordEdit, L"old");
  Press(VK_TAB);
  DWORD start = 0, end = 0;
  dialog_.GetDlgItem(kPasswordEdit)->SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                                                 reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 0u);
  // The text "old" has three characters, so the selection covers 0 to 3.
  EXPECT_EQ(end, 3u);
}

struct KeyCase {
  const char* name;
  // The control that has the focus before the key is pressed.
  int focus;
  UINT key;
  // The button id that must be recorded, exactly once.
  int pressed;
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

// Adds the parameter through WithParamInterface, because DialogKeysTest already brings in the Test
// base that TestWithParam would add again.
class DialogKeyPress : public DialogKeysTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(DialogKeyPress, PressesItsButton) {
  const KeyCase& c = GetParam();
  dialog_.GotoDlgCtrl(dialog_.GetDlgItem(c.focus));
  Press(c.key);
  EXPECT_EQ(dialog_.pressed, std::vector<int>{c.pressed});
}

TEST_F(DialogKeysTest, TabLeavesAMultiLineEditThatTakesReturn) {
  // The note edit is no tab stop, so the focus has to be placed there directly.
  dialog_.GotoDlgCtrl(dialog_.GetDlgItem(kNoteEdit));
  Press(VK_TAB);
  // It is the last control in the template, so the next stop wraps round to the user box.
  EXPECT_EQ(FocusedControl(), kUserBox);
  CString note;
  dialog_.GetDlgItemText(kNoteEdit, note);
  // The Tab must move the focus and not be typed into the text.
  EXPECT_EQ(note, L"");
}

// Esc and Return in a page go to the dialog around it, which shows the buttons.
TEST_F(DialogKeysTest, APageWithoutButtonsPassesEscAndReturnToItsDialog) {
  RegisterPageDialog();
  CDialog page;
  ASSERT_TRUE(page.Create(kPageDialogId, &dialog_));
  page.ShowWindow(SW_SHOW);
  for (UINT key : {VK_ESCAPE, VK_RETURN}) {
    // Set anew for both keys, so the second one starts in the page even if the first moved the
    // focus.
    page.GotoDlgCtrl(page.GetDlgItem(kPageEdit));
    Press(key);
  }
  EXPECT_EQ(dialog_.pressed, (std::vector<int>{IDCANCEL, IDOK}));
  // Esc must reach the outer dialog without closing the page on its way.
  EXPECT_TRUE(page.IsWindowVisible());
}

// Records the buttons pressed on it.
class PageDialog : public CDialog {
 public:
  PageDialog() : CDialog(kControlPageDialogId) {}
  std::vector<int> pressed;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM) override {
    if (HIWORD(wParam) == BN_CLICKED) pressed.push_back(LOWORD(wParam));
    // Reports the command as handled, so the base class does not act on it and the page stays
    // open.
    return TRUE;
  }
};

TEST_F(DialogKeysTest, TabWalksIntoAPageMadeToLiveInsideTheDialog) {
  RegisterControlPageDialog();
  PageDialog page;
  ASSERT_TRUE(page.Create(kControlPageDialogId, &dialog_));
  // Exit is the form's last stop, so the next Tab leads into the page, which was created after the
  // form's controls.
  dialog_.GotoDlgCtrl(dialog_.GetDlgItem(kExitButton));
  std::vector<HWND> forwards;
  for (int i = 0; i < 3; ++i) {
    Press(VK_TAB);
    // Collects window handles rather than ids, since FocusedControl would report the page itself
    // for a control inside it.
    forwards.push_back(::GetFocus());
  }
  const HWND edit = page.GetDlgItem(kPageEdit)->m_hWnd;
  const HWND button = page.GetDlgItem(kPageButton)->m_hWnd;
  // After the page's two controls the walk wraps to the user box, whose focus sits in its child
  // edit, hence GW_CHILD.
  EXPECT_EQ(forwards, (std::vector<HWND>{edit, button, dialog_.GetDlgItem(kUserBox)->GetWindow(GW_CHILD)->m_hWnd}));
  Press(VK_TAB, true);
  EXPECT_EQ(::GetFocus(), button);
  Press(VK_RETURN);
  // Return presses the focused button, and the click goes to the page that owns it, not to the
  // form.
  EXPECT_EQ(page.pressed, std::vector<int>{kPageButton});
  page.GotoDlgCtrl(page.GetDlgItem(kPageEdit));
  Press(VK_ESCAPE);
  // The page has no Cancel button, so Esc is recorded by the form. The Return above left no trace
  // there.
  EXPECT_EQ(dialog_.pressed, std::vector<int>{IDCANCEL});
}

constexpr UINT kMnemonicDialogId = 9134;
constexpr int kNameEdit = 1300;
constexpr int kPortEdit = 1301;
constexpr int kHostEdit = 1302;
constexpr int kSaveButton = 1303;
constexpr int kKeepCheck = 1304;
constexpr int kFastRadio = 1305;
constexpr int kSlowRadio = 1306;
constexpr int kLockedButton = 1307;
constexpr int kNoteLabel = 1308;

// Labels before their edits, one before a disabled edit, buttons of each kind
// with marked letters, a disabled button and a label that shows its "&".
void RegisterMnemonicDialog() {
  qw::DialogTemplate dialog;
  dialog.style = WS_POPUP | DS_SETFONT;
  dialog.rect = {0, 0, 200, 120};
  dialog.fontFace = L"Tahoma";
  const DWORD tab = WS_VISIBLE | WS_TABSTOP;
  // A label's letter leads to the control after it, so the order matters: the disabled port edit
  // follows "&Port:" and the host edit comes next. A doubled "&&" is a plain ampersand and marks
  // no letter.
  dialog.controls = {
      {L"STATIC", -1, WS_VISIBLE, 0, {5, 5, 40, 10}, L"&Name:"},
      {L"EDIT", kNameEdit, tab | WS_BORDER, 0, {50, 5, 100, 12}, L""},
      {L"STATIC", -1, WS_VISIBLE, 0, {5, 20, 40, 10}, L"&Port:"},
      {L"EDIT", kPortEdit, tab | WS_BORDER | WS_DISABLED, 0, {50, 20, 100, 12}, L""},
      {L"EDIT", kHostEdit, tab | WS_BORDER, 0, {50, 35, 100, 12}, L""},
      {L"BUTTON", kSaveButton, tab | BS_PUSHBUTTON, 0, {5, 50, 50, 14}, L"&Save"},
      {L"BUTTON", kKeepCheck, tab | BS_AUTOCHECKBOX, 0, {5, 66, 80, 10}, L"&Keep && close"},
      {L"BUTTON", kFastRadio, tab | WS_GROUP | BS_AUTORADIOBUTTON, 0, {5, 78, 60, 10}, L"&Fast"},
      {L"BUTTON", kSlowRadio, WS_VISIBLE | BS_AUTORADIOBUTTON, 0, {70, 78, 60, 10}, L"S&low"},
      {L"BUTTON", kLockedButton, tab | WS_GROUP | WS_DISABLED | BS_PUSHBUTTON, 0, {5, 92, 50, 14}, L"&Delete"},
      {L"STATIC", kNoteLabel, WS_VISIBLE | SS_NOPREFIX, 0, {60, 92, 100, 10}, L"&Many"},
      {L"BUTTON", IDOK, tab | BS_DEFPUSHBUTTON, 0, {140, 100, 50, 14}, L"OK"},
  };
  qw::RegisterDialogTemplate(kMnemonicDialogId, dialog);
}

// Records the buttons pressed and stays open.
class MnemonicDialog : public CDialog {
 public:
  MnemonicDialog() : CDialog(kMnemonicDialogId) {}
  std::vector<int> pressed;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    // Records the click and still lets the base class see it. The empty OnOK and OnCancel below
    // keep that from ending the dialog.
    if (HIWORD(wParam) == BN_CLICKED) pressed.push_back(LOWORD(wParam));
    return CDialog::OnCommand(wParam, lParam);
  }
  void OnOK() override {}
  void OnCancel() override {}
};

struct MnemonicCase {
  const char* name;
  int focus;
  // Whether Alt is held while the letter is typed.
  bool alt;
  UINT key;
  int focused;             // the control with the focus afterwards
  std::vector<int> pressed;
  int checked;             // a check box or radio button checked afterwards, or 0
};

void PrintTo(const MnemonicCase& c, std::ostream* os) { *os << c.name; }

class DialogMnemonic : public ::testing::TestWithParam<MnemonicCase> {
 protected:
  void SetUp() override {
    RegisterMnemonicDialog();
    ASSERT_TRUE(dialog_.Create(kMnemonicDialogId));
    dialog_.ShowWindow(SW_SHOW);
  }

  // The letter typed, with Alt held when asked, through the dialog's loop.
  void Type(UINT vk, bool alt) {
    // With Alt held the letter arrives as a system key and not as text, so an edit does not take
    // it.
    if (alt) qw::InjectKey(VK_MENU, true);
    qw::InjectKey(vk, true);
    qw::InjectKey(vk, false);
    if (alt) qw::InjectKey(VK_MENU, false);
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      // Letters that the dialog uses as mnemonics stop here. The others are translated and
      // dispatched, which is how a plain letter gets into an edit.
      if (CWnd::WalkPreTranslateTree(dialog_.m_hWnd, &msg)) continue;
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
  }

  MnemonicDialog dialog_;
};

TEST_P(DialogMnemonic, ReachesTheControlItsTextMarks) {
  const MnemonicCase& c = GetParam();
  dialog_.GotoDlgCtrl(dialog_.GetDlgItem(c.focus));
  Type(c.key, c.alt);
  // This form has no combo boxes, so the focused window is the control itself and no climb to a
  // parent is needed.
  EXPECT_EQ(::GetDlgCtrlID(::GetFocus()), c.focused);
  EXPECT_EQ(dialog_.pressed, c.pressed);
  // All three boxes are checked, so a letter that toggles the wrong one is noticed too. With 0 as
  // the expected value none may be checked.
  for (int box : {kKeepCheck, kFastRadio, kSlowRadio}) {
    EXPECT_EQ(dialog_.IsDlgButtonChecked(box), box == c.checked ? BST_CHECKED : BST_UNCHECKED) << box;
  }
  CString name;
  dialog_.GetDlgItemText(kNameEdit, name);
  // A letter is typed in just one situation, without Alt and with the focus in the name edit. It
  // is lower case because Shift is not held.
  EXPECT_EQ(name, c.focus == kNameEdit && !c.alt ? L"n" : L"");
}

// Alt+P starts at a label whose edit is disabled, so the focus moves on to the host edit. A push
// button is pressed without taking the focus, while a check box or radio button takes it. The
// letter F works without Alt because the focused button accepts no characters, but N in the name
// edit is simply typed. D, M and Q must have no effect: a disabled button, a label with
// SS_NOPREFIX and a letter that no control marks.
INSTANTIATE_TEST_SUITE_P(
    Letters, DialogMnemonic,
    ::testing::Values(
        MnemonicCase{"LabelHandsTheFocusToItsEdit", kSaveButton, true, 'N', kNameEdit, {}, 0},
        MnemonicCase{"LabelSkipsADisabledEdit", kNameEdit, true, 'P', kHostEdit, {}, 0},
        MnemonicCase{"PushButtonIsPressedWhereTheFocusIs", kNameEdit, true, 'S', kNameEdit, {kSaveButton}, 0},
        MnemonicCase{"CheckBoxTakesTheFocusAndToggles", kNameEdit, true, 'K', kKeepCheck, {kKeepCheck}, kKeepCheck},
        MnemonicCase{"RadioButtonIsSelected", kNameEdit, true, 'L', kSlowRadio, {kSlowRadio}, kSlowRadio},
        MnemonicCase{"PlainLetterWorksWhereTheFocusTakesNoCharacters", kSaveButton, false, 'F', kFastRadio,
                     {kFastRadio}, kFastRadio},
        MnemonicCase{"PlainLetterInAnEditIsTyped", kNameEdit, false, 'N', kNameEdit, {}, 0},
        MnemonicCase{"DisabledButtonIsNotPressed", kNameEdit, true, 'D', kNameEdit, {}, 0},
        MnemonicCase{"LabelWithoutPrefixesMarksNothing", kNameEdit, true, 'M', kNameEdit, {}, 0},
        MnemonicCase{"NoControlMarksTheLetter", kSaveButton, true, 'Q', kSaveButton, {}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The form has no default button style, so Return in a field must fall back to IDOK, while on the
// focused Exit button it presses that one. It also has no Cancel button, and Esc must still arrive
// as IDCANCEL, even from the multi-line edit that keeps Return for itself.
INSTANTIATE_TEST_SUITE_P(
    Keys, DialogKeyPress,
    ::testing::Values(KeyCase{"ReturnInTheUserBoxIsOk", kUserBox, VK_RETURN, IDOK},
                      KeyCase{"ReturnInThePasswordIsOk", kPasswordEdit, VK_RETURN, IDOK},
                      KeyCase{"ReturnOnAFocusedButtonPressesIt", kExitButton, VK_RETURN, kExitButton},
                      KeyCase{"SpaceOnAFocusedButtonPressesIt", kExitButton, VK_SPACE, kExitButton},
                      KeyCase{"EscapeInAComboBoxCancels", kServerBox, VK_ESCAPE, IDCANCEL},
                      KeyCase{"EscapeOnACheckBoxCancels", kAutoCheck, VK_ESCAPE, IDCANCEL},
                      KeyCase{"EscapeInAMultiLineEditThatTakesReturnCancels", kNoteEdit, VK_ESCAPE, IDCANCEL}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
