/*
 * Runs dialogs modally and modelessly and checks their results, owner, focus, placement and
 * creation order, then the style and text of message boxes. The dialog tests share a visible owner
 * window and a template registered afresh before each test. DoModal does not return until the
 * dialog ends, so a modal test sets its callbacks first: onStart runs inside that call and presses
 * keys or ends the dialog, and the checks follow. The message box tests likewise queue their
 * answers before the box is shown.
 */
#include <gtest/gtest.h>

#include "DialogFixture.h"
#include "qt/ModalScript.h"
#include "qt/Pump.h"
#include "qw/Input.h"

namespace {

// The release follows the press so that no key stays down for later input. A test that wants a
// certain control to get the key moves the focus there first.
void Press(UINT vk) {
  qw::InjectKey(vk, true);
  qw::InjectKey(vk, false);
}

// The window starts visible and enabled, which the checks on disabling the owner rely on. It stays
// bound to the caller's object, which must therefore outlive its use.
HWND CreateOwner(CWnd& owner) {
  owner.CreateEx(0, AfxRegisterWndClass(0), L"owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 400, 300, nullptr,
                 nullptr);
  return owner.m_hWnd;
}

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Registered again for each test because the placement test replaces the template under the
    // same id.
    RegisterDataDialog();
    CreateOwner(owner_);
  }
  // A fixture member, so it outlives the dialogs that a test body declares as locals and parents
  // to it.
  CWnd owner_;
};

// ---- Modal runs ------------------------------------------------------------------

struct KeyCase {
  // Becomes the suffix of the gtest name, so it must be unique and hold only characters that gtest
  // allows there.
  const char* name;
  UINT key;  // 0: the dialog ends itself with EndDialog(42)
  bool passEnterAndEscape;
  INT_PTR result;
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of KeyCase.
// Failures then show the case name instead of the raw bytes.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class ModalKeys : public DialogTest, public ::testing::WithParamInterface<KeyCase> {};

// With VK_RETURN and passEnterAndEscape false, the dialog turns the key into IDOK. With true, the
// key reaches the edit, whose onKey ends the run, and DoModal returns 99.
TEST_P(ModalKeys, DoModalReturnsTheCodeTheDialogEndedWith) {
  const KeyCase& c = GetParam();
  DataDialog dialog(&owner_);
  // Starts as TRUE so that the check below also fails if onStart never runs.
  BOOL ownerEnabledWhileRunning = TRUE;
  dialog.passEnterAndEscape = c.passEnterAndEscape;
  // Binds the edit's window to numberEdit; without this the object would see no keys and onKey
  // would not run.
  dialog.exchange = [](CDataExchange* pDX, DataDialog& d) { DDX_Control(pDX, kNumberEdit, d.numberEdit); };
  // A key the dialog lets pass reaches the focused edit, which ends the run with 99.
  dialog.numberEdit.onKey = [&dialog] { dialog.EndDialog(99); };
  dialog.onStart = [&](DataDialog& d) {
    ownerEnabledWhileRunning = owner_.IsWindowEnabled();
    if (c.key == 0) {
      d.EndDialog(42);
      return;
    }
    d.GotoDlgCtrl(&d.numberEdit);
    Press(c.key);
  };
  EXPECT_EQ(dialog.DoModal(), c.result);
  // The owner must be disabled during the run only, and the dialog object must be left without a
  // window when DoModal returns.
  EXPECT_FALSE(ownerEnabledWhileRunning);
  EXPECT_TRUE(owner_.IsWindowEnabled());
  EXPECT_EQ(dialog.m_hWnd, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Keys, ModalKeys,
                         ::testing::Values(KeyCase{"EnterIsOk", VK_RETURN, false, IDOK},
                                           KeyCase{"EscapeIsCancel", VK_ESCAPE, false, IDCANCEL},
                                           KeyCase{"EndDialogCode", 0, false, 42},
                                           KeyCase{"EnterPassedToTheEdit", VK_RETURN, true, 99},
                                           KeyCase{"EscapePassedToTheEdit", VK_ESCAPE, true, 99}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DialogTest, EndDialogDuringInitDialogEndsBeforeTheLoop) {
  class EndsAtOnce : public DataDialog {
   public:
    using DataDialog::DataDialog;

   protected:
    BOOL OnInitDialog() override {
      DataDialog::OnInitDialog();
      // Runs while DoModal is still setting up the window, so the code 7 has to be kept and
      // returned although no key or command ever ends the dialog.
      EndDialog(7);
      return TRUE;
    }
  } dialog(&owner_);
  EXPECT_EQ(dialog.DoModal(), 7);
  EXPECT_TRUE(owner_.IsWindowEnabled());
}

TEST_F(DialogTest, SameObjectRunsAgain) {
  DataDialog dialog(&owner_);
  int runs = 0;
  // The first run raises runs to 1 and ends with IDOK, the second raises it to 2 and ends with
  // IDCANCEL. A result left over from the first run would show as a second IDOK.
  dialog.onStart = [&runs](DataDialog& d) { d.EndDialog(++runs == 1 ? IDOK : IDCANCEL); };
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(runs, 2);
}

TEST_F(DialogTest, MissingTemplateFailsWithoutDisablingTheOwner) {
  // No template is registered under this id, so both the modal and the modeless way must fail: -1
  // from DoModal and FALSE from Create.
  CDialog dialog(kDataDialogId + 50, &owner_);
  EXPECT_EQ(dialog.DoModal(), -1);
  EXPECT_FALSE(dialog.Create(kDataDialogId + 50, &owner_));
  EXPECT_TRUE(owner_.IsWindowEnabled());
}

TEST_F(DialogTest, ParentSeesTheKeysOfItsControlsBeforeThey) {
  DataDialog dialog(&owner_);
  dialog.exchange = [](CDataExchange* pDX, DataDialog& d) { DDX_Control(pDX, kNumberEdit, d.numberEdit); };
  dialog.numberEdit.onKey = [&dialog] {
    // Written to the dialog's own list, so that the order between the dialog and its control can
    // be compared.
    dialog.events.push_back("edit-key");
    dialog.EndDialog(IDCANCEL);
  };
  dialog.onStart = [](DataDialog& d) {
    d.GotoDlgCtrl(&d.numberEdit);
    Press('A');
  };
  ASSERT_EQ(dialog.DoModal(), IDCANCEL);
  // The point is "pre-key" before "edit-key". Comparing the whole list also catches an extra or
  // repeated event.
  const std::vector<std::string> expected{"create", "init", "pre-key", "edit-key"};
  EXPECT_EQ(dialog.events, expected);
}

// The application's thread sees the dialog's messages first, as its message loop would.
TEST_F(DialogTest, ThreadPreTranslatesTheMessagesOfAModalRun) {
  class RecordingThread : public CWinThread {
   public:
    // Borrowed from the dialog so that both write to one list. It must be set before a key message
    // arrives, since PreTranslateMessage uses it unchecked.
    std::vector<std::string>* events = nullptr;
    BOOL PreTranslateMessage(MSG* msg) override {
      // Recorded before the base call, because it is through the base call that the dialog gets
      // its own look at the message.
      if (msg->message == WM_KEYDOWN) events->push_back("thread-key");
      return CWinThread::PreTranslateMessage(msg);
    }
  } thread;
  // The thread is a local object, so MFC must not delete it.
  thread.m_bAutoDelete = FALSE;
  thread.m_pMainWnd = &owner_;
  DataDialog dialog(&owner_);
  thread.events = &dialog.events;
  AfxSetThread(&thread);
  dialog.onStart = [](DataDialog& d) {
    d.GotoDlgCtrl(d.GetDlgItem(kNumberEdit));
    Press(VK_ESCAPE);
  };
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  // Cleared before the local thread object goes out of scope, so that no pointer to it stays
  // current.
  AfxSetThread(nullptr);
  const std::vector<std::string> expected{"create", "init", "thread-key", "pre-key"};
  EXPECT_EQ(dialog.events, expected);
}

// A dialog given no parent belongs to the main window's active pop-up, and
// the focus goes back where it was once the dialog closes.
TEST_F(DialogTest, TheFocusGoesBackAndAnOwnerlessDialogBelongsToTheActivePopup) {
  class UiThread : public CWinThread {} thread;
  thread.m_bAutoDelete = FALSE;
  thread.m_pMainWnd = &owner_;
  AfxSetThread(&thread);
  const HWND edit = ::CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10, 10, 100, 20,
                                      owner_.m_hWnd, nullptr, nullptr, nullptr);
  // A modeless pop-up that stays open through both passes, giving the second pass an active window
  // other than the main one.
  DataDialog tool(&owner_);
  ASSERT_TRUE(tool.Create(kDataDialogId, &owner_));
  tool.ShowWindow(SW_SHOW);
  // The first pass focuses an edit inside owner_, so top is owner_ itself. The second focuses an
  // edit inside tool, and top is tool, because GA_ROOT follows parents and not owners.
  for (const HWND focus : {edit, tool.GetDlgItem(kNumberEdit)->m_hWnd}) {
    const HWND top = ::GetAncestor(focus, GA_ROOT);
    ::SetActiveWindow(top);
    ::SetFocus(focus);
    // Built without a parent, so DoModal has to find the owner from the active window.
    DataDialog dialog;
    HWND ownerSeen = nullptr;
    dialog.onStart = [&ownerSeen](DataDialog& d) {
      ownerSeen = ::GetWindow(d.m_hWnd, GW_OWNER);
      Press(VK_ESCAPE);
    };
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(ownerSeen, top);
    EXPECT_EQ(::GetFocus(), focus);
  }
  tool.DestroyWindow();
  AfxSetThread(nullptr);
}

TEST_F(DialogTest, ModalDialogIsCentredOverItsOwnerUnlessTheTemplatePlacesIt) {
  CRect ownerRect;
  owner_.GetWindowRect(&ownerRect);
  CPoint ownerClientOrigin(0, 0);
  owner_.ClientToScreen(&ownerClientOrigin);
  // The first pass adds no style and expects centring; the second adds DS_ABSALIGN, which turns
  // centring off.
  for (const DWORD placement : {DWORD{0}, DWORD{DS_ABSALIGN}}) {
    // Works on a copy, so the registered template changes only through the register call below.
    qw::DialogTemplate placed = *qw::FindDialogTemplate(kDataDialogId);
    placed.style |= placement;
    qw::RegisterDialogTemplate(kDataDialogId, placed);
    DataDialog dialog(&owner_);
    CRect dialogRect;
    dialog.onStart = [&](DataDialog& d) {
      d.GetWindowRect(&dialogRect);
      d.EndDialog(IDOK);
    };
    ASSERT_EQ(dialog.DoModal(), IDOK);
    // Puts the plain template back, so that the added style does not carry over to the next pass.
    RegisterDataDialog();
    if (placement == 0) {
      // Halving sizes in whole pixels can drop a half, hence the tolerance of one.
      EXPECT_NEAR(dialogRect.CenterPoint().x, ownerRect.CenterPoint().x, 1);
      EXPECT_NEAR(dialogRect.CenterPoint().y, ownerRect.CenterPoint().y, 1);
    } else {
      EXPECT_EQ(dialogRect.TopLeft(), ownerClientOrigin);
    }
  }
}

// ---- Creation ------------------------------------------------------------------------

TEST_F(DialogTest, InitDialogComesAfterTheControlsExistAndBoundControlsAreSubclassed) {
  DataDialog dialog(&owner_);
  // Stays -1 if the exchange never runs for loading, which tells that apart from a dialog with no
  // controls, where the count would be 0.
  int controlsAtInit = -1;
  bool boundAtInit = false;
  dialog.exchange = [&](CDataExchange* pDX, DataDialog& d) {
    DDX_Control(pDX, kNumberEdit, d.numberEdit);
    // The counts describe the moment of initialisation, so a later saving exchange must not
    // overwrite them.
    if (pDX->m_bSaveAndValidate) return;
    controlsAtInit = 0;
    for (HWND c = ::GetWindow(d.m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) ++controlsAtInit;
    // FromHandlePermanent makes no temporary wrapper, so a match proves that the edit is really
    // attached to this object.
    boundAtInit = CWnd::FromHandlePermanent(::GetDlgItem(d.m_hWnd, kNumberEdit)) == &d.numberEdit;
  };
  ASSERT_TRUE(dialog.Create(kDataDialogId, &owner_));
  EXPECT_EQ(controlsAtInit, 9);
  EXPECT_TRUE(boundAtInit);
  EXPECT_EQ(CWnd::FromHandlePermanent(dialog.m_hWnd), &dialog);
  // The object saw the window's creation before its initialisation.
  EXPECT_EQ(dialog.events, (std::vector<std::string>{"create", "init"}));
  // The bound edit's messages go through its object.
  ::SendMessageW(dialog.numberEdit.m_hWnd, WM_KEYDOWN, 'Z', 0);
  EXPECT_EQ(dialog.numberEdit.keys, std::vector<UINT>{'Z'});
  dialog.DestroyWindow();
  // Destroying the dialog destroys its child windows too, and the bound object must let go of its
  // handle.
  EXPECT_EQ(dialog.numberEdit.m_hWnd, nullptr);
}

TEST_F(DialogTest, DefaultButtonFocusAndDialogUnits) {
  DataDialog dialog(&owner_);
  ASSERT_TRUE(dialog.Create(kDataDialogId, &owner_));
  // The low word holds the button's id and the high word DC_HASDEFID, so the id is read back with
  // LOWORD.
  EXPECT_EQ(dialog.GetDefID(), static_cast<DWORD>(MAKELONG(IDOK, DC_HASDEFID)));
  dialog.SetDefID(IDCANCEL);
  EXPECT_EQ(LOWORD(dialog.GetDefID()), IDCANCEL);

  dialog.GotoDlgCtrl(dialog.GetDlgItem(kNumberEdit));
  EXPECT_EQ(::GetFocus(), ::GetDlgItem(dialog.m_hWnd, kNumberEdit));
  // Follows the tab order: the text edit comes right after the number edit, and stepping back
  // returns to it.
  dialog.NextDlgCtrl();
  EXPECT_EQ(::GetFocus(), ::GetDlgItem(dialog.m_hWnd, kTextEdit));
  dialog.PrevDlgCtrl();
  EXPECT_EQ(::GetFocus(), ::GetDlgItem(dialog.m_hWnd, kNumberEdit));

  // In dialog units these are the text edit's edges, 80 wide and 12 high; mapped to pixels they
  // must match the real control.
  CRect mapped(7, 22, 87, 34);
  dialog.MapDialogRect(&mapped);
  CRect actual;
  dialog.GetDlgItem(kTextEdit)->GetWindowRect(&actual);
  // GetWindowRect gives screen coordinates, while the mapped rectangle is relative to the dialog's
  // client area.
  dialog.ScreenToClient(&actual);
  EXPECT_EQ(actual, mapped);
}

TEST_F(DialogTest, ButtonHelpers) {
  DataDialog dialog(&owner_);
  ASSERT_TRUE(dialog.Create(kDataDialogId, &owner_));
  // 0 means that no button in the range is checked.
  EXPECT_EQ(dialog.GetCheckedRadioButton(kRadioFirst, kRadioLast), 0);
  dialog.CheckRadioButton(kRadioFirst, kRadioLast, kRadioFirst + 1);
  EXPECT_EQ(dialog.GetCheckedRadioButton(kRadioFirst, kRadioLast), kRadioFirst + 1);
  // The third state shows that the exact value comes back, not just checked or unchecked.
  dialog.CheckDlgButton(kCheckBox, BST_INDETERMINATE);
  EXPECT_EQ(dialog.IsDlgButtonChecked(kCheckBox), static_cast<UINT>(BST_INDETERMINATE));
}

// ---- Message boxes ----------------------------------------------------------------------

TEST(MessageBoxTest, AfxMessageBoxAddsTheStandardIcon) {
  // A type without an icon gets one that suits its buttons: MB_YESNO gains MB_ICONQUESTION, while
  // MB_RETRYCANCEL gains none (0). An icon already given, as in the last row, is kept.
  const struct {
    UINT type;
    UINT icon;
  } cases[] = {
      {MB_OK, MB_ICONEXCLAMATION},          {MB_OKCANCEL, MB_ICONEXCLAMATION},  {MB_YESNO, MB_ICONQUESTION},
      {MB_YESNOCANCEL, MB_ICONQUESTION},    {MB_RETRYCANCEL, 0},                {MB_OK | MB_ICONINFORMATION, MB_ICONINFORMATION},
  };
  for (const auto& c : cases) {
    // A new script for each case, so that Shown() holds just that case's box.
    qt::ModalScript script;
    script.AnswerMessageBox(IDCANCEL);
    EXPECT_EQ(AfxMessageBox(L"text", c.type), IDCANCEL);
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(script.Shown()[0].style & MB_ICONMASK, c.icon) << c.type;
    EXPECT_EQ(script.Shown()[0].style & MB_TYPEMASK, c.type & MB_TYPEMASK);
  }
}

TEST(MessageBoxTest, StringIdFormAndWindowForm) {
  qw::RegisterString(9150, L"From the table");
  CWnd owner;
  CreateOwner(owner);
  qt::ModalScript script;
  // Answers are used in the order they are queued: IDYES goes to the AfxMessageBox call and IDNO
  // to the window's own box.
  script.AnswerMessageBox(IDYES);
  script.AnswerMessageBox(IDNO);
  EXPECT_EQ(AfxMessageBox(9150, MB_YESNO), IDYES);
  EXPECT_EQ(owner.MessageBox(L"Sure?", L"Title", MB_YESNO), IDNO);
  const auto shown = script.Shown();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].text, L"From the table");
  EXPECT_EQ(shown[1].text, L"Sure?");
  EXPECT_EQ(shown[1].caption, L"Title");
  EXPECT_EQ(shown[1].owner, owner.m_hWnd);
}

}  // namespace
