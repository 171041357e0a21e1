#include <afxwin.h>
#include <gtest/gtest.h>

#include "XTPPopupControl.h"
#include "qt/InputDriver.h"
#include "qt/Pump.h"
#include "qt/TestClock.h"
#include "qw/Desktop.h"

namespace {

// Tells the test when the notice deleted itself.
class CTrackedPopup : public CXTPPopupControl {
 public:
  explicit CTrackedPopup(bool* deleted) : m_pDeleted(deleted) {}
  ~CTrackedPopup() override { *m_pDeleted = true; }

 private:
  bool* m_pDeleted;
};

class XTPPopupControlTest : public ::testing::Test {
 protected:
  void SetUp() override { qw::SetMonitors({{{0, 0, 1024, 768}}}); }
  void TearDown() override {
    qw::SetMonitors({});
    qt::PumpUntilIdle();
  }
  // A notice laid out as the client shows one: fitted text, close button, title.
  static CXTPPopupControl* Fill(CXTPPopupControl* popup, const wchar_t* text) {
    CRect textRect(8, 20, 500, 130);
    CXTPPopupItem* item = popup->AddItem(new CXTPPopupItem(&textRect, text));
    item->CalculateHeight();
    item->CalculateWidth();
    const CRect fitted = item->GetRect();
    CRect closeRect(fitted.Width() + 2, 6, fitted.Width() + 18, 22);
    CXTPPopupItem* close = popup->AddItem(new CXTPPopupItem(&closeRect));
    close->SetButton(TRUE);
    close->SetID(XTP_ID_POPUP_CLOSE);
    CRect titleRect(0, 2, fitted.Width(), 16);
    popup->AddItem(new CXTPPopupItem(&titleRect, L"Title"))->SetBold(TRUE);
    popup->SetPopupSize(CSize(fitted.Width() + 20, fitted.Height() + 30));
    popup->SetAutoDelete(TRUE);
    return popup;
  }
  qt::ManualClock clock_;
};

TEST_F(XTPPopupControlTest, FittedTextIsNarrowerForShortTextAndWrapsLongText) {
  CXTPPopupControl popup;
  CRect area(8, 20, 500, 130);
  CXTPPopupItem* shortText = popup.AddItem(new CXTPPopupItem(&area, L"Recording started"));
  shortText->CalculateHeight();
  shortText->CalculateWidth();
  CString words;
  for (int i = 0; i < 60; ++i) words += L"word ";
  CXTPPopupItem* longText = popup.AddItem(new CXTPPopupItem(&area, words));
  longText->CalculateHeight();
  longText->CalculateWidth();
  EXPECT_GT(shortText->GetRect().Width(), 0);
  EXPECT_LT(shortText->GetRect().Width(), 492);
  EXPECT_EQ(shortText->GetRect().TopLeft(), CPoint(8, 20)) << "fitting keeps the corner";
  EXPECT_LE(longText->GetRect().Width(), 492);
  EXPECT_GT(longText->GetRect().Height(), 2 * shortText->GetRect().Height()) << "wrapped onto several lines";
}

TEST_F(XTPPopupControlTest, ShowsAtTheWorkAreaCornerWithoutTheKeyboardAndGoesAfterItsDelay) {
  bool deleted = false;
  CXTPPopupControl* popup = Fill(new CTrackedPopup(&deleted), L"Device 12 answered");
  popup->SetShowDelay(5000);
  const HWND focus = GetFocus();
  ASSERT_TRUE(popup->Show(nullptr));
  const HWND hwnd = popup->GetSafeHwnd();
  EXPECT_TRUE(IsWindowVisible(hwnd));
  EXPECT_EQ(GetFocus(), focus);
  CRect rect;
  GetWindowRect(hwnd, &rect);
  EXPECT_EQ(rect.Size(), popup->GetPopupSize());
  EXPECT_LE(rect.right, 1024);
  EXPECT_LE(rect.bottom, 768 - qw::kTaskBarHeight);
  EXPECT_GT(rect.bottom, 768 - qw::kTaskBarHeight - 10);

  qt::PumpFor(4900);
  EXPECT_TRUE(IsWindow(hwnd));
  EXPECT_FALSE(deleted);
  qt::PumpFor(200);
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_TRUE(deleted);
}

TEST_F(XTPPopupControlTest, TheCloseButtonClosesItAtOnceAndATextClickDoesNot) {
  bool deleted = false;
  CXTPPopupControl* popup = Fill(new CTrackedPopup(&deleted), L"Device 12 answered");
  ASSERT_TRUE(popup->Show(nullptr));
  const HWND hwnd = popup->GetSafeHwnd();
  const CRect text = popup->GetItem(0)->GetRect();
  const CRect close = popup->GetItem(1)->GetRect();
  qt::Click(hwnd, text.left + 2, text.CenterPoint().y);
  EXPECT_TRUE(IsWindow(hwnd));
  qt::Click(hwnd, close.CenterPoint().x, close.CenterPoint().y);
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_TRUE(deleted);
}

}  // namespace
