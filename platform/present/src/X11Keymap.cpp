/*
 * Translates between X key symbols, Windows virtual keys and characters, using one table for
 * single keys and arithmetic for runs such as letters and digits. The functions keep no state. The
 * presenter uses the forward direction and the characters for key events, and the reverse
 * direction to find the key to grab for a hot key. Shifted and unshifted symbols share a virtual
 * key, so going there and back may give another symbol.
 */
#include "X11Keymap.h"

#include <X11/keysym.h>

#include <windows.h>

namespace qw::present {

namespace {

struct KeyPair {
  unsigned long keysym;
  UINT vk;
};

// Several symbols may share a virtual key, and the reverse search takes the first match, so the
// order matters: VK_RETURN gives XK_Return rather than XK_KP_Enter, and VK_HOME gives XK_Home
// because the keypad entries come last.
constexpr KeyPair kKeys[] = {
    {XK_BackSpace, VK_BACK},     {XK_Tab, VK_TAB},           {XK_ISO_Left_Tab, VK_TAB},
    {XK_Return, VK_RETURN},      {XK_KP_Enter, VK_RETURN},   {XK_Pause, VK_PAUSE},
    {XK_Caps_Lock, VK_CAPITAL},  {XK_Escape, VK_ESCAPE},     {XK_space, VK_SPACE},
    {XK_Prior, VK_PRIOR},        {XK_Next, VK_NEXT},         {XK_End, VK_END},
    {XK_Home, VK_HOME},          {XK_Left, VK_LEFT},         {XK_Up, VK_UP},
    {XK_Right, VK_RIGHT},        {XK_Down, VK_DOWN},         {XK_Select, VK_SELECT},
    {XK_Print, VK_SNAPSHOT},     {XK_Insert, VK_INSERT},     {XK_Delete, VK_DELETE},
    {XK_Help, VK_HELP},          {XK_Super_L, VK_LWIN},      {XK_Super_R, VK_RWIN},
    {XK_Menu, VK_APPS},          {XK_KP_Multiply, VK_MULTIPLY}, {XK_KP_Add, VK_ADD},
    {XK_KP_Separator, VK_SEPARATOR}, {XK_KP_Subtract, VK_SUBTRACT}, {XK_KP_Decimal, VK_DECIMAL},
    {XK_KP_Divide, VK_DIVIDE},   {XK_Num_Lock, VK_NUMLOCK},  {XK_Scroll_Lock, VK_SCROLL},
    {XK_Shift_L, VK_SHIFT},      {XK_Shift_R, VK_SHIFT},     {XK_Control_L, VK_CONTROL},
    {XK_Control_R, VK_CONTROL},  {XK_Alt_L, VK_MENU},        {XK_Alt_R, VK_MENU},
    {XK_semicolon, VK_OEM_1},    {XK_colon, VK_OEM_1},       {XK_equal, VK_OEM_PLUS},
    {XK_plus, VK_OEM_PLUS},      {XK_comma, VK_OEM_COMMA},   {XK_less, VK_OEM_COMMA},
    {XK_minus, VK_OEM_MINUS},    {XK_underscore, VK_OEM_MINUS}, {XK_period, VK_OEM_PERIOD},
    {XK_greater, VK_OEM_PERIOD}, {XK_slash, VK_OEM_2},       {XK_question, VK_OEM_2},
    {XK_grave, VK_OEM_3},        {XK_asciitilde, VK_OEM_3},  {XK_KP_Home, VK_HOME},
    {XK_KP_End, VK_END},         {XK_KP_Prior, VK_PRIOR},    {XK_KP_Next, VK_NEXT},
    {XK_KP_Left, VK_LEFT},       {XK_KP_Up, VK_UP},          {XK_KP_Right, VK_RIGHT},
    {XK_KP_Down, VK_DOWN},       {XK_KP_Insert, VK_INSERT},  {XK_KP_Delete, VK_DELETE},
};

// Shifted digit row symbols on a US layout, so Shift+1 still reports VK '1'.
constexpr char kShiftedDigits[] = ")!@#$%^&*(";

UINT RangeKey(unsigned long keysym) {
  // Virtual keys of letters are the upper-case codes, so both cases meet there: XK_b is one past
  // XK_a and gives 'B'.
  if (keysym >= XK_a && keysym <= XK_z) return static_cast<UINT>('A' + (keysym - XK_a));
  if (keysym >= XK_A && keysym <= XK_Z) return static_cast<UINT>(keysym);
  if (keysym >= XK_0 && keysym <= XK_9) return static_cast<UINT>(keysym);
  if (keysym >= XK_KP_0 && keysym <= XK_KP_9) return static_cast<UINT>(VK_NUMPAD0 + (keysym - XK_KP_0));
  if (keysym >= XK_F1 && keysym <= XK_F12) return static_cast<UINT>(VK_F1 + (keysym - XK_F1));
  for (int digit = 0; digit < 10; ++digit) {
    // The index in the string is the digit: '@' stands at 2 and gives '2', ')' at 0 gives '0'.
    // Stopping at ten keeps the terminator from matching keysym 0.
    if (keysym == static_cast<unsigned char>(kShiftedDigits[digit])) return static_cast<UINT>('0' + digit);
  }
  return 0;
}

}  // namespace

UINT VirtualKeyFromKeysym(unsigned long keysym) {
  // No symbol is in both the table and the ranges, so a new entry for a letter, digit or function
  // key here would override RangeKey.
  for (const KeyPair& pair : kKeys) {
    if (pair.keysym == keysym) return pair.vk;
  }
  return RangeKey(keysym);
}

unsigned long KeysymFromVirtualKey(UINT vk) {
  // The unshifted symbol is returned, 'C' giving XK_c; a hot key's Shift travels separately in its
  // modifiers.
  if (vk >= 'A' && vk <= 'Z') return XK_a + (vk - 'A');
  if (vk >= '0' && vk <= '9') return XK_0 + (vk - '0');
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return XK_KP_0 + (vk - VK_NUMPAD0);
  if (vk >= VK_F1 && vk <= VK_F12) return XK_F1 + (vk - VK_F1);
  for (const KeyPair& pair : kKeys) {
    if (pair.vk == vk) return pair.keysym;
  }
  return 0;
}

wchar_t CharacterFromKeysym(unsigned long keysym) {
  // Key symbols in these two ranges equal their Latin-1 codes, so 0xE9 is already the character é.
  if ((keysym >= 0x20 && keysym <= 0x7E) || (keysym >= 0xA0 && keysym <= 0xFF)) return static_cast<wchar_t>(keysym);
  // Other Unicode characters are their code point plus 0x01000000: 0x01000416 gives 0x0416.
  if ((keysym & 0xFF000000) == 0x01000000) return static_cast<wchar_t>(keysym & 0x00FFFFFF);
  if (keysym >= XK_KP_0 && keysym <= XK_KP_9) return static_cast<wchar_t>(L'0' + (keysym - XK_KP_0));
  switch (keysym) {
    case XK_Return: case XK_KP_Enter: return L'\r';
    case XK_BackSpace: return L'\b';
    case XK_Tab: return L'\t';
    case XK_Escape: return 0x1B;
    // For a key with a virtual key but no character here, such as the keypad plus, HandleKey takes
    // the single character of the looked-up text instead.
    default: return 0;
  }
}

}  // namespace qw::present
