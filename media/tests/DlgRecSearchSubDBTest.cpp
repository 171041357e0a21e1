/*
 * Checks the dialog that collects 1078 search options, and the handover of a search's choices to
 * the FTP task editor. The fixture gives a real dialog its own option structs and a window that
 * records messages, so a test can click controls, confirm, and then read the structs and count
 * what the owner received. Rows are found by their alarm bit, because bits without a type have no
 * row.
 */
#include <gtest/gtest.h>

#include <vector>

#include "DlgFtpTaskAdd.h"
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
    // The dialog gets its structs and owner before its window is created.
    options_.SetOptions(&search_, &playback_, CWnd::FromHandle(owner_.hwnd()));
    ASSERT_TRUE(options_.Create(CDlgRecSearchSubDB::IDD, nullptr));
    qt::PumpUntilIdle();
  }
  void TearDown() override {
    options_.DestroyWindow();
    qt::PumpUntilIdle();
  }
  // Sends just the click notification and does not tick a check box itself, so the select-all test
  // sets the box first.
  void Click(UINT id) { options_.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
  // The item data holds the bit number, which runs ahead of the row number after a skipped bit:
  // row 2 holds bit 3.
  void CheckBit(int bit) {
    CListCtrl& list = options_.GetAlarmList();
    for (int row = 0; row < list.GetItemCount(); ++row) {
      if (static_cast<int>(list.GetItemData(row)) == bit) list.SetCheck(row, TRUE);
    }
  }

  // Declared before the dialog and so destroyed after it, since the dialog is given pointers to
  // these structs.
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
  // Bit 37 belongs to the high word as bit 37 - 32 = 5, hence the 32 expected there; bit 0 gives 1
  // in the low word.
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
  // A marker that the dialog would not produce from these ticks: had the second confirm stored
  // again, it would be back to 1.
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
  // Bits 2, 15, 16 and 17 are clear, which leaves 28 here. With the 7 in the high word that makes
  // the 35 rows of the list test.
  EXPECT_EQ(search_.uAlarmMaskLow, 0xFFFC7FFBu) << "every typed bit of the low word";
  EXPECT_EQ(search_.uAlarmMaskHigh, 0x7Fu);
}

// The search hands its day, times, channel and 1078 choices to the FTP task
// editor; the alarm bits are shown, the mask sent stays the editor's own.
TEST(RecSearchFtpTaskTest, TheEditorTakesTheSearchChoices) {
  qt::MessageRecorder host;
  CDlgRecSearchCondition condition;
  ASSERT_TRUE(condition.Create(CDlgRecSearchCondition::IDD, CWnd::FromHandle(host.hwnd())));
  condition.SetDay(COleDateTime(2026, 4, 2, 0, 0, 0), COleDateTime(2026, 4, 2, 8, 0, 0),
                   COleDateTime(2026, 4, 2, 9, 30, 0));
  // The leading 5 is 101 in binary, the text expected in the editor below, and the last three
  // values reappear as its type, stream and storage.
  condition.GetSearchOptions1078() = {5, 0, 2, 1, 2};
  condition.SendMessage(WM_REC_ADD_FTP_TASK);
  CDlgFtpTaskAdd* editor = condition.GetFtpTaskEditor();
  ASSERT_NE(editor, nullptr);
  EXPECT_TRUE(editor->IsWindowVisible());
  EXPECT_EQ((std::vector<int>{0, 2, 1, 2}),
            (std::vector<int>{editor->m_nChannel, editor->m_nType, editor->m_nStream, editor->m_nStorage}));
  EXPECT_EQ(8, editor->m_BeginTime.GetHour());
  EXPECT_EQ(30, editor->m_EndTime.GetMinute());
  EXPECT_EQ(2, editor->m_EndDate.GetDay());
  EXPECT_EQ(CString(L"101"), editor->m_strAlarmText);
  EXPECT_EQ(0u, editor->m_uAlarmMask);
  condition.SendMessage(WM_REC_ADD_FTP_TASK);
  EXPECT_EQ(editor, condition.GetFtpTaskEditor()) << "made once";
  condition.DestroyWindow();
}

}  // namespace
