#include <gtest/gtest.h>

#include "DlgRecSearchCondition.h"
#include "DlgRecSearchSubDB.h"
#include "FtpTaskRecord1078.h"
#include "RecSearchMsg.h"
#include "qt/MessageRecorder.h"
#include "qt/Pump.h"

namespace {

class DlgRecSearchSubDBTest : public ::testing::Test {
 protected:
  void SetUp() override {
    options_.SetOptions(&search_, &playback_, CWnd::FromHandle(owner_.hwnd()));
    ASSERT_TRUE(options_.Create(CDlgRecSearchSubDB::IDD, nullptr));
    qt::PumpUntilIdle();
  }
  void TearDown() override {
    options_.DestroyWindow();
    qt::PumpUntilIdle();
  }
  void Click(UINT id) { options_.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
  void CheckBit(int bit) {
    CListCtrl& list = options_.GetAlarmList();
    for (int row = 0; row < list.GetItemCount(); ++row) {
      if (static_cast<int>(list.GetItemData(row)) == bit) list.SetCheck(row, TRUE);
    }
  }

  qt::MessageRecorder owner_;
  RecSearchOptions1078 search_{};
  PlaybackOptions1078 playback_{};
  CDlgRecSearchSubDB options_;
};

TEST_F(DlgRecSearchSubDBTest, ListsTheBitsWithAType) {
  CListCtrl& list = options_.GetAlarmList();
  int typed = 0;
  for (const auto& pair : AlarmBitTypes1078) typed += pair[0] >= 0 ? 1 : 0;
  EXPECT_EQ(typed, 35);
  ASSERT_EQ(list.GetItemCount(), typed);
  EXPECT_EQ(list.GetItemText(0, 0), L"0");
  EXPECT_EQ(list.GetItemData(2), 3u) << "bit 2 has no type";
}

TEST_F(DlgRecSearchSubDBTest, ConfirmStoresTheMaskAndTypesAndTellsTheOwner) {
  CheckBit(0);
  CheckBit(37);
  Click(1659);  // audio
  Click(1656);  // sub-stream
  Click(1204);  // disaster-recovery storage
  Click(CDlgRecSearchSubDB::IDC_CONFIRM);
  EXPECT_EQ(search_.uAlarmMaskLow, 1u);
  EXPECT_EQ(search_.uAlarmMaskHigh, 32u);
  EXPECT_EQ(search_.ucResourceType, 1);
  EXPECT_EQ(search_.ucStreamType, 2);
  EXPECT_EQ(search_.ucStorageType, 2);
  EXPECT_EQ(owner_.Count(WM_REC_PLAY_OPTIONS_1078), 1u);
  search_.uAlarmMaskLow = 77;
  Click(CDlgRecSearchSubDB::IDC_CONFIRM);
  EXPECT_EQ(search_.uAlarmMaskLow, 77u) << "nothing changed: nothing stored";
  EXPECT_EQ(owner_.Count(WM_REC_PLAY_OPTIONS_1078), 1u);
}

TEST_F(DlgRecSearchSubDBTest, SelectAllChecksEveryRow) {
  options_.CheckDlgButton(CDlgRecSearchSubDB::IDC_SELECT_ALL, BST_CHECKED);
  Click(CDlgRecSearchSubDB::IDC_SELECT_ALL);
  CString caption;
  options_.GetDlgItemText(CDlgRecSearchSubDB::IDC_SELECT_ALL, caption);
  EXPECT_EQ(caption, L"反选");
  Click(CDlgRecSearchSubDB::IDC_CONFIRM);
  EXPECT_EQ(search_.uAlarmMaskLow, 0xFFFC7FFBu) << "every typed bit of the low word";
  EXPECT_EQ(search_.uAlarmMaskHigh, 0x7Fu);
}

}  // namespace
