#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "DialogUtils.h"
#include "DrawHelpers.h"
#include "MRUComboBox.h"
#include "NumEdit.h"
#include "UiKitFixture.h"
#include "qw/Profile.h"

namespace {

TEST(NumEdit, LeavingTheFieldWritesTheNormalForm) {
  const struct {
    const wchar_t* typed;
    const wchar_t* normal;
  } cases[] = {{L"007", L"7"},   {L"000", L"0"},    {L"0", L"0"},  {L"12.500", L"12.5"}, {L"12.000", L"12"},
               {L"5.", L"5"},    {L".5", L"0.5"},   {L"0.50", L"0.5"}, {L".0", L"0"},     {L"100", L"100"},
               {L"abc", L"abc"}, {L"", L""}};
  for (const auto& c : cases) EXPECT_EQ(CNumEdit::Normalize(c.typed), c.normal) << CStringA(c.typed).GetString();
}

TEST(NumEdit, TypingTakesDigitsOnePointAndBackspaceOnly) {
  const struct {
    UINT ch;
    const wchar_t* current;
    BOOL decimal;
    BOOL taken;
  } cases[] = {
      {L'7', L"", FALSE, TRUE},    {VK_BACK, L"1", FALSE, TRUE}, {L'.', L"1", FALSE, FALSE},
      {L'.', L"1", TRUE, TRUE},    {L'.', L"1.2", TRUE, FALSE},  {L'a', L"", TRUE, FALSE},
      {3, L"", TRUE, FALSE} /* Ctrl+C */, {0x16, L"", TRUE, FALSE} /* Ctrl+V */,
      {0xFF11, L"", TRUE, FALSE} /* full-width 1 */, {0x4E2D, L"", TRUE, FALSE},
  };
  for (const auto& c : cases) EXPECT_EQ(CNumEdit::AcceptsChar(c.ch, c.current, c.decimal), c.taken) << c.ch;
}

TEST(NumEdit, PastedTextIsFilteredLikeTyping) {
  EXPECT_EQ(CNumEdit::FilterPaste(L"a1b2.3.4", L"", TRUE), L"12.34");
  EXPECT_EQ(CNumEdit::FilterPaste(L"1.5", L"7.2", TRUE), L"15") << "the field has its point already";
  EXPECT_EQ(CNumEdit::FilterPaste(L"1.5", L"", FALSE), L"15");
  EXPECT_EQ(CNumEdit::FilterPaste(L"abc", L"", TRUE), L"");
}

TEST(DoubleEdit, AtMostTwoDigitsAfterThePoint) {
  const struct {
    UINT ch;
    const wchar_t* current;
    BOOL taken;
  } cases[] = {{L'1', L"12.3", TRUE}, {L'1', L"12.34", FALSE}, {L'.', L"12.3", FALSE},
               {L'.', L"12", TRUE},   {VK_BACK, L"12.34", TRUE}, {L'x', L"", FALSE}};
  for (const auto& c : cases) EXPECT_EQ(CDoubleEdit::AcceptsChar(c.ch, c.current), c.taken) << c.ch;
}

TEST(Validators, EmailAndAddressTexts) {
  const struct {
    const wchar_t* text;
    bool email;
  } emails[] = {{L"a.b@c.d", true},  {L"a@b@c.d", false}, {L"a@.b.c", false}, {L"a.@b.c", false},
                {L"@a.b", false},    {L"a@b.c.", false},  {L"a@bc", false},   {L"a@b.c.d.e.f", false},
                {L"a b@c.d", false}};
  for (const auto& e : emails) EXPECT_EQ(IsEmailText(e.text), e.email) << CStringA(e.text).GetString();
  const struct {
    const char* text;
    bool address;
  } addresses[] = {{"192.168.1.1", true}, {"255.255.255.255", true}, {"256.1.1.1", false},
                   {"1.2.3.300", false},   {"1.2.3", false},          {"1.2.3.4.", false}};
  for (const auto& a : addresses) EXPECT_EQ(IsIPv4Text(a.text), a.address) << a.text;
  EXPECT_TRUE(IsIntegerText(L"+-12"));
  EXPECT_TRUE(IsIntegerText(L"--"));
  EXPECT_FALSE(IsIntegerText(L"80a"));
  EXPECT_FALSE(IsIntegerText(L""));
}

class FieldTest : public UiKitFixture {
 protected:
  void SetUp() override {
    UiKitFixture::SetUp();
    ASSERT_TRUE(edit_.Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, CRect(0, 0, 100, 20), &main_, kEdit));
  }
  void TearDown() override {
    edit_.DestroyWindow();
    UiKitFixture::TearDown();
  }
  static constexpr int kEdit = 77;
  CEdit edit_;
};

TEST_F(FieldTest, PortsAndRangesPassOrPutTheUserBackIntoTheField) {
  const struct {
    const wchar_t* text;
    BOOL port;
  } cases[] = {{L" 8080 ", TRUE}, {L"1", TRUE}, {L"65535", TRUE}, {L"0", FALSE}, {L"65536", FALSE},
               {L"80a", FALSE},   {L"", FALSE}};
  for (const auto& c : cases) {
    edit_.SetWindowText(c.text);
    main_.SetFocus();
    EXPECT_EQ(ValidateEditPort(&main_, kEdit), c.port) << CStringA(c.text).GetString();
    EXPECT_EQ(::GetFocus() == edit_.m_hWnd, !c.port);
  }
  edit_.SetWindowText(L"60");
  EXPECT_TRUE(ValidateEditIntRange(&main_, kEdit, 1, 60));
  edit_.SetWindowText(L"61");
  EXPECT_FALSE(ValidateEditIntRange(&main_, kEdit, 1, 60));
  edit_.SetWindowText(L"   ");
  EXPECT_TRUE(CheckEditEmpty(&main_, kEdit));
}

TEST_F(FieldTest, AddressesWithPartsAboveAByteAreRefused) {
  edit_.SetWindowText(L"10.0.0.300");
  EXPECT_FALSE(ValidateEditAddress(&main_, kEdit));
  edit_.SetWindowText(L"127.0.0.1");
  EXPECT_TRUE(ValidateEditAddress(&main_, kEdit));
  edit_.SetWindowText(L"");
  EXPECT_FALSE(ValidateEditAddress(&main_, kEdit));
}

TEST_F(FieldTest, ButtonsCentreInARowAtTheBottom) {
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), L"", WS_POPUP, 0, 0, 400, 200, nullptr, nullptr));
  CButton first, second;
  first.Create(L"", WS_CHILD, CRect(0, 0, 80, 24), &parent, 1);
  second.Create(L"", WS_CHILD, CRect(0, 0, 100, 24), &parent, 2);
  CenterCtrlsAtBottom(parent.m_hWnd, {&first, &second});
  CRect a, b;
  first.GetWindowRect(&a);
  second.GetWindowRect(&b);
  parent.ScreenToClient(&a);
  parent.ScreenToClient(&b);
  EXPECT_EQ(a, CRect(95, 164, 175, 188));
  EXPECT_EQ(b, CRect(205, 164, 305, 188));
  CButton wide;
  wide.Create(L"", WS_CHILD, CRect(3, 3, 403, 27), &parent, 3);
  CenterCtrlsAtBottom(parent.m_hWnd, {&wide, &first});
  wide.GetWindowRect(&a);
  parent.ScreenToClient(&a);
  EXPECT_EQ(a.left, 3) << "a row wider than the parent moves nothing";
  parent.DestroyWindow();
}

class MruTest : public UiKitFixture {
 protected:
  void SetUp() override {
    UiKitFixture::SetUp();
    if (const char* old = std::getenv("XDG_CONFIG_HOME")) oldConfigHome_ = old;
    folder_ = std::filesystem::temp_directory_path() / ("uikit-mru-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
    ::setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
    app_.SetRegistryKey(L"QorviTest");
  }
  void TearDown() override {
    if (oldConfigHome_.empty()) {
      ::unsetenv("XDG_CONFIG_HOME");
    } else {
      ::setenv("XDG_CONFIG_HOME", oldConfigHome_.c_str(), 1);
    }
    // Settings written behind reach the folder before it goes.
    qw::FlushProfileFiles();
    std::filesystem::remove_all(folder_);
    UiKitFixture::TearDown();
  }
  void Open(CMRUComboBox& box) {
    ASSERT_TRUE(box.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 150, 200), &main_, 1));
    box.SetSection(L"user");
    box.SetEntryFormat(L"#%d");
    box.SetMaxEntries(30);
  }
  static std::vector<CString> Items(CMRUComboBox& box) {
    std::vector<CString> items;
    for (int i = 0; i < box.GetCount(); ++i) {
      CString text;
      box.GetLBText(i, text);
      items.push_back(text);
    }
    return items;
  }

  std::filesystem::path folder_;
  std::string oldConfigHome_;
  CWinApp app_{L"UiKitMruTest"};
};

TEST_F(MruTest, NamesDifferingInCaseAreOneEntryAndAFullListDropsTheOldest) {
  CMRUComboBox box;
  Open(box);
  box.SetAutoSaveOnDestroy(FALSE);
  box.AddToMRU(L"admin");
  box.AddToMRU(L"ADMIN");
  box.RefreshCtrl();
  EXPECT_EQ(Items(box), std::vector<CString>{L"ADMIN"});
  for (int i = 1; i <= 30; ++i) {
    CString name;
    name.Format(L"user%02d", i);
    box.AddToMRU(name);
  }
  EXPECT_EQ(box.GetMRUCount(), 30);
  EXPECT_EQ(box.FindInMRU(L"ADMIN", TRUE), -1) << "the oldest dropped out";
  EXPECT_EQ(box.FindInMRU(L"user30", TRUE), 0);
  EXPECT_EQ(box.SetEntryFormat(L"#"), FALSE);
  EXPECT_EQ(box.GetEntryFormat(), L"#%d");
  box.DestroyWindow();
}

TEST_F(MruTest, EntriesSurviveARoundTripThroughTheProfile) {
  {
    CMRUComboBox box;
    Open(box);
    box.AddToMRU(L"10.0.0.1,6605");
    box.AddToMRU(L"D:\\fleet\\server");
    ASSERT_TRUE(box.SaveMRU());
    box.DestroyWindow();
  }
  CMRUComboBox loaded;
  Open(loaded);
  ASSERT_TRUE(loaded.LoadMRU());
  ASSERT_EQ(loaded.GetMRUCount(), 2);
  EXPECT_EQ(loaded.GetMRUEntry(0), L"D:\\fleet\\server");
  EXPECT_EQ(CMRUComboBox::ShownText(loaded.GetMRUEntry(0)), L"server");
  EXPECT_EQ(CMRUComboBox::ShownText(loaded.GetMRUEntry(1)), L"10.0.0.1,6605");
  loaded.RefreshCtrl();
  EXPECT_EQ(Items(loaded), (std::vector<CString>{L"server", L"10.0.0.1,6605"}));
  loaded.DestroyWindow();
}

TEST_F(MruTest, WithoutASectionTheBoxStaysPlain) {
  CMRUComboBox box;
  ASSERT_TRUE(box.Create(WS_CHILD, CRect(0, 0, 100, 100), &main_, 2));
  EXPECT_FALSE(box.LoadMRU());
  EXPECT_FALSE(box.AddToMRU(L"x"));
  box.DestroyWindow();
}

}  // namespace
