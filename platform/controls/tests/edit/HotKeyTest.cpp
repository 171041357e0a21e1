#include "ControlFixture.h"

namespace {

class HotKeyTest : public ControlFixture {
 protected:
  HWND CreateHotKey() {
    HWND hotKey = Create(HOTKEY_CLASS, WS_BORDER, 10, 10, 200, 24);
    SetFocus(hotKey);
    qt::PumpUntilIdle();
    parent_.Clear();
    return hotKey;
  }

  static WORD HotKey(HWND hotKey) { return static_cast<WORD>(SendMessageW(hotKey, HKM_GETHOTKEY, 0, 0)); }
};

TEST_F(HotKeyTest, TheTextNamesTheModifiersAndTheKey) {
  HWND hotKey = CreateHotKey();
  struct Case {
    BYTE modifiers;
    BYTE key;
    const wchar_t* text;
  };
  const Case cases[] = {
      {0, 0, L"None"},
      {HOTKEYF_CONTROL | HOTKEYF_ALT, 'A', L"Ctrl + Alt + A"},
      {HOTKEYF_SHIFT, VK_F5, L"Shift + F5"},
      {HOTKEYF_CONTROL | HOTKEYF_SHIFT | HOTKEYF_ALT, '7', L"Ctrl + Shift + Alt + 7"},
      {0, VK_NEXT, L"Page Down"},
      {HOTKEYF_CONTROL, VK_NUMPAD0 + 3, L"Ctrl + Num 3"},
  };
  for (const Case& c : cases) {
    SendMessageW(hotKey, HKM_SETHOTKEY, MAKEWORD(c.key, c.modifiers), 0);
    EXPECT_EQ(HotKey(hotKey), MAKEWORD(c.key, c.key ? c.modifiers : 0));
    EXPECT_EQ(TextOf(hotKey), c.text);
  }
}

TEST_F(HotKeyTest, TypedCombinationIsKeptAndNotified) {
  HWND hotKey = CreateHotKey();
  qw::InjectKey(VK_CONTROL, true);
  qt::PumpUntilIdle();
  EXPECT_EQ(TextOf(hotKey), L"Ctrl + ");
  qw::InjectKey(VK_MENU, true, 0, true);
  qt::PumpUntilIdle();
  qw::InjectKey('S', true, 0, true);
  qw::InjectKey('S', false, 0, true);
  qw::InjectKey(VK_MENU, false, 0, true);
  qw::InjectKey(VK_CONTROL, false);
  qt::PumpUntilIdle();
  EXPECT_EQ(HotKey(hotKey), MAKEWORD('S', HOTKEYF_CONTROL | HOTKEYF_ALT));
  EXPECT_EQ(TextOf(hotKey), L"Ctrl + Alt + S");
  EXPECT_EQ(CommandCodes(hotKey), (std::vector<WORD>{EN_CHANGE}));

  Press(VK_BACK);
  EXPECT_EQ(HotKey(hotKey), 0);
  EXPECT_EQ(TextOf(hotKey), L"None");
}

TEST_F(HotKeyTest, RulesReplaceARefusedCombination) {
  HWND hotKey = CreateHotKey();
  SendMessageW(hotKey, HKM_SETRULES, HKCOMB_NONE | HKCOMB_S, MAKELPARAM(HOTKEYF_CONTROL, 0));
  Press('B');
  EXPECT_EQ(HotKey(hotKey), MAKEWORD('B', HOTKEYF_CONTROL));
  PressWith(VK_SHIFT, 'C');
  EXPECT_EQ(HotKey(hotKey), MAKEWORD('C', HOTKEYF_CONTROL));
  PressWith(VK_CONTROL, 'D');
  EXPECT_EQ(HotKey(hotKey), MAKEWORD('D', HOTKEYF_CONTROL));
}

}  // namespace
