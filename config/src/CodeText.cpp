/*
 * Turns numeric codes for errors, alarms, networks, areas, records and flags into display texts.
 * Error codes and most alarm types go through constant tables that hold text numbers, and the rest
 * through small switches; LangText then fetches the text in the current language. Both alarm
 * functions try SharedAlarmName first and then the same table, but differ for fixed texts and
 * unlisted types. The tables are built on first use and hold no translated text, whereas
 * GetStatusBit17Text keeps its finished text, so the language file must be set before it is
 * called.
 */
#include "CodeText.h"

#include <map>
#include <mutex>

#include "Language.h"

namespace {

// Each entry sets exactly one of the two fields: a text number with a null fixedText, or 0 with a
// fixed text.
struct AlarmEntry {
  int nameId;          // text of the name; 0: the name of an unlisted type
  LPCTSTR fixedText;   // a fixed text that the filters and tips show instead
};

// Several codes may share a text: 26 and -2 both give 10556. A repeated code would be dropped
// silently, because the map keeps the first entry of its initialiser list.
const std::map<int, int>& ErrorCodeTexts() {
  static const std::map<int, int> table = {
      {1, LANG_ID(10526)},   {2, LANG_ID(10527)},   {3, LANG_ID(10528)},   {4, LANG_ID(10529)},
      {5, LANG_ID(10531)},   {6, LANG_ID(10534)},   {7, LANG_ID(10530)},   {21, LANG_ID(10542)},
      {22, LANG_ID(10545)},  {23, LANG_ID(10544)},  {24, LANG_ID(10554)},  {25, LANG_ID(10555)},
      {26, LANG_ID(10556)},  {-2, LANG_ID(10556)},  {28, LANG_ID(39925)},  {29, LANG_ID(40002)},
      {30, LANG_ID(40003)},  {31, LANG_ID(40004)},  {32, LANG_ID(40005)},  {33, LANG_ID(40006)},
      {34, LANG_ID(40007)},  {35, LANG_ID(39926)},  {36, LANG_ID(39927)},  {37, LANG_ID(39928)},
      {38, LANG_ID(39929)},  {39, LANG_ID(39930)},  {40, LANG_ID(10573)},  {41, LANG_ID(10572)},
      {61, LANG_ID(10561)},  {62, LANG_ID(10562)},  {63, LANG_ID(10563)},  {64, LANG_ID(10564)},
      {81, LANG_ID(10541)},  {82, LANG_ID(10114)},  {101, LANG_ID(50007)}, {102, LANG_ID(40008)},
      {103, LANG_ID(40009)}, {104, LANG_ID(40010)}, {105, LANG_ID(40013)}, {106, LANG_ID(10536)},
      {107, LANG_ID(40009)}, {108, LANG_ID(40009)}, {109, LANG_ID(10537)}, {110, LANG_ID(31061)},
      {111, LANG_ID(40015)},
  };
  return table;
}

// Both ends are included and the text numbers must be consecutive: 27 to 34 from 31027 gives type
// 30 the text 31030. An existing entry is overwritten.
void AddRange(std::map<int, AlarmEntry>& table, int firstType, int lastType, int firstId) {
  for (int type = firstType; type <= lastType; ++type) table[type] = {firstId + (type - firstType), nullptr};
}

// Types 19 to 26, 41 to 44, 48 and 49 are missing because the callers answer them before the
// lookup; entries for them would have no effect.
const std::map<int, AlarmEntry>& AlarmTypes() {
  static const std::map<int, AlarmEntry> table = [] {
    std::map<int, AlarmEntry> t = {
        {0, {LANG_ID(27002), nullptr}},  {2, {LANG_ID(31004), nullptr}},  {3, {LANG_ID(31005), nullptr}},
        {4, {LANG_ID(31006), nullptr}},  {5, {0, L"摄像头遮挡"}},         {6, {LANG_ID(31008), nullptr}},
        {8, {0, L"非法点火"}},           {9, {LANG_ID(31011), nullptr}},  {10, {LANG_ID(31012), nullptr}},
        {11, {LANG_ID(31013), nullptr}}, {14, {LANG_ID(31023), nullptr}}, {15, {LANG_ID(31024), nullptr}},
        {18, {LANG_ID(31025), nullptr}}, {46, {LANG_ID(31068), nullptr}}, {47, {LANG_ID(31069), nullptr}},
        {151, {LANG_ID(30048), nullptr}}, {153, {LANG_ID(30049), nullptr}}, {155, {LANG_ID(31142), nullptr}},
        {157, {LANG_ID(31143), nullptr}}, {159, {LANG_ID(31144), nullptr}}, {162, {LANG_ID(31157), nullptr}},
        {164, {LANG_ID(30999), nullptr}}, {166, {LANG_ID(31159), nullptr}}, {216, {LANG_ID(30051), nullptr}},
        {217, {LANG_ID(84117), nullptr}}, {218, {LANG_ID(84118), nullptr}}, {219, {LANG_ID(84119), nullptr}},
        {220, {0, L"道路运输证 IC卡模块故障"}}, {221, {0, L"超速预警"}}, {222, {0, L"疲劳驾驶预警"}},
        {223, {0, L"碰撞预警"}},         {228, {LANG_ID(84154), nullptr}}, {229, {0, L"特殊报警录像达到存储阈值"}},
        {230, {LANG_ID(84155), nullptr}}, {308, {LANG_ID(31164), nullptr}}, {309, {LANG_ID(31162), nullptr}},
        {310, {LANG_ID(31163), nullptr}},
    };
    AddRange(t, 27, 34, LANG_ID(31027));
    AddRange(t, 200, 215, LANG_ID(84100));
    // Covers 31148 to 31155. Types 308 to 310 are listed singly because their text numbers do not
    // continue this run.
    AddRange(t, 300, 307, LANG_ID(31148));
    return t;
  }();
  return table;
}

// Alarm types of the IO inputs: 19 to 26 are IO_1 to IO_8, 41 to 44 IO_9 to IO_12.
int IoInputNumber(int type) {
  if (type >= 19 && type <= 26) return type - 18;
  if (type >= 41 && type <= 44) return type - 32;
  return 0;
}

// Names shared by both alarm-type tables; false for a type they do not list.
bool SharedAlarmName(int type, CString& name) {
  const int io = IoInputNumber(type);
  // Input numbers start at 1, so 0 can stand for a type that is no IO input.
  if (io != 0) {
    // GetString is needed because Format takes variable arguments. The temporary CString lives
    // until the call ends, so the pointer stays valid.
    name.Format(L"IO_%d %s", io, LangText(LANG_ID(19993)).GetString());
    return true;
  }
  // Type 48 borrows the name of type 2 and adds "(5)" and a unit text.
  if (type == 48) {
    name.Format(L"%s(%d)%s", LangText(LANG_ID(31004)).GetString(), 5, LangText(LANG_ID(64008)).GetString());
    return true;
  }
  return false;
}

}  // namespace

CString GetErrorCodeText(int code) {
  const auto found = ErrorCodeTexts().find(code);
  // An unlisted code such as 27 gets the same text as code 6.
  return LangText(found != ErrorCodeTexts().end() ? found->second : LANG_ID(10534));
}

CString GetErrorMessage(int code) { return LangText(LANG_ID(10525)) + GetErrorCodeText(code); }

CString GetAlarmTypeName(int type) {
  CString name;
  if (SharedAlarmName(type, name)) return name;
  if (type == 49) return LangText(LANG_ID(31072));
  const auto found = AlarmTypes().find(type);
  // Type 5 has only a fixed text, so it gets the general name 27002 here, while GetAlarmTypeText
  // returns the fixed one. The end test must come first, since found cannot be dereferenced
  // otherwise.
  if (found == AlarmTypes().end() || found->second.nameId == 0) return LangText(LANG_ID(27002));
  return LangText(found->second.nameId);
}

CString GetAlarmTypeText(int type) {
  CString name;
  if (SharedAlarmName(type, name)) return name;
  if (type == 49) return L"异常驾驶行为报警";
  const auto found = AlarmTypes().find(type);
  // An unlisted type such as 1 gives an empty text here, not the general name.
  if (found == AlarmTypes().end()) return CString();
  if (found->second.fixedText != nullptr) return found->second.fixedText;
  return LangText(found->second.nameId);
}

CString GetNetTypeText(int netType) {
  switch (netType) {
    case 0:
      return LangText(LANG_ID(84800));
    case 1:
      return LangText(LANG_ID(84802));
    case 2:
      return LangText(LANG_ID(27113));
    case 3:
      return LangText(LANG_ID(84801));
    case 9:
      return LangText(LANG_ID(84803));
    default:
      return L"unknow net type";
  }
}

CString GetAreaTypeName(int type) {
  // The range check keeps the index within the array: type 9 reads element 8. Types 10 and 11
  // leave the number sequence and are handled below.
  if (type >= 1 && type <= 9) {
    static constexpr int kFirstNine[] = {LANG_ID(69419), LANG_ID(69420), LANG_ID(69421),
                                         LANG_ID(69422), LANG_ID(69423), LANG_ID(69424),
                                         LANG_ID(69425), LANG_ID(69426), LANG_ID(69427)};
    return LangText(kFirstNine[type - 1]);
  }
  switch (type) {
    case 10:
      return LangText(LANG_ID(69434));
    case 11:
      return LangText(LANG_ID(69435));
    case 12:
      return LangText(LANG_ID(69428));
    default:
      return CString();
  }
}

CString GetRecordTypeText(int type) {
  if (type == 0) return LangText(LANG_ID(27001));
  if (type == 1) return LangText(LANG_ID(27002));
  return CString();
}

// Any type other than 1 counts as normal, so 5 gives 27001 where GetRecordTypeText returns an
// empty text.
CString GetRecordTypeTextOrNormal(int type) { return LangText(type == 1 ? LANG_ID(27002) : LANG_ID(27001)); }

CString GetFlagText(bool value) { return LangText(value ? LANG_ID(31093) : LANG_ID(31092)); }

CString GetFlagText2(bool value) { return LangText(value ? LANG_ID(31095) : LANG_ID(31094)); }

CString GetStatusBit17Text(unsigned status1) {
  // 0x20000 is 1 shifted left by 17.
  if ((status1 & 0x20000u) == 0) return CString();
  static const CString text = [] {
    CString format;
    // The "s" promises one wide text argument. A translation with other conversions would make
    // Format read arguments that were not passed; GetFormat replaces it, at worst with an empty
    // format and so an empty result.
    CLanguage::GetInstance()->GetFormat(format, LANG_ID(84900), L"s");
    CString result;
    result.Format(format, LangText(LANG_ID(84901)).GetString());
    return result;
  }();
  return text;
}
