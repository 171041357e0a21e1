#include "ControlFixture.h"

namespace {

struct Reported {
  UINT code;
  int link;
  std::wstring id;
  std::wstring url;
};

class SysLinkTest : public ControlFixture {
 protected:
  void SetUp() override {
    ControlFixture::SetUp();
    parent_.SetHandler([this](HWND, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
      if (message != WM_NOTIFY) return std::nullopt;
      auto* link = reinterpret_cast<NMLINK*>(lParam);
      if (link->hdr.code == NM_CLICK || link->hdr.code == NM_RETURN) {
        reported_.push_back({link->hdr.code, link->item.iLink, link->item.szID, link->item.szUrl});
      }
      return std::nullopt;
    });
  }
  void TearDown() override {
    parent_.SetHandler(nullptr);
    ControlFixture::TearDown();
  }

  HWND CreateLink(const wchar_t* markup, int width = 300, int height = 40) {
    return Create(WC_LINK, WS_TABSTOP, 10, 10, width, height, markup);
  }

  static bool GetItem(HWND link, int index, LITEM* item) {
    *item = LITEM{};
    item->mask = LIF_ITEMINDEX | LIF_ITEMID | LIF_URL | LIF_STATE;
    item->iLink = index;
    item->stateMask = LIS_ENABLED | LIS_FOCUSED | LIS_VISITED;
    return SendMessageW(link, LM_GETITEM, 0, reinterpret_cast<LPARAM>(item)) != 0;
  }

  // A client point inside link `index`, found by hit testing along the text rows.
  static std::optional<POINT> PointOfLink(HWND link, int index) {
    RECT client{};
    GetClientRect(link, &client);
    for (int y = 2; y < client.bottom; y += 4) {
      for (int x = 0; x < client.right; x += 2) {
        LHITTESTINFO hit{};
        hit.pt = POINT{x, y};
        if (SendMessageW(link, LM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)) && hit.item.iLink == index) return hit.pt;
      }
    }
    return std::nullopt;
  }

  std::vector<Reported> reported_;
};

TEST_F(SysLinkTest, MarkupIsParsedIntoItems) {
  HWND link = CreateLink(L"Visit <a href=\"https://example.org/a\" id=\"home\">home</a> or <A HREF='ftp://x/y'>files</A>.");
  LITEM item{};
  ASSERT_TRUE(GetItem(link, 0, &item));
  EXPECT_STREQ(item.szID, L"home");
  EXPECT_STREQ(item.szUrl, L"https://example.org/a");
  EXPECT_EQ(item.state, static_cast<UINT>(LIS_ENABLED));
  ASSERT_TRUE(GetItem(link, 1, &item));
  EXPECT_STREQ(item.szID, L"");
  EXPECT_STREQ(item.szUrl, L"ftp://x/y");
  EXPECT_FALSE(GetItem(link, 2, &item));
  EXPECT_EQ(TextOf(link), L"Visit <a href=\"https://example.org/a\" id=\"home\">home</a> or <A HREF='ftp://x/y'>files</A>.");
}

TEST_F(SysLinkTest, MalformedMarkupStaysText) {
  struct Case {
    const wchar_t* markup;
    int links;
  };
  const Case cases[] = {
      {L"no links at all", 0}, {L"<a href=\"x\">never closed", 0}, {L"a < b and <b>bold</b>", 0},
      {L"<a>bare</a>", 1},     {L"<a href=x>one</a><a href=y>two</a>", 2}, {L"", 0},
  };
  for (const Case& c : cases) {
    HWND link = CreateLink(c.markup);
    LITEM item{};
    int count = 0;
    while (GetItem(link, count, &item)) ++count;
    EXPECT_EQ(count, c.links) << std::wstring(c.markup).size();
    DestroyWindow(link);
  }
}

TEST_F(SysLinkTest, AClickOnALinkReportsItsUrl) {
  HWND link = CreateLink(L"Go to <a href=\"https://example.org/\" id=\"site\">the site</a> now");
  const auto point = PointOfLink(link, 0);
  ASSERT_TRUE(point.has_value());
  Click(link, point->x, point->y);
  ASSERT_EQ(reported_.size(), 1u);
  EXPECT_EQ(reported_[0].code, static_cast<UINT>(NM_CLICK));
  EXPECT_EQ(reported_[0].link, 0);
  EXPECT_EQ(reported_[0].id, L"site");
  EXPECT_EQ(reported_[0].url, L"https://example.org/");

  reported_.clear();
  Click(link, 1, 5);
  EXPECT_TRUE(reported_.empty());
}

TEST_F(SysLinkTest, ADisabledItemIsNotReported) {
  HWND link = CreateLink(L"<a href=\"u\">off</a>");
  LITEM item{};
  item.mask = LIF_ITEMINDEX | LIF_STATE;
  item.stateMask = LIS_ENABLED;
  item.state = 0;
  ASSERT_TRUE(SendMessageW(link, LM_SETITEM, 0, reinterpret_cast<LPARAM>(&item)));
  const auto point = PointOfLink(link, 0);
  ASSERT_TRUE(point.has_value());
  Click(link, point->x, point->y);
  EXPECT_TRUE(reported_.empty());
}

TEST_F(SysLinkTest, SetItemChangesUrlAndState) {
  HWND link = CreateLink(L"<a href=\"old\" id=\"x\">x</a>");
  LITEM item{};
  item.mask = LIF_ITEMID | LIF_URL | LIF_STATE;
  std::wcscpy(item.szID, L"x");
  std::wcscpy(item.szUrl, L"new");
  item.stateMask = LIS_VISITED;
  item.state = LIS_VISITED;
  ASSERT_TRUE(SendMessageW(link, LM_SETITEM, 0, reinterpret_cast<LPARAM>(&item)));
  ASSERT_TRUE(GetItem(link, 0, &item));
  EXPECT_STREQ(item.szUrl, L"new");
  EXPECT_EQ(item.state, static_cast<UINT>(LIS_ENABLED | LIS_VISITED));
  item.mask = LIF_ITEMID;
  std::wcscpy(item.szID, L"missing");
  EXPECT_FALSE(SendMessageW(link, LM_SETITEM, 0, reinterpret_cast<LPARAM>(&item)));
}

TEST_F(SysLinkTest, IdealHeightGrowsAsTheWidthShrinks) {
  HWND link = CreateLink(L"A long sentence with a <a href=\"u\">link in the middle</a> that wraps over several lines");
  const auto wide = SendMessageW(link, LM_GETIDEALHEIGHT, 1000, 0);
  const auto narrow = SendMessageW(link, LM_GETIDEALHEIGHT, 80, 0);
  EXPECT_GT(wide, 0);
  EXPECT_GT(narrow, wide);
  EXPECT_EQ(narrow % wide, 0);
}

TEST_F(SysLinkTest, TabMovesBetweenLinksAndEnterReportsTheFocusedOne) {
  HWND link = CreateLink(L"<a href=\"one\">1</a> and <a href=\"two\">2</a>");
  SetFocus(link);
  qt::PumpUntilIdle();
  LITEM item{};
  ASSERT_TRUE(GetItem(link, 0, &item));
  EXPECT_TRUE(item.state & LIS_FOCUSED);
  MSG tab{link, WM_KEYDOWN, VK_TAB, 0, 0, {}};
  EXPECT_EQ(SendMessageW(link, WM_GETDLGCODE, VK_TAB, reinterpret_cast<LPARAM>(&tab)), DLGC_WANTTAB);
  Press(VK_TAB);
  ASSERT_TRUE(GetItem(link, 1, &item));
  EXPECT_TRUE(item.state & LIS_FOCUSED);
  EXPECT_EQ(SendMessageW(link, WM_GETDLGCODE, VK_TAB, reinterpret_cast<LPARAM>(&tab)), 0);
  Press(VK_RETURN);
  ASSERT_EQ(reported_.size(), 1u);
  EXPECT_EQ(reported_[0].code, static_cast<UINT>(NM_RETURN));
  EXPECT_EQ(reported_[0].url, L"two");
}

}  // namespace
