#include <gtest/gtest.h>

#include "TransparentStatic.h"
#include "TreeFixture.h"

namespace {

class TransparentStaticTest : public TreeFixture {};

// The parent's colour query reaches the label, which asks for no background
// and its own text colour; a colour changed later is used from then on.
TEST_F(TransparentStaticTest, TheLabelDrawsItsColourOnNoBackground) {
  CTransparentStatic label;
  const HWND control = ::CreateWindowExW(0, L"Static", L"Total", WS_CHILD | WS_VISIBLE, 10, 10, 80, 16, parent_.m_hWnd,
                                         reinterpret_cast<HMENU>(1350), nullptr, nullptr);
  ASSERT_TRUE(label.SubclassWindow(control));
  for (COLORREF colour : {RGB(0, 0, 0), RGB(0xED, 0x23, 0xEB)}) {
    label.SetTextColor(colour);
    CClientDC dc(&label);
    dc.SetBkMode(OPAQUE);
    const auto brush = reinterpret_cast<HBRUSH>(
        parent_.SendMessage(WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), reinterpret_cast<LPARAM>(control)));
    EXPECT_EQ(::GetStockObject(NULL_BRUSH), brush);
    EXPECT_EQ(colour, dc.GetTextColor());
    EXPECT_EQ(TRANSPARENT, dc.GetBkMode());
  }
  label.DestroyWindow();
}

}  // namespace
