#include <afxcmn.h>
#include <gtest/gtest.h>

#include <string>

#include "ColouredParent.h"
#include "DlgPopupContain.h"
#include "MsgTip.h"
#include "MyEditBrowseCtrl.h"
#include "OleDropInfo.h"
#include "OleDropTargetEx.h"
#include "SplitBar.h"
#include "UiKitFixture.h"
#include "UserPrivilegeManger.h"
#include "qt/ModalScript.h"

namespace {

CSize contentSizePlus(const CRect& content) { return CSize(content.Width() + 10, content.Height() + 40); }

class PaneToolsTest : public UiKitFixture {
 protected:
  void SetUp() override {
    UiKitFixture::SetUp();
    ASSERT_TRUE(owner_.CreateAt(CRect(0, 0, 600, 400), &main_));
  }
  void TearDown() override {
    owner_.DestroyWindow();
    UiKitFixture::TearDown();
  }
  MSG Mouse(UINT message, int x, int y) const {
    MSG msg{};
    msg.hwnd = owner_.m_hWnd;
    msg.message = message;
    msg.lParam = MAKELPARAM(x, y);
    return msg;
  }

  ColouredParent owner_{RGB(255, 255, 255)};
};

TEST_F(PaneToolsTest, SplitBarStartsNearItsLineAndStopsAtItsBounds) {
  CSplitBar bar;
  EXPECT_FALSE(bar.Init(TRUE, nullptr, 300, 200, 500));
  ASSERT_TRUE(bar.Init(TRUE, &owner_, 300, 200, 500));
  CWnd child;
  ASSERT_TRUE(child.Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 50), &owner_, 9));

  MSG far = Mouse(WM_LBUTTONDOWN, 304, 10);
  EXPECT_EQ(bar.RelayMessage(&far), CSplitBar::RELAY_NONE);
  MSG near = Mouse(WM_LBUTTONDOWN, 303, 10);
  EXPECT_EQ(bar.RelayMessage(&near), CSplitBar::RELAY_STARTED);
  EXPECT_EQ(bar.GetPos(), 303);
  EXPECT_EQ(::GetCapture(), owner_.m_hWnd);
  EXPECT_EQ(reinterpret_cast<INT_PTR>(::GetPropW(child.m_hWnd, L"SetChildWndRedraw")), 1) << "painting frozen";

  MSG move = Mouse(WM_MOUSEMOVE, 580, 10);
  EXPECT_EQ(bar.RelayMessage(&move), CSplitBar::RELAY_MOVED);
  EXPECT_EQ(bar.GetPos(), 500);
  MSG other = move;
  other.hwnd = child.m_hWnd;
  EXPECT_EQ(bar.RelayMessage(&other), CSplitBar::RELAY_NONE) << "not the owner's";
  MSG up = Mouse(WM_LBUTTONUP, 580, 10);
  EXPECT_EQ(bar.RelayMessage(&up), CSplitBar::RELAY_ENDED);
  EXPECT_EQ(bar.GetPos(), 500);
  EXPECT_EQ(::GetCapture(), nullptr);
  EXPECT_EQ(reinterpret_cast<INT_PTR>(::GetPropW(child.m_hWnd, L"SetChildWndRedraw")), 0);
  child.DestroyWindow();
}

TEST_F(PaneToolsTest, DropCallbacksBecomeMessagesAndAnUnhandledDropIsRefused) {
  COleDropTargetEx target;
  ASSERT_TRUE(target.Register(&owner_));
  COleDataObject data;
  EXPECT_EQ(target.OnDragOver(&owner_, &data, MK_LBUTTON, CPoint(5, 6)), DROPEFFECT_NONE);
  EXPECT_FALSE(target.OnDrop(&owner_, &data, DROPEFFECT_COPY, CPoint(5, 6)));
  EXPECT_EQ(target.OnDropEx(&owner_, &data, DROPEFFECT_COPY, DROPEFFECT_COPY, CPoint(5, 6)), DROPEFFECT_NONE);
  target.OnDragLeave(&owner_);
  ASSERT_EQ(owner_.received.size(), 4u);
  EXPECT_EQ(owner_.received[0].message, static_cast<UINT>(WM_OLE_DRAG_OVER));
  EXPECT_EQ(owner_.received[1].message, static_cast<UINT>(WM_OLE_DROP));
  EXPECT_EQ(owner_.received[2].message, static_cast<UINT>(WM_OLE_DROP_EX));
  EXPECT_EQ(owner_.received[3].message, static_cast<UINT>(WM_OLE_DRAG_LEAVE));
  EXPECT_EQ(owner_.received[3].wParam, 0u);
  target.Revoke();
}

TEST_F(PaneToolsTest, DropMessagesCarryTheirParameters) {
  class Handler : public CWnd {
   public:
    COleDropInfo seen;
   protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
      if (message == WM_OLE_DRAG_ENTER || message == WM_OLE_DROP_EX) {
        const auto* info = reinterpret_cast<COleDropInfo*>(wParam);
        EXPECT_TRUE(info->IsKindOf(RUNTIME_CLASS(COleDropInfo)));
        seen = COleDropInfo(info->m_pDataObject, info->m_dwKeyState, info->m_dropEffect, info->m_dropEffectList,
                            info->m_point);
        return DROPEFFECT_MOVE;
      }
      return CWnd::WindowProc(message, wParam, lParam);
    }
  } window;
  ASSERT_TRUE(window.CreateEx(0, AfxRegisterWndClass(0), L"", WS_POPUP, CRect(0, 0, 10, 10), &main_, 0));
  COleDropTargetEx target;
  COleDataObject data;
  EXPECT_EQ(target.OnDragEnter(&window, &data, MK_CONTROL, CPoint(3, 4)), DROPEFFECT_MOVE);
  EXPECT_EQ(window.seen.m_pDataObject, &data);
  EXPECT_EQ(window.seen.m_dwKeyState, static_cast<DWORD>(MK_CONTROL));
  EXPECT_EQ(window.seen.m_dropEffect, 0u);
  EXPECT_EQ(window.seen.m_point, CPoint(3, 4));
  EXPECT_EQ(target.OnDropEx(&window, &data, DROPEFFECT_COPY, DROPEFFECT_COPY | DROPEFFECT_MOVE, CPoint(7, 8)),
            DROPEFFECT_MOVE);
  EXPECT_EQ(window.seen.m_dwKeyState, 0u);
  EXPECT_EQ(window.seen.m_dropEffect, static_cast<DROPEFFECT>(DROPEFFECT_COPY));
  EXPECT_EQ(window.seen.m_dropEffectList, static_cast<DROPEFFECT>(DROPEFFECT_COPY | DROPEFFECT_MOVE));
  EXPECT_EQ(COleDropInfo().m_dropEffect, static_cast<DROPEFFECT>(-1));
  window.DestroyWindow();
}

TEST_F(PaneToolsTest, BrowseEditTakesTheChosenFileAndTellsItsParentAndACancelChangesNothing) {
  CMyEditBrowseCtrl edit;
  ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 300, 34), &owner_, 4));
  qt::ModalScript script;
  script.CancelNext();
  edit.OnBrowse();
  qt::PumpUntilIdle();
  EXPECT_EQ(owner_.Count(WM_BROWSE_DONE, 0), 0u);
  CString text;
  edit.GetWindowText(text);
  EXPECT_TRUE(text.IsEmpty());

  script.AnswerFileDialog(L"/tmp/chosen.bin");
  edit.OnBrowse();
  qt::PumpUntilIdle();
  edit.GetWindowText(text);
  EXPECT_EQ(text, L"/tmp/chosen.bin");
  EXPECT_EQ(owner_.Count(WM_BROWSE_DONE, 0), 1u);
  CString name = L"a|b";
  EXPECT_FALSE(edit.OnIllegalFileName(name));
  EXPECT_EQ(script.Shown().size(), 2u) << "no message about the name";
  edit.DestroyWindow();
}

TEST_F(PaneToolsTest, LastColumnFillsWhatTheOthersLeave) {
  CListCtrl list;
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 300, 200), &owner_, 5));
  list.InsertColumn(0, L"a", LVCFMT_LEFT, 100);
  list.InsertColumn(1, L"b", LVCFMT_LEFT, 50);
  CRect client;
  list.GetClientRect(&client);
  EXPECT_NE(FitListLastColumn(&list, 1), 0);
  EXPECT_EQ(list.GetColumnWidth(1), client.Width() - 100);
  list.SetColumnWidth(0, 400);
  EXPECT_EQ(FitListLastColumn(&list, 1), client.Width() - 100) << "already wider: unchanged";
  EXPECT_EQ(list.GetColumnWidth(1), client.Width() - 100);
  list.DestroyWindow();
}

TEST_F(PaneToolsTest, LiveVideoRightIsAnsweredOrTheUserIsTold) {
  CUserPrivilegeManger::GetInstance()->SetPrivilege(0, "");
  EXPECT_NE(CheckVideoPreviewRight(), 0);
  CUserPrivilegeManger::GetInstance()->SetPrivilege(1, "622,631");
  // The tip runs modally: a creation hook presses Escape in it and counts it.
  static int tips = 0;
  HHOOK hook = SetWindowsHookExW(
      WH_CBT,
      [](int code, WPARAM wParam, LPARAM lParam) -> LRESULT {
        wchar_t name[16] = {};
        if (code == HCBT_CREATEWND) GetClassNameW(reinterpret_cast<HWND>(wParam), name, 16);
        if (std::wstring(name) == L"#32770") {
          ++tips;
          PostMessageW(reinterpret_cast<HWND>(wParam), WM_KEYDOWN, VK_ESCAPE, 0);
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
      },
      nullptr, GetCurrentThreadId());
  EXPECT_EQ(CheckVideoPreviewRight(), 0);
  EXPECT_EQ(tips, 1);
  UnhookWindowsHookEx(hook);
  CUserPrivilegeManger::GetInstance()->SetPrivilege(0, "");
}

TEST_F(PaneToolsTest, ContainerFitsItsHostedDialogBelowTheTitleBarAndItsCancelEndsIt) {
  CDlgPopupContain::RegisterContent(CDlgPopupContain::CONTENT_ALARM_SHIELD, [](CWnd* container) -> CDialog* {
    auto* content = new CDialog;
    if (!content->Create(342, container)) {
      delete content;
      return nullptr;
    }
    return content;
  });
  class Container : public CDlgPopupContain {
   public:
    CRect window, content, contentClient;
   protected:
    BOOL OnInitDialog() override {
      CDlgPopupContain::OnInitDialog();
      GetWindowRect(&window);
      GetContent()->GetWindowRect(&content);
      ScreenToClient(&content);
      GetContent()->GetClientRect(&contentClient);
      PostMessage(WM_CONTAIN_CANCEL);
      return TRUE;
    }
  } container;
  container.SetContentKind(CDlgPopupContain::CONTENT_ALARM_SHIELD);
  EXPECT_EQ(container.DoModal(), IDCANCEL);
  EXPECT_EQ(container.window.Size(), contentSizePlus(container.contentClient));
  EXPECT_EQ(container.content.TopLeft(), CPoint(5, 30));
  EXPECT_EQ(container.GetContent(), nullptr) << "the hosted dialog goes with the window";
  CDlgPopupContain::RegisterContent(CDlgPopupContain::CONTENT_ALARM_SHIELD, nullptr);
}

}  // namespace
