/*
 * Tests the dialog data exchange in both directions: UpdateData(FALSE) loads members into
 * controls, UpdateData(TRUE) saves them back. A test hands its DDX and DDV calls to a DataDialog
 * as a function, which must be in place before the dialog is created because initialisation
 * already performs the first load. Good values are checked by round trips. Refused values are
 * checked in a modal run, where scripted message boxes stand in for the user. The date picker is
 * replaced by a small window class, so just the exchange is under test.
 */
#include <gtest/gtest.h>

#include <cfloat>

#include "DialogFixture.h"
#include "qt/ModalScript.h"
#include "win/ctl/datetime.h"

namespace {

using Exchange = std::function<void(CDataExchange*, DataDialog&)>;

// Text beyond 127 characters would be cut off by the buffer.
CString TextOf(HWND hwnd) {
  wchar_t buffer[128] = {};
  ::GetWindowTextW(hwnd, buffer, 128);
  return CString(buffer);
}

class DataExchangeTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterDataDialog(); }

  // A modeless dialog with the exchange; its initialisation loads the members.
  void Open(Exchange exchange) {
    // Set before Create, since OnInitDialog runs the exchange for the first load.
    dialog_.exchange = std::move(exchange);
    ASSERT_TRUE(dialog_.Create(kDataDialogId));
  }
  HWND Item(int nID) const { return ::GetDlgItem(dialog_.m_hWnd, nID); }

  DataDialog dialog_;
};

// ---- Numbers in edits -----------------------------------------------------------------

// Loads `value`, checks the edit's text, then saves `typed` and checks the member.
template <typename Number>
void ExpectRoundTrip(Number loaded, const wchar_t* shown, const wchar_t* typed, Number saved) {
  // The tests calling this have no fixture, so the template is registered here.
  RegisterDataDialog();
  // Adds a member of the tested type, as DataDialog itself has just an int for numbers.
  struct Holder : DataDialog {
    Number value{};
  } dialog;
  dialog.value = loaded;
  dialog.exchange = [&dialog](CDataExchange* pDX, DataDialog&) { DDX_Text(pDX, kNumberEdit, dialog.value); };
  ASSERT_TRUE(dialog.Create(kDataDialogId));
  HWND edit = ::GetDlgItem(dialog.m_hWnd, kNumberEdit);
  // Create has already loaded the value, so no UpdateData(FALSE) is needed before this check.
  EXPECT_EQ(TextOf(edit), shown);
  ::SetWindowTextW(edit, typed);
  EXPECT_TRUE(dialog.UpdateData(TRUE)) << typed;
  EXPECT_EQ(dialog.value, saved) << typed;
}

TEST(DataExchangeNumbers, LoadAsTextAndSaveBack) {
  // Spaces around the number and a leading sign are accepted. The pairs below also touch the
  // limits of their types, such as 2147483647 for int and -32768 for short.
  ExpectRoundTrip<int>(-42, L"-42", L"  -17 ", -17);
  ExpectRoundTrip<int>(0, L"0", L"+2147483647", INT_MAX);
  ExpectRoundTrip<UINT>(4294967295u, L"4294967295", L"12", 12u);
  // These values do not fit in 32 bits, so the line relies on a 64-bit long.
  ExpectRoundTrip<long>(-9000000000L, L"-9000000000", L"9000000001", 9000000001L);
  ExpectRoundTrip<short>(-32768, L"-32768", L"32767", 32767);
  ExpectRoundTrip<BYTE>(255, L"255", L"0", 0);
  ExpectRoundTrip<double>(2.5, L"2.5", L" -1e3 ", -1000.0);
  ExpectRoundTrip<double>(0.1, L"0.1", L"3.25", 3.25);
  // The float must show as 0.1, not with the extra digits it gets when widened to double.
  ExpectRoundTrip<float>(0.1f, L"0.1", L"1.5", 1.5f);
}

// ---- Buttons and lists ------------------------------------------------------------------

TEST_F(DataExchangeTest, RadioCheckAndListIndexRoundTrips) {
  Open([](CDataExchange* pDX, DataDialog& d) {
    DDX_Radio(pDX, kRadioFirst, d.radio);
    DDX_Check(pDX, kCheckBox, d.check);
    DDX_CBIndex(pDX, kComboList, d.comboIndex);
  });
  // The value -1 stands for no radio button chosen and no list item selected.
  const struct {
    int radio;
    int check;
    int combo;
  } cases[] = {{0, BST_CHECKED, 1}, {2, BST_INDETERMINATE, 2}, {-1, BST_UNCHECKED, -1}, {1, BST_CHECKED, 0}};
  for (const auto& c : cases) {
    dialog_.radio = c.radio;
    dialog_.check = c.check;
    dialog_.comboIndex = c.combo;
    ASSERT_TRUE(dialog_.UpdateData(FALSE));
    for (int index = 0; index < 3; ++index) {
      // For radio 2 the buttons must read unchecked, unchecked, checked; for -1 none of the three
      // is checked.
      EXPECT_EQ(::SendMessageW(Item(kRadioFirst + index), BM_GETCHECK, 0, 0), index == c.radio ? BST_CHECKED : BST_UNCHECKED)
          << "radio " << c.radio << " button " << index;
    }
    EXPECT_EQ(::SendMessageW(Item(kCheckBox), BM_GETCHECK, 0, 0), c.check);
    EXPECT_EQ(::SendMessageW(Item(kComboList), CB_GETCURSEL, 0, 0), c.combo);

    // 77 is no valid result for these members, so one that the save fails to write is noticed.
    dialog_.radio = dialog_.check = dialog_.comboIndex = 77;
    ASSERT_TRUE(dialog_.UpdateData(TRUE));
    EXPECT_EQ(dialog_.radio, c.radio);
    EXPECT_EQ(dialog_.check, c.check);
    EXPECT_EQ(dialog_.comboIndex, c.combo);
  }
}

TEST_F(DataExchangeTest, ListStringSelectsTheMatchingItem) {
  Open([](CDataExchange* pDX, DataDialog& d) { DDX_CBString(pDX, kComboList, d.text); });
  dialog_.text = L"Gre";
  ASSERT_TRUE(dialog_.UpdateData(FALSE));
  // "Gre" is a prefix of "Green", the second item, so index 1 is selected.
  EXPECT_EQ(::SendMessageW(Item(kComboList), CB_GETCURSEL, 0, 0), 1);
  ::SendMessageW(Item(kComboList), CB_SETCURSEL, 2, 0);
  ASSERT_TRUE(dialog_.UpdateData(TRUE));
  // Index 2 was selected in between, so the save must fetch the full text of the third item.
  EXPECT_EQ(dialog_.text, L"Blue");
}

TEST_F(DataExchangeTest, MaxCharsLimitsTheEditWhenLoading) {
  Open([](CDataExchange* pDX, DataDialog& d) {
    DDX_Text(pDX, kTextEdit, d.text);
    DDV_MaxChars(pDX, d.text, 5);
  });
  // The limit is set by the load that Create performs; no save is involved.
  EXPECT_EQ(::SendMessageW(Item(kTextEdit), EM_GETLIMITTEXT, 0, 0), 5);
}

TEST_F(DataExchangeTest, MissingControlLeavesTheMemberAlone) {
  // The template has no control 4444. The exchange is expected to skip it without failing the save
  // or changing the member.
  Open([](CDataExchange* pDX, DataDialog& d) { DDX_Text(pDX, 4444, d.number); });
  dialog_.number = 5;
  EXPECT_TRUE(dialog_.UpdateData(TRUE));
  EXPECT_EQ(dialog_.number, 5);
}

// ---- Refused values ------------------------------------------------------------------------

struct RefusedCase {
  const char* name;
  Exchange exchange;
  // The control that gets the bad text and must have the focus after the refusal.
  int control;
  const wchar_t* typed;
  const wchar_t* message;
};

// GoogleTest finds this by argument lookup and prints the case's name instead of its raw bytes.
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class RefusedValue : public ::testing::TestWithParam<RefusedCase> {};

// OK with a bad value shows the standard message, keeps the dialog open and
// puts the user back into the control with its whole text selected.
TEST_P(RefusedValue, OkShowsTheMessageAndKeepsTheDialogOpen) {
  const RefusedCase& c = GetParam();
  RegisterDataDialog();
  DataDialog dialog;
  qt::ModalScript script;
  // Without a queued answer nothing would close the message box that the refusal opens.
  script.AnswerMessageBox(IDOK);
  int focusAfterOk = 0;
  DWORD selectionAfterOk = 0;
  dialog.exchange = c.exchange;
  dialog.onStart = [&](DataDialog& d) {
    HWND control = ::GetDlgItem(d.m_hWnd, c.control);
    ::SetWindowTextW(control, c.typed);
    // Moves the focus to the other edit first. Finding it in the refused control later then proves
    // that the dialog put it there.
    d.GotoDlgCtrl(d.GetDlgItem(c.control == kNumberEdit ? kTextEdit : kNumberEdit));
    // Sent, so it returns after validation and the message box are over, and the focus and
    // selection can be read right away.
    d.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(d.m_hWnd, IDOK)));
    focusAfterOk = ::GetDlgCtrlID(::GetFocus());
    selectionAfterOk = static_cast<DWORD>(::SendMessageW(control, EM_GETSEL, 0, 0));
    d.PostMessage(DataDialog::kLater);
  };
  // Reached only while the dialog still runs.
  dialog.onLater = [](DataDialog& d) { d.EndDialog(IDCANCEL); };
  // Had OK closed the dialog, DoModal would return IDOK. IDCANCEL shows that it lived until the
  // later message.
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  const auto shown = script.Shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].kind, qw::ModalKind::MessageBox);
  EXPECT_EQ(shown[0].text, c.message);
  EXPECT_EQ(shown[0].style & MB_ICONMASK, static_cast<UINT>(MB_ICONEXCLAMATION));
  EXPECT_EQ(focusAfterOk, c.control);
  const int length = static_cast<int>(std::wcslen(c.typed));
  EXPECT_EQ(LOWORD(selectionAfterOk), 0);
  // The selection runs from 0 to the text's length, 3 for "12a". For the empty text both ends are
  // 0.
  EXPECT_EQ(HIWORD(selectionAfterOk), length);
}

// Exchanges a throwaway value: loading shows zero, and a saved number is dropped, since these
// cases are about the refusal.
template <typename Number>
Exchange NumberExchange() {
  return [](CDataExchange* pDX, DataDialog&) {
    Number value{};
    DDX_Text(pDX, kNumberEdit, value);
  };
}

// The overflow cases go just beyond their type: 2147483648 is one above the largest int, 256 one
// above the largest BYTE, and 40000 is more than the 32767 of a short. 1e39 would fit a double but
// not a float, while 1e999 fits neither. The range cases parse correctly and are refused by the
// DDV call instead.
INSTANTIATE_TEST_SUITE_P(
    Messages, RefusedValue,
    ::testing::Values(
        RefusedCase{"IntWithLetters", NumberExchange<int>(), kNumberEdit, L"12a", L"Please enter an integer."},
        RefusedCase{"EmptyInt", NumberExchange<int>(), kNumberEdit, L"", L"Please enter an integer."},
        RefusedCase{"SignOnly", NumberExchange<int>(), kNumberEdit, L"-", L"Please enter an integer."},
        RefusedCase{"IntOverflow", NumberExchange<int>(), kNumberEdit, L"2147483648", L"Please enter an integer."},
        RefusedCase{"ShortOverflow", NumberExchange<short>(), kNumberEdit, L"40000", L"Please enter an integer."},
        RefusedCase{"NegativeUnsigned", NumberExchange<UINT>(), kNumberEdit, L"-3",
                    L"Please enter a positive integer."},
        RefusedCase{"ByteTooBig", NumberExchange<BYTE>(), kNumberEdit, L"256",
                    L"Please enter an integer between 0 and 255."},
        RefusedCase{"RealWithLetters", NumberExchange<double>(), kNumberEdit, L"1.5x", L"Please enter a number."},
        RefusedCase{"RealOverflow", NumberExchange<double>(), kNumberEdit, L"1e999", L"Please enter a number."},
        RefusedCase{"FloatOverflow", NumberExchange<float>(), kNumberEdit, L"1e39", L"Please enter a number."},
        RefusedCase{"IntAboveRange",
                    [](CDataExchange* pDX, DataDialog& d) {
                      DDX_Text(pDX, kNumberEdit, d.number);
                      // Follows the DDX call for the same control, so a refusal leads back to that
                      // control. The first load shows 0, which is outside 1 to 60, yet the test
                      // expects a single message box, so loading must not validate.
                      DDV_MinMaxInt(pDX, d.number, 1, 60);
                    },
                    kNumberEdit, L"61", L"Please enter an integer between 1 and 60."},
        RefusedCase{"UIntBelowRange",
                    [](CDataExchange* pDX, DataDialog&) {
                      UINT value = 0;
                      DDX_Text(pDX, kNumberEdit, value);
                      DDV_MinMaxUInt(pDX, value, 1, 65535);
                    },
                    kNumberEdit, L"0", L"Please enter an integer between 1 and 65535."},
        RefusedCase{"DoubleOutOfRange",
                    [](CDataExchange* pDX, DataDialog&) {
                      double value = 0;
                      DDX_Text(pDX, kNumberEdit, value);
                      DDV_MinMaxDouble(pDX, value, 0.5, 1.25);
                    },
                    kNumberEdit, L"2.5", L"Please enter a number between 0.5 and 1.25."},
        RefusedCase{"TextTooLong",
                    [](CDataExchange* pDX, DataDialog& d) {
                      DDX_Text(pDX, kTextEdit, d.text);
                      // Loading also limits the edit to 5 characters, but that limit binds typing,
                      // not SetWindowTextW, so the six letters still reach the check on saving.
                      DDV_MaxChars(pDX, d.text, 5);
                    },
                    kTextEdit, L"abcdef", L"Enter no more than 5 characters."}),
    [](const auto& info) { return std::string(info.param.name); });

// The refused number comes first in the exchange, so the text edit after it must not be read: both
// members keep their old values although "typed" is waiting in the second edit.
TEST_F(DataExchangeTest, AFailureStopsTheExchangeAtTheRefusedControl) {
  Open([](CDataExchange* pDX, DataDialog& d) {
    DDX_Text(pDX, kNumberEdit, d.number);
    DDX_Text(pDX, kTextEdit, d.text);
  });
  qt::ModalScript script;
  script.AnswerMessageBox(IDOK);
  ::SetWindowTextW(Item(kNumberEdit), L"x");
  ::SetWindowTextW(Item(kTextEdit), L"typed");
  dialog_.number = 3;
  EXPECT_FALSE(dialog_.UpdateData(TRUE));
  EXPECT_EQ(dialog_.number, 3);
  EXPECT_EQ(dialog_.text, L"");
}

// ---- Date and time pickers ------------------------------------------------------------------

// A picker that keeps what DTM_SETSYSTEMTIME gives it, so the exchange is
// tested apart from the real control.
struct FakePicker {
  // Static, as the window procedure has no object to hold them. The test reads and sets them
  // directly.
  static inline SYSTEMTIME time{};
  static inline LRESULT flag = GDT_NONE;

  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
      case DTM_SETSYSTEMTIME:
        flag = static_cast<LRESULT>(wParam);
        // The time is passed along just with GDT_VALID; otherwise lParam is not read and the old
        // time stays.
        if (flag == GDT_VALID) time = *reinterpret_cast<const SYSTEMTIME*>(lParam);
        return TRUE;
      case DTM_GETSYSTEMTIME:
        if (flag == GDT_VALID) *reinterpret_cast<SYSTEMTIME*>(lParam) = time;
        // The flag is the answer, and with GDT_NONE the caller's SYSTEMTIME is left untouched.
        return flag;
      default:
        return ::DefWindowProcW(hwnd, message, wParam, lParam);
    }
  }
  static void Register() {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = Proc;
    windowClass.lpszClassName = L"TestDatePicker";
    ::RegisterClassW(&windowClass);
  }
};

TEST_F(DataExchangeTest, DateTimePickerGetsAndGivesSystemTimes) {
  // The class has to exist before a dialog that uses it is created.
  FakePicker::Register();
  constexpr int kPicker = 1040;
  // A copy of the standard template, extended by the picker and registered under the next id, so
  // the shared template stays as it was.
  qw::DialogTemplate dialog = *qw::FindDialogTemplate(kDataDialogId);
  dialog.controls.push_back({L"TestDatePicker", kPicker, WS_VISIBLE, 0, {7, 60, 80, 12}, L""});
  qw::RegisterDialogTemplate(kDataDialogId + 1, dialog);
  struct Holder : DataDialog {
    COleDateTime ole;
    CTime ctime;
    // Chooses the overload that the one exchange function calls, so both date types run against
    // the same picker.
    bool useCTime = false;
  } holder;
  holder.exchange = [&holder](CDataExchange* pDX, DataDialog&) {
    if (holder.useCTime) {
      DDX_DateTimeCtrl(pDX, kPicker, holder.ctime);
    } else {
      DDX_DateTimeCtrl(pDX, kPicker, holder.ole);
    }
  };
  holder.ole = COleDateTime(2024, 2, 29, 13, 45, 10);
  // The explicit id selects the extended template rather than the one named in DataDialog's
  // constructor.
  ASSERT_TRUE(holder.Create(kDataDialogId + 1));
  EXPECT_EQ(FakePicker::flag, GDT_VALID);
  EXPECT_EQ(FakePicker::time.wYear, 2024);
  EXPECT_EQ(FakePicker::time.wMonth, 2);
  EXPECT_EQ(FakePicker::time.wDay, 29);
  EXPECT_EQ(FakePicker::time.wHour, 13);

  // A null date shows no date and reads back as null.
  holder.ole.SetStatus(COleDateTime::null);
  ASSERT_TRUE(holder.UpdateData(FALSE));
  EXPECT_EQ(FakePicker::flag, GDT_NONE);
  // Puts in a real date, so that reading back null proves that the save wrote the member.
  holder.ole = COleDateTime(2000, 1, 1, 0, 0, 0);
  ASSERT_TRUE(holder.UpdateData(TRUE));
  EXPECT_EQ(holder.ole.GetStatus(), COleDateTime::null);

  // CTime: the picker's time comes back; no date leaves the member alone.
  holder.useCTime = true;
  const CTime time(2023, 12, 31, 23, 59, 58);
  holder.ctime = time;
  ASSERT_TRUE(holder.UpdateData(FALSE));
  // Reset for the same reason: the time found below must come from the picker.
  holder.ctime = CTime();
  ASSERT_TRUE(holder.UpdateData(TRUE));
  EXPECT_EQ(holder.ctime, time);
  // Empties the picker behind the dialog's back. A CTime member then keeps its value, whereas the
  // COleDateTime above became null.
  FakePicker::flag = GDT_NONE;
  ASSERT_TRUE(holder.UpdateData(TRUE));
  EXPECT_EQ(holder.ctime, time);
}

}  // namespace
