// The small pop-ups of the video cells and the grid's toolbar: colour,
// overlay, volume, the cover question and the stream choice.
#include <gtest/gtest.h>

#include <afxwin.h>
#include <commctrl.h>

#include <vector>

#include "ConfigSelvoINI.h"
#include "DlgAvProperty.h"
#include "DlgDBColor.h"
#include "DlgDBSoundControl.h"
#include "DlgSubTitleOverLap.h"
#include "DlgVideoCoverTip.h"
#include "DlgViewMgr.h"
#include "PVFrameWnd.h"
#include "Language.h"
#include "qt/FleetFixture.h"
#include "qt/Pump.h"
#include "qw/Input.h"

namespace {

class CellDialogsTest : public qt::MainWindowFixture {};

// Keeps what the colour dialog hands on instead of reaching a preview pane.
class RecordedColor : public CDlgDBColor {
 public:
  using CDlgDBColor::PreTranslateMessage;
  // The records in the order they were handed on; tests count them to see which changes got
  // through.
  std::vector<ColorParams> handed;

  // Creating the dialog already hands one record on, so counts in the tests start from 1.
  bool Open() {
    if (!Create(IDD, nullptr)) return false;
    ShowWindow(SW_SHOW);
    qt::PumpUntilIdle();
    return true;
  }
  void Slide(UINT id, int position) {
    CWnd* slider = GetDlgItem(id);
    // TBM_SETPOS moves the thumb but sends no notification, so the scroll message that a user's
    // drag would cause follows by hand.
    slider->SendMessage(TBM_SETPOS, TRUE, position);
    SendMessage(WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, position), reinterpret_cast<LPARAM>(slider->GetSafeHwnd()));
    qt::PumpUntilIdle();
  }
  CString Edit(UINT id) {
    CString text;
    GetDlgItemText(id, text);
    return text;
  }

 protected:
  void HandOn(const ColorParams& values) override { handed.push_back(values); }
};

TEST_F(CellDialogsTest, TheContrastSliderIsCentredOnZero) {
  RecordedColor color;
  ASSERT_TRUE(color.Open());
  ASSERT_EQ(color.handed.size(), 1u) << "the start hands the zero record on once";
  EXPECT_EQ(color.handed[0], ColorParams{});
  // The contrast is the position minus 127, so the ends 0 and 254 give -127 and 127, and position
  // 100 gives -27.
  const struct {
    int position;
    int contrast;
  } cases[] = {{127, 0}, {0, -127}, {254, 127}, {100, -27}};
  for (const auto& c : cases) {
    color.Slide(CDlgDBColor::IDC_CONTRAST, c.position);
    EXPECT_EQ(color.GetAppliedValues().contrast, c.contrast) << c.position;
    EXPECT_EQ(color.Edit(CDlgDBColor::IDC_EDIT_CONTRAST), CString(std::to_wstring(c.contrast).c_str()));
  }
  color.DestroyWindow();
}

TEST_F(CellDialogsTest, EachSliderAppliesItsValueAndAnUnchangedRecordIsNotHandedAgain) {
  RecordedColor color;
  ASSERT_TRUE(color.Open());
  color.Slide(CDlgDBColor::IDC_BRIGHTNESS, 40);
  color.Slide(CDlgDBColor::IDC_HUE, 50);
  color.Slide(CDlgDBColor::IDC_SATURATION, 255);
  color.Slide(CDlgDBColor::IDC_SATURATION, 255);
  // One record from the start and one for each of 40, 50 and 255; the repeated 255 adds none.
  ASSERT_EQ(color.handed.size(), 4u);
  EXPECT_EQ(color.handed.back(), (ColorParams{0, 40, 0, 50, 255}));
  EXPECT_EQ(color.Edit(CDlgDBColor::IDC_EDIT_SATURATION), L"255");

  color.OnReset();
  // Reset is not the zero record from the start: the first field becomes 128, while the contrast
  // slider goes back to 127, its zero.
  EXPECT_EQ(color.handed.back(), (ColorParams{128, 0, 0, 0, 0}));
  EXPECT_EQ(color.GetDlgItem(CDlgDBColor::IDC_CONTRAST)->SendMessage(TBM_GETPOS), 127);
  // Counted after the first reset, so the second one must leave the number unchanged.
  const size_t count = color.handed.size();
  color.OnReset();
  EXPECT_EQ(color.handed.size(), count) << "the same values twice are handed on once";
  EXPECT_EQ(color.GetDlgItemInt(CDlgDBColor::IDC_EDIT_HIDDEN), 128u);
  color.DestroyWindow();
}

// The cell's record replaces the working values; the sliders stay.
TEST_F(CellDialogsTest, ShownAgainTheColourDialogAppliesTheMovedValueWithZerosForTheOthers) {
  RecordedColor color;
  ASSERT_TRUE(color.Open());
  color.Slide(CDlgDBColor::IDC_BRIGHTNESS, 90);
  // Clears the stored brightness of 90 but does not move its slider, so the next change hands on
  // hue 30 with a brightness of 0.
  color.SetWorkingValues(ColorParams{});
  color.Slide(CDlgDBColor::IDC_HUE, 30);
  EXPECT_EQ(color.handed.back(), (ColorParams{0, 0, 0, 30, 0}));
  EXPECT_EQ(color.GetDlgItem(CDlgDBColor::IDC_BRIGHTNESS)->SendMessage(TBM_GETPOS), 90);
  color.DestroyWindow();
}

TEST_F(CellDialogsTest, EscAndEnterNeitherCloseNorConfirmTheColourDialog) {
  RecordedColor color;
  ASSERT_TRUE(color.Open());
  for (WPARAM key : {VK_ESCAPE, VK_RETURN}) {
    MSG msg{color.GetDlgItem(CDlgDBColor::IDC_HUE)->GetSafeHwnd(), WM_KEYDOWN, key, 0, 0, {}};
    // False means that the dialog did not consume the key and leaves it to normal dispatch; the
    // base dialog handling would have taken Esc or Return as a command.
    EXPECT_FALSE(color.PreTranslateMessage(&msg));
    EXPECT_TRUE(color.IsWindowVisible());
  }
  color.DestroyWindow();
}

// ---- Overlay ----------------------------------------------------------------------------------

class RecordedOverlay : public CDlgSubTitleOverLap {
 public:
  // One call of ApplyToCell, kept so that the position and the target cell can be checked
  // together.
  struct Applied {
    int x;
    int y;
    CPVFrameWnd* cell;
  };
  std::vector<Applied> applied;
  CPVFrameWnd* selected = nullptr;

  // CheckDlgButton changes the box without a click notification, so the command is sent as well to
  // make the dialog react.
  void Switch(bool on) {
    CheckDlgButton(IDC_ENABLE, on ? BST_CHECKED : BST_UNCHECKED);
    SendMessage(WM_COMMAND, MAKEWPARAM(IDC_ENABLE, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(IDC_ENABLE)->m_hWnd));
  }

 protected:
  // Lets a test pick the selected cell without a real grid; null stands for no selection.
  CPVFrameWnd* FindSelectedCell() override { return selected; }
  void ApplyToCell(int x, int y, CPVFrameWnd* cell) override { applied.push_back({x, y, cell}); }
};

TEST_F(CellDialogsTest, TheOverlayFollowsTheFirstCellItAttachedToAndLeavesThePictureOnce) {
  RecordedOverlay overlay;
  ASSERT_TRUE(overlay.Create(CDlgSubTitleOverLap::IDD, nullptr));
  // Made-up addresses are enough, because the recording override stores and compares the cells and
  // never dereferences them.
  auto* first = reinterpret_cast<CPVFrameWnd*>(0x1000);
  auto* second = reinterpret_cast<CPVFrameWnd*>(0x2000);
  overlay.Switch(true);
  // Advancing the clock makes the overlay's timer due without real waiting, and pumping then
  // delivers it.
  clock_->Advance(1000);
  qt::PumpUntilIdle();
  EXPECT_TRUE(overlay.applied.empty()) << "without a selected cell the timer does nothing";

  overlay.selected = first;
  overlay.SetDlgItemText(CDlgSubTitleOverLap::IDC_X, L"40");
  overlay.SetDlgItemText(CDlgSubTitleOverLap::IDC_Y, L"-");  // half typed: the last value stays
  clock_->Advance(1000);
  qt::PumpUntilIdle();
  ASSERT_EQ(overlay.applied.size(), 1u);
  EXPECT_EQ(overlay.applied[0].x, 40);
  // 15 was the value before the edit; the lone minus sign is no number and does not replace it.
  EXPECT_EQ(overlay.applied[0].y, 15);
  EXPECT_EQ(overlay.applied[0].cell, first);

  // Selecting another cell while the overlay is on must not move it there.
  overlay.selected = second;
  clock_->Advance(1000);
  qt::PumpUntilIdle();
  ASSERT_EQ(overlay.applied.size(), 2u);
  EXPECT_EQ(overlay.applied[1].cell, first) << "the overlay keeps its first cell";

  overlay.Switch(false);
  // Three seconds would be enough for several ticks, yet just one more call may arrive: the one
  // that moves the text off the picture.
  clock_->Advance(3000);
  qt::PumpUntilIdle();
  ASSERT_EQ(overlay.applied.size(), 3u);
  EXPECT_EQ(overlay.applied[2].x, CDlgSubTitleOverLap::kOffPicture);
  EXPECT_EQ(overlay.applied[2].y, CDlgSubTitleOverLap::kOffPicture);
  overlay.DestroyWindow();
}

// ---- Volume -------------------------------------------------------------------------------------

// Stands for the grid pane: keeps the volumes it is sent.
class VolumeOwner : public CWnd {
 public:
  std::vector<int> volumes;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // Records the volume and still passes the message on, so the window otherwise behaves
    // normally.
    if (message == WM_VIEW_SET_VOLUME) volumes.push_back(static_cast<int>(wParam));
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

TEST_F(CellDialogsTest, TheVolumeDialogTellsItsOwnerAtOnceAndAfterEveryMove) {
  VolumeOwner owner;
  ASSERT_TRUE(owner.CreateEx(0, AfxRegisterWndClass(0), L"", WS_CHILD, CRect(0, 0, 10, 10), &main_, 1));
  // The slider runs downwards: position is 100 minus volume, so a volume of 100 starts at 0 and
  // position 30 below means 70.
  CDlgDBSoundControl volume(100, &owner);
  ASSERT_TRUE(volume.Create(CDlgDBSoundControl::IDD, &owner));
  CWnd* slider = volume.GetDlgItem(CDlgDBSoundControl::IDC_VOLUME);
  EXPECT_EQ(slider->SendMessage(TBM_GETPOS), 0) << "loud is at the top";
  // The owner hears the starting volume on creation, before any move.
  EXPECT_EQ(owner.volumes, std::vector<int>{100});
  slider->SendMessage(TBM_SETPOS, TRUE, 30);
  volume.SendMessage(WM_VSCROLL, MAKEWPARAM(TB_THUMBPOSITION, 30), reinterpret_cast<LPARAM>(slider->GetSafeHwnd()));
  EXPECT_EQ(owner.volumes, (std::vector<int>{100, 70}));
  EXPECT_EQ(volume.GetDlgItemInt(CDlgDBSoundControl::IDC_VOLUME_TEXT), 70u);
  volume.DestroyWindow();
  owner.DestroyWindow();
}

// ---- Modal questions ------------------------------------------------------------------------

// Runs the dialog modally and answers it from its start: the box as given, then the command.
template <class Dialog>
class Answered : public Dialog {
 public:
  // A tick of 0 leaves the boxes alone. The answer is either a button id or WM_CLOSE, which closes
  // the dialog by its frame instead of a button.
  Answered(int tick, UINT answer) : tick_(tick), answer_(answer) {}

 protected:
  BOOL OnInitDialog() override {
    Dialog::OnInitDialog();
    if (tick_ != 0) this->CheckDlgButton(tick_, BST_CHECKED);
    if (answer_ == WM_CLOSE) {
      // Posted rather than sent, so that the answer is handled after OnInitDialog has returned.
      this->PostMessage(WM_CLOSE);
    } else {
      this->PostMessage(WM_COMMAND, MAKEWPARAM(answer_, BN_CLICKED), 0);
    }
    return TRUE;
  }

 private:
  int tick_;
  UINT answer_;
};

TEST_F(CellDialogsTest, TheCoverQuestionKeepsItsAnswerOnlyWithTheBoxTicked) {
  // An unticked box leaves the options at 1 and 0 whatever the answer. With the box ticked the tip
  // is switched off, and the cover option becomes 1 for OK and 0 for Cancel.
  const struct {
    bool ticked;
    UINT answer;
    INT_PTR result;
    int coverTip;
    int cover;
  } cases[] = {{false, IDOK, IDOK, 1, 0}, {false, IDCANCEL, IDCANCEL, 1, 0}, {true, IDOK, IDOK, 0, 1},
               {true, IDCANCEL, IDCANCEL, 0, 0}};
  CConfigSelvoINI* config = CConfigSelvoINI::GetInstance();
  for (const auto& c : cases) {
    // Each row starts from the same options, so an answer kept by one row cannot show up in the
    // next.
    config->SetPreviewCoverOptions(1, 0);
    Answered<CDlgVideoCoverTip> tip(c.ticked ? static_cast<int>(CDlgVideoCoverTip::IDC_NO_MORE) : 0, c.answer);
    EXPECT_EQ(tip.DoModal(), c.result);
    EXPECT_EQ(config->GetPreVideoCoverTip(), c.coverTip) << c.ticked << " " << c.answer;
    EXPECT_EQ(config->GetPreVideoCover(), c.cover) << c.ticked << " " << c.answer;
  }
  // The configuration is shared by the whole process, so the options go back to the starting
  // values.
  config->SetPreviewCoverOptions(1, 0);
}

// Gets one key once shown; a key the dialog leaves alone ends it with
// kKeyIgnored when the key comes back up.
template <class Dialog>
class Keyed : public Dialog {
 public:
  // Differs from IDOK and IDCANCEL, so a key that the dialog ignores fails the comparison instead
  // of leaving the modal loop running.
  static constexpr int kKeyIgnored = -7;
  explicit Keyed(UINT key) : key_(key) {}

 protected:
  BOOL PreTranslateMessage(MSG* msg) override {
    // The first paint message shows that the dialog is up and its loop is running; typed_ keeps
    // later paints from typing the key again.
    if (msg->message == WM_PAINT && !typed_) {
      typed_ = true;
      qw::InjectKey(key_, true);
      qw::InjectKey(key_, false);
    }
    // If the loop is still to continue when the key comes up, the key press did not end the
    // dialog.
    if (msg->message == WM_KEYUP && msg->wParam == key_ && this->ContinueModal()) this->EndDialog(kKeyIgnored);
    return Dialog::PreTranslateMessage(msg);
  }

 private:
  UINT key_;
  bool typed_ = false;
};

TEST_F(CellDialogsTest, TheCoverQuestionTakesReturnAsOkAndEscAsCancel) {
  // Return and Esc go through the real input path here, unlike the posted commands of Answered.
  for (const auto& [key, result] : {std::pair<UINT, INT_PTR>{VK_RETURN, IDOK}, {VK_ESCAPE, IDCANCEL}}) {
    Keyed<CDlgVideoCoverTip> tip(key);
    EXPECT_EQ(tip.DoModal(), result) << key;
  }
}

TEST_F(CellDialogsTest, TheStreamChoiceReturnsByButtonAndKeepsTheCallersValuesWhenClosed) {
  // Start takes over what the boxes show, so 2 and 5 come back as 0 and 0. The other ways out
  // leave the caller's numbers untouched, even 7 and 9, and closing the window gives kClosed
  // rather than IDCANCEL.
  const struct {
    int dataKind;
    int stream;
    UINT answer;
    INT_PTR result;
    int keptKind;
    int keptStream;
  } cases[] = {
      {1, 1, CDlgAvProperty::IDC_START, IDOK, 1, 1},
      {2, 5, CDlgAvProperty::IDC_START, IDOK, 0, 0},  // out of range: index 0 shown and taken
      {1, 0, CDlgAvProperty::IDC_STOP, IDCANCEL, 1, 0},
      {7, 9, WM_CLOSE, CDlgAvProperty::kClosed, 7, 9},
      {7, 9, IDCANCEL, IDCANCEL, 7, 9},
  };
  for (const auto& c : cases) {
    Answered<CDlgAvProperty> choice(0, c.answer);
    choice.m_nDataKind = c.dataKind;
    choice.m_nStream = c.stream;
    EXPECT_EQ(choice.DoModal(), c.result) << c.answer;
    EXPECT_EQ(choice.m_nDataKind, c.keptKind) << c.answer;
    EXPECT_EQ(choice.m_nStream, c.keptStream) << c.answer;
  }
}

// ---- View manager ---------------------------------------------------------------------------------

TEST_F(CellDialogsTest, TheViewManagerListsEveryWindowOfTheLargestGrid) {
  // The setting is the side length of the grid, so the list holds its square: 4 gives 16 windows.
  const struct {
    int best;
    int windows;
  } cases[] = {{10, 100}, {4, 16}, {6, 36}};
  CConfigSelvoINI* config = CConfigSelvoINI::GetInstance();
  // The value is remembered because the rows below overwrite a shared setting.
  const int saved = config->GetShowBestViewNum();
  for (const auto& c : cases) {
    config->SetShowBestViewNum(c.best);
    CDlgViewMgr manager;
    ASSERT_TRUE(manager.Create(CDlgViewMgr::IDD, nullptr));
    // Sends a message to one control of the dialog; messages without arguments can omit the last
    // two parameters.
    auto ask = [&manager](UINT id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
      return static_cast<int>(manager.SendDlgItemMessage(static_cast<int>(id), message, wParam, lParam));
    };
    EXPECT_EQ(ask(CDlgViewMgr::IDC_WINDOW, CB_GETCOUNT), c.windows) << c.best;
    wchar_t last[32] = {};
    ask(CDlgViewMgr::IDC_WINDOW, CB_GETLBTEXT, c.windows - 1, reinterpret_cast<LPARAM>(last));
    // Entries are numbered from 1 while the list index starts at 0: with 16 windows, index 15
    // carries the number 16.
    EXPECT_EQ(CString(last), LangText(16102) + CString(std::to_wstring(c.windows).c_str()));
    EXPECT_EQ(ask(CDlgViewMgr::IDC_WINDOW, CB_GETCURSEL), 0);
    EXPECT_EQ(ask(CDlgViewMgr::IDC_PREVIEW_TYPE, CB_GETCURSEL), 1) << "the sub stream is chosen";
    EXPECT_EQ(manager.GetDlgItemInt(CDlgViewMgr::IDC_INTERVAL), 60u);
    EXPECT_EQ(manager.GetDlgItem(CDlgViewMgr::IDC_LIST)->SendMessage(LVM_GETITEMCOUNT), 0);
    // The remainder keeps the index inside the list for any grid size; for the sizes here it is 5.
    // CB_SETCURSEL sends no notification, so the selection change follows by hand.
    ask(CDlgViewMgr::IDC_WINDOW, CB_SETCURSEL, 5 % c.windows);
    manager.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgViewMgr::IDC_WINDOW, CBN_SELCHANGE),
                        reinterpret_cast<LPARAM>(manager.GetDlgItem(CDlgViewMgr::IDC_WINDOW)->GetSafeHwnd()));
    EXPECT_EQ(manager.GetWindowIndex(), 5 % c.windows);
    manager.DestroyWindow();
  }
  config->SetShowBestViewNum(saved);
}

}  // namespace
