// The motion-detection window: the dragged block as area words, and read,
// save, stop and snapshot failure against the sim.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "DevBase.h"
#include "DevUserAnswer.h"
#include "DlgDevChnMotionDetectConfig.h"
#include "DownObject.h"
#include "Language.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"
#include "qt/FleetFixture.h"
#include "qt/Pump.h"
#include "qt/SimLogin.h"

namespace {

// Answers with the outcome it is given (3 the picture is there, 1 failed):
// at once, or when the test calls Answer.
class AnsweringSnapshot : public CDownObject {
 public:
  AnsweringSnapshot(WPARAM outcome, LPARAM code, bool atStart = true)
      : outcome_(outcome), code_(code), atStart_(atStart) {}
  // TRUE even when the outcome is a failure: that is told through Notify, not by refusing to
  // start.
  BOOL Start() override {
    if (atStart_) Answer();
    return TRUE;
  }
  void Answer() { Notify(outcome_, code_); }

 private:
  WPARAM outcome_;
  LPARAM code_;
  bool atStart_;
};

// Gives each word its index plus 100, so word 8 is 108. A word that was left alone can then be
// told from one that was set, even from one set to 0.
MotionParam Numbered() {
  MotionParam param{};
  for (uint32_t word = 0; word < MotionParam::kWords; ++word) param.words[word] = word + 100;
  return param;
}

// Rows and columns count from 1, both ends included, and column c is bit 10 - c, so the leftmost
// column is the highest bit. Columns 3 to 5 are bits 7, 6 and 5: 128 + 64 + 32 = 224. Columns 1 to
// 9 give 0x3FE, and column 9 alone gives 2. Rows 1 to 7 outside the block become 0, while a block
// of all zeros changes nothing.
TEST(MotionArea, TheDraggedBlockBecomesTheRowsMasks) {
  const struct {
    int top, left, bottom, right;
    // The expected words 0 to 8. Only 1 to 7 are rows of the area, so 100 and 108 stay at the ends
    // in each case.
    uint32_t rows[9];
  } cases[] = {
      {2, 3, 4, 5, {100, 0, 224, 224, 224, 0, 0, 0, 108}},
      {0, 0, 0, 0, {100, 101, 102, 103, 104, 105, 106, 107, 108}},  // nothing dragged
      {1, 1, 7, 9, {100, 0x3FE, 0x3FE, 0x3FE, 0x3FE, 0x3FE, 0x3FE, 0x3FE, 108}},
      {7, 9, 7, 9, {100, 0, 0, 0, 0, 0, 0, 2, 108}},
  };
  for (const auto& c : cases) {
    MotionParam param = Numbered();
    CDlgDevChnMotionDetectConfig::ApplyDraggedArea(param, c.top, c.left, c.bottom, c.right);
    for (int row = 0; row < 9; ++row) EXPECT_EQ(param.words[row], c.rows[row]) << c.top << "," << c.left << " row " << row;
    // The words behind the rows carry other settings, and a drag must not touch them.
    EXPECT_EQ(param.words[9], 109u);
    EXPECT_EQ(param.words[10], 110u);
  }
}

class MotionDetectTest : public qt::MainWindowFixture {
 protected:
  MotionDetectTest() : qt::MainWindowFixture(REAL_CLOCK) {}
  void SetUp() override {
    qt::MainWindowFixture::SetUp();
    const char* programDir = std::getenv("QORVI_PROGRAM_DIR");
    ASSERT_NE(programDir, nullptr);
    CLanguage::GetInstance()->SetLangFile(CString(programDir) + L"/Language/english");
  }
  // Puts the login's first device online and returns the client's vehicle for it, adding one if
  // the client has none. The login must have been started before.
  CVehicleBase* Vehicle(qt::SimLogin& login) {
    const std::string idno = login.GetFleet().vehicles[0].devices[0].idno;
    login.Sim().SetOnline(idno, true);
    CVehicleBase* known = CVMgrVehicle::GetInstance()->FindByDevIdno(idno.c_str());
    return known != nullptr ? known : qt::AddFleetVehicle("Motion", {.online = 1, .idno = idno.c_str()});
  }
  static CString Status(CDlgDevChnMotionDetectConfig& dialog) {
    CString text;
    dialog.GetDlgItemText(CDlgDevChnMotionDetectConfig::IDC_STATUS, text);
    return text;
  }
  // The area counts as usable only when OK and the clear button are both enabled.
  static bool Usable(CDlgDevChnMotionDetectConfig& dialog) {
    return dialog.GetDlgItem(IDOK)->IsWindowEnabled() && dialog.GetDlgItem(IDC_CLEAR_AREA)->IsWindowEnabled();
  }
  static constexpr int IDC_CLEAR_AREA = CDlgDevChnMotionDetectConfig::IDC_CLEAR;
};

TEST_F(MotionDetectTest, ADraggedAreaIsSavedAndReadBack) {
  qt::SimLogin login("motion", 1, 95);
  std::string error;
  ASSERT_TRUE(login.Start(&error)) << error;
  CVehicleBase* vehicle = Vehicle(login);
  const int devId = vehicle->GetMainDevice()->GetDevId();
  {
    // The block around this window ends its life before the second one reads the device, so the
    // values compared at the end cannot come from this object.
    CDlgDevChnMotionDetectConfig dialog(devId, 1, new AnsweringSnapshot(3, 0), &main_);
    ASSERT_TRUE(dialog.Create(CDlgDevChnMotionDetectConfig::IDD, &main_));
    ASSERT_TRUE(qt::PumpUntil([&] { return dialog.IsParamRead() && Usable(dialog); }, 10000));
    // A channel never set reads off, sensitivity 1.
    EXPECT_EQ(dialog.SendDlgItemMessage(CDlgDevChnMotionDetectConfig::IDC_DETECT, CB_GETCURSEL), 0);
    EXPECT_EQ(dialog.SendDlgItemMessage(CDlgDevChnMotionDetectConfig::IDC_SENSITIVITY, CB_GETCURSEL), 1);

    dialog.SendDlgItemMessage(CDlgDevChnMotionDetectConfig::IDC_DETECT, CB_SETCURSEL, 1);
    dialog.SendDlgItemMessage(CDlgDevChnMotionDetectConfig::IDC_SENSITIVITY, CB_SETCURSEL, 2);
    CStPictureEx& picture = dialog.GetPicture();
    // Sets the block directly in place of a mouse drag: rows 2 to 4 and columns 3 to 5, the case
    // worked out in the area test above.
    picture.m_nFirstRow = 2;
    picture.m_nFirstCol = 3;
    picture.m_nLastRow = 4;
    picture.m_nLastCol = 5;
    // Pressed twice: the second press stops the first save.
    dialog.OnOK();
    // No messages are pumped between the presses, so the save cannot have ended by itself; it is
    // the second press that clears IsSaving.
    EXPECT_TRUE(dialog.IsSaving());
    dialog.OnOK();
    EXPECT_FALSE(dialog.IsSaving());
    EXPECT_EQ(Status(dialog), LangText(67011));

    dialog.OnOK();
    // The third press starts a new save after the stop, and this one is left to finish.
    ASSERT_TRUE(qt::PumpUntil([&] { return !dialog.IsSaving(); }, 10000));
    EXPECT_EQ(Status(dialog), LangText(67015));
    EXPECT_TRUE(Usable(dialog));
    dialog.DestroyWindow();
  }
  CDlgDevChnMotionDetectConfig again(devId, 1, new AnsweringSnapshot(3, 0), &main_);
  ASSERT_TRUE(again.Create(CDlgDevChnMotionDetectConfig::IDD, &main_));
  ASSERT_TRUE(qt::PumpUntil([&] { return again.IsParamRead(); }, 10000));
  const MotionParam& read = again.GetParam();
  for (int row : {2, 3, 4}) EXPECT_EQ(read.words[row], 224u) << row;
  // The save writes the other rows as 0, not only the dragged ones.
  for (int row : {1, 5, 6, 7}) EXPECT_EQ(read.words[row], 0u) << row;
  // Both words hold the index chosen in their combo box: 1 for on, 2 for the sensitivity.
  EXPECT_EQ(read.words[MotionParam::kOnWord], 1u);
  EXPECT_EQ(read.words[MotionParam::kSensitivityWord], 2u);
  again.DestroyWindow();
}

// Whichever comes first, picture or parameters, the area is usable once
// both are there.
TEST_F(MotionDetectTest, TheAreaOpensWhenPictureAndParametersAreBothThere) {
  qt::SimLogin login("motion-order", 1, 97);
  std::string error;
  ASSERT_TRUE(login.Start(&error)) << error;
  CVehicleBase* vehicle = Vehicle(login);
  for (bool pictureFirst : {true, false}) {
    SCOPED_TRACE(pictureFirst);
    // Told not to answer at the start, so that the test alone decides when the picture comes.
    auto* snapshot = new AnsweringSnapshot(3, 0, false);
    CDlgDevChnMotionDetectConfig dialog(vehicle->GetMainDevice()->GetDevId(), 0, snapshot, &main_);
    ASSERT_TRUE(dialog.Create(CDlgDevChnMotionDetectConfig::IDD, &main_));
    if (pictureFirst) snapshot->Answer();
    ASSERT_TRUE(qt::PumpUntil([&] { return dialog.IsParamRead(); }, 10000));
    if (!pictureFirst) {
      // The parameters alone must not open the area; the picture is still owed here.
      EXPECT_FALSE(Usable(dialog));
      snapshot->Answer();
    }
    EXPECT_TRUE(qt::PumpUntil([&] { return Usable(dialog); }, 10000));
    dialog.DestroyWindow();
  }
}

TEST_F(MotionDetectTest, ASnapshotFailureIsToldAndLeavesTheAreaLocked) {
  qt::SimLogin login("motion-fail", 1, 96);
  std::string error;
  ASSERT_TRUE(login.Start(&error)) << error;
  CVehicleBase* vehicle = Vehicle(login);
  DevUserAnswer tips;
  CDlgDevChnMotionDetectConfig dialog(vehicle->GetMainDevice()->GetDevId(), 0, new AnsweringSnapshot(1, 36), &main_);
  ASSERT_TRUE(dialog.Create(CDlgDevChnMotionDetectConfig::IDD, &main_));
  // Waits for the parameters too, so that missing parameters cannot be what keeps the area locked.
  ASSERT_TRUE(qt::PumpUntil([&] { return dialog.IsParamRead() && tips.Tips() == 1; }, 10000));
  // Lets whatever is still queued run, so that a late message that enabled the buttons would be
  // noticed.
  qt::PumpUntilIdle();
  EXPECT_FALSE(Usable(dialog));
  dialog.DestroyWindow();
}

}  // namespace
