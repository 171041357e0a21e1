#include <gtest/gtest.h>

#include "DragListCtrl.h"
#include "EditItem.h"
#include "EditList.h"
#include "TreeFixture.h"

namespace {

constexpr UINT kBeginEdit = 4097;
constexpr UINT kEndEdit = 4098;
constexpr UINT kHold = 5125;

// Answers the edit list's queries: editing allowed or not; typed texts kept trimmed.
class EditParent : public NotifyParent {
 public:
  LRESULT allowEdit = 1;
  LRESULT keepText = 1;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == kBeginEdit) return allowEdit;
    if (message == kEndEdit) {
      reinterpret_cast<CString*>(lParam)->Trim();
      return keepText;
    }
    return NotifyParent::WindowProc(message, wParam, lParam);
  }
};

class EditListTest : public UiKitFixture {
 protected:
  void SetUp() override {
    UiKitFixture::SetUp();
    ASSERT_TRUE(parent_.CreateEx(0, AfxRegisterWndClass(0), L"parent", WS_POPUP | WS_VISIBLE, 10, 10, 400, 300,
                                 nullptr, nullptr));
    ASSERT_TRUE(list_.Create(WS_VISIBLE, CRect(0, 0, 360, 200), &parent_, 1300));
    list_.InsertColumn(0, L"View", LVCFMT_LEFT, 150);
    list_.InsertColumn(1, L"Layout", LVCFMT_LEFT, 150);
    list_.InsertItem(0, L"Depot");
    list_.SetItemText(0, 1, L"2x2");
    list_.SetBeginEditMessage(kBeginEdit);
    list_.SetEndEditMessage(kEndEdit);
  }
  void TearDown() override {
    list_.DestroyWindow();
    parent_.DestroyWindow();
    UiKitFixture::TearDown();
  }
  void ClickCell(int row, int column) {
    CRect cell;
    list_.GetSubItemRect(row, column, LVIR_BOUNDS, cell);
    NMITEMACTIVATE click{};
    click.hdr = {list_.m_hWnd, 1300, static_cast<UINT>(NM_CLICK)};
    click.iItem = row;
    click.iSubItem = column;
    click.ptAction = cell.CenterPoint();
    parent_.SendMessage(WM_NOTIFY, 1300, reinterpret_cast<LPARAM>(&click));
  }
  CEditItem* OpenEditor() { return dynamic_cast<CEditItem*>(CWnd::FromHandlePermanent(::GetFocus())); }
  void Type(CEditItem* edit, const wchar_t* text, UINT endKey) {
    edit->SetWindowText(text);
    edit->SendMessage(WM_CHAR, endKey);
    qt::PumpUntilIdle();
  }

  EditParent parent_;
  CEditList list_;
};

TEST_F(EditListTest, TheParentDecidesWhatIsEditedAndWhatIsKept) {
  EXPECT_TRUE(list_.GetExtendedStyle() & LVS_EX_CHECKBOXES);
  const struct {
    LRESULT allowEdit, keepText;
    const wchar_t* typed;
    UINT endKey;
    const wchar_t* result;
  } cases[] = {
      {0, 1, L"", 0, L"2x2"},                  // no editor opens
      {1, 1, L"  3x3 ", VK_RETURN, L"3x3"},    // the parent's trimmed text is stored
      {1, 0, L"4x4", VK_RETURN, L"3x3"},       // refused
      {1, 1, L"5x5", VK_ESCAPE, L"3x3"},       // cancelled: nothing is written
  };
  for (const auto& c : cases) {
    parent_.allowEdit = c.allowEdit;
    parent_.keepText = c.keepText;
    list_.SetFocus();
    ClickCell(0, 1);
    CEditItem* edit = OpenEditor();
    ASSERT_EQ(edit != nullptr, c.allowEdit != 0) << c.typed;
    if (edit) {
      EXPECT_EQ(edit->GetColumn(), 1);
      Type(edit, c.typed, c.endKey);
      EXPECT_EQ(OpenEditor(), nullptr) << "the editor went with the focus";
    }
    EXPECT_EQ(list_.GetItemText(0, 1), c.result) << c.typed;
  }
}

TEST_F(EditListTest, DeleteRemovesTheRowAtTheSelectionMarkOnly) {
  NMLVKEYDOWN key{};
  key.hdr = {list_.m_hWnd, 1300, static_cast<UINT>(LVN_KEYDOWN)};
  key.wVKey = VK_DELETE;
  list_.SetSelectionMark(-1);
  parent_.SendMessage(WM_NOTIFY, 1300, reinterpret_cast<LPARAM>(&key));
  EXPECT_EQ(list_.GetItemCount(), 1);
  list_.SetSelectionMark(0);
  parent_.SendMessage(WM_NOTIFY, 1300, reinterpret_cast<LPARAM>(&key));
  EXPECT_EQ(list_.GetItemCount(), 0);
}

class DragListTest : public TreeFixture {};

TEST_F(DragListTest, HoldingTheButtonSendsTheHoldMessageOnce) {
  CDragListCtrl list;
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 300, 200), &parent_, 1400));
  list.InsertColumn(0, L"File", LVCFMT_LEFT, 200);
  list.InsertItem(0, L"ch1.mp4");
  const struct {
    UINT message;
    int heldMs;
    int sent;
  } cases[] = {{kHold, 299, 0}, {kHold, 300, 1}, {kHold, 2000, 1}, {0, 2000, 0}};
  for (const auto& c : cases) {
    list.SetHoldMessage(c.message);
    parent_.messages.clear();
    list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 30));
    clock_.Advance(c.heldMs);
    qt::PumpUntilIdle();
    list.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(20, 30));
    clock_.Advance(1000);
    qt::PumpUntilIdle();
    int sent = 0;
    for (const auto& [message, wParam] : parent_.messages) sent += message == kHold;
    EXPECT_EQ(sent, c.sent) << c.heldMs;
  }
  list.DestroyWindow();
}

}  // namespace
