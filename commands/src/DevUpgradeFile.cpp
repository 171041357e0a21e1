/*
 * Reads the header of an upgrade file through the wirox library and turns it, or the file's name,
 * into a version name and number for display. Both check methods first clear and refill the shared
 * record, then ApplyRule picks one of the rules by protocol and factory type. The rules return 1
 * when the file fits and 0 when it does not. Some set only one of the two strings, so callers
 * should pass them in with a known content.
 */
#include "DevUpgradeFile.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "Language.h"
#include "TextHelpers.h"
#include "wirox.h"

namespace {

enum { PROTOCOL_SPECIAL = 1 };

// The position of the last path separator; the platform takes "\" and "/".
int LastSeparator(const CString& path) { return std::max(path.ReverseFind(L'\\'), path.ReverseFind(L'/')); }

// Names "name-version-date.crc".
int CrcNameRule(CString path, CString& versionName, CString& versionNumber) {
  // For "C:/a/b-1.2-0305.crc" `name` becomes "b-1.2-0305." with its dot kept as the end mark. The
  // number is what follows the last dash, "0305"; the version name is everything after the first
  // dash, "1.2-0305".
  path.Replace(L'\\', L'/');
  const int slash = path.ReverseFind(L'/');
  const int dot = path.ReverseFind(L'.');
  const CString name = dot > slash ? path.Mid(slash + 1, dot - slash) : CString();
  const int lastDash = name.ReverseFind(L'-');
  const int lastDot = name.ReverseFind(L'.');
  if (lastDash != 0 && lastDot != 0 && lastDot > lastDash) {
    versionNumber = name.Mid(lastDash + 1, lastDot - lastDash - 1);
  }
  const int firstDash = name.Find(L'-');
  if (firstDash == 0) return 0;
  // A path without an extension leaves `name` empty; both searches then give -1 and the file is
  // refused here.
  if (lastDot == 0 || lastDot <= firstDash) return 0;
  versionName = name.Mid(firstDash + 1, lastDot - firstDash - 1);
  return 1;
}

// The header text "DDMMYYhhmm..." of module 3 files with the codes 5933 and
// 1535 shows as a date, a time and the code.
int DateHeaderRule(const DevUpgradeFileInfo& info, CString& versionNumber) {
  const char* c = info.szText;
  // The length check keeps the reads up to c[15] inside the text; shorter texts are shown as they
  // are.
  const bool dated = info.nModule == 3 && strnlen(c, sizeof(info.szText)) >= 16 &&
                     (memcmp(c + 8, "5933", 4) == 0 || memcmp(c + 8, "1535", 4) == 0);
  if (!dated) {
    versionNumber = AnsiToCString(std::string(c, strnlen(c, sizeof(info.szText))).c_str());
    return 1;
  }
  // The pairs of the year, the time and the code are stored in reverse: "0703242059333015" shows
  // as "2024-03-07 15:30 3359".
  versionNumber.Format(L"%c%c%c%c-%c%c-%c%c %c%c:%c%c %c%c%c%c", c[6], c[7], c[4], c[5], c[2], c[3], c[0], c[1],
                       c[14], c[15], c[12], c[13], c[10], c[11], c[8], c[9]);
  return 1;
}

// Names "QEL_MDVR_f1_f2_f3_f4.UFD".
int UfdNameRule(const CString& path, CString& versionName, CString& versionNumber) {
  const CString name = path.Mid(LastSeparator(path) + 1);
  if (name.Left(9) != L"QEL_MDVR_" || name.GetLength() < 13 || name.Right(3) != L"UFD") return 0;
  // Drops the 9 characters of the prefix and the 4 of ".UFD", hence the minimum of 13.
  // "QEL_MDVR_A_B_C_D.UFD" leaves "A_B_C_D": A and B go to the number, C and the remaining D to
  // the name.
  CString rest = name.Mid(9, name.GetLength() - 13);
  int found = 0;
  for (int at = rest.Find(L'_'); at >= 0 && found < 4; at = rest.Find(L'_')) {
    const CString field = rest.Left(at);
    rest = rest.Mid(at + 1);
    ++found;
    if (found == 1) versionNumber = LangText(39938) + L":" + field + L"\t\t";
    if (found == 2) versionNumber += LangText(39939) + L":" + field;
    if (found == 3) versionName = LangText(39940) + L":" + field + L"\t\t";
  }
  versionName += LangText(39941) + L":" + rest;
  // Exactly three underscores, that is four fields, are accepted. On 0 the strings may already
  // hold part of the text.
  return found == 3 ? 1 : 0;
}

// Names "stem_field_....bin": the stem and the second field.
int BinNameRule(const CString& path, CString& versionNumber) {
  const CString safe = GetSafeFileName(path);
  const int first = safe.Find(L'_');
  const int second = first >= 0 ? safe.Find(L'_', first + 1) : -1;
  // With "A_12_x.bin" the field is "12" and the stem, up to the first dot, "A_12_x", so the number
  // reads "A_12_x_12". Missing parts stay empty and the file is still accepted.
  const CString field = second >= 0 ? safe.Mid(first + 1, second - first - 1) : CString();
  const int dot = safe.Find(L'.');
  const CString stem = dot >= 0 ? safe.Left(dot) : CString();
  versionNumber.Format(L"%s_%s", stem.GetString(), field.GetString());
  return 1;
}

// Names "version.sw".
int SwNameRule(const CString& path, CString& versionNumber) {
  const int separator = LastSeparator(path);
  // A bare file name without a folder is refused too.
  if (path.Right(3).CompareNoCase(L".sw") != 0 || separator < 0) return 0;
  const CString name = path.Mid(separator + 1);
  versionNumber = name.Left(name.GetLength() - 3);
  return 1;
}

}  // namespace

DevUpgradeFileRecord& GetDevUpgradeFileRecord() {
  // One record for the whole program: each check overwrites the result of the one before it.
  static DevUpgradeFileRecord record = {};
  return record;
}

int DevUpgradeFileRecord::CheckDevUpgradeFile(int protocol, int factoryType, const CString& path,
                                              CString& versionName, CString& versionNumber,
                                              DevUpgradeFileInfo* info) {
  // Cleared before the read, so after a failure the record is all zero rather than describing the
  // previous file.
  memset(&Info, 0, sizeof(Info));
  if (info == nullptr || WIROX_GetDevUpgradeFileInfoW(path, info) != 0) return 0;
  memcpy(&Info, info, sizeof(Info));
  return ApplyRule(protocol, factoryType, path, versionName, versionNumber);
}

int DevUpgradeFileRecord::CheckDevUpgradeFileEx(int protocol, int factoryType, const CString& path,
                                                CString& versionName, CString& versionNumber,
                                                DevUpgradeFileInfoEx* infoEx) {
  memset(&InfoEx, 0, sizeof(InfoEx));
  if (infoEx == nullptr || WIROX_GetDevUpgradeFileInfoExW(path, infoEx) != 0) return 0;
  memcpy(&InfoEx, infoEx, sizeof(InfoEx));
  // The rules read the basic part: it takes the module and the text of the
  // extended header just read, so they describe this file, not an older one.
  memset(&Info, 0, sizeof(Info));
  Info.nModule = InfoEx.nModule;
  memcpy(Info.szText, InfoEx.ucData, sizeof(Info.szText));
  // The copied bytes need not end in a zero, so the last one is forced to it.
  Info.szText[sizeof(Info.szText) - 1] = '\0';
  return ApplyRule(protocol, factoryType, path, versionName, versionNumber);
}

int DevUpgradeFileRecord::ApplyRule(int protocol, int factoryType, const CString& path, CString& versionName,
                                    CString& versionNumber) {
  // Other protocols and factory types fall through to the header text as version name, with the
  // number left untouched.
  if (protocol == PROTOCOL_SPECIAL) {
    switch (factoryType) {
      case 1: return CrcNameRule(path, versionName, versionNumber);
      case 5: return DateHeaderRule(Info, versionNumber);
      case 13: return UfdNameRule(path, versionName, versionNumber);
      case 16: return BinNameRule(path, versionNumber);
      case 23: return SwNameRule(path, versionNumber);
      default: break;
    }
  }
  versionName = AnsiToCString(std::string(Info.szText, strnlen(Info.szText, sizeof(Info.szText))).c_str());
  return 1;
}

// The part after the first bar decides which files are listed: "*.ufd" for type 13, all files
// otherwise. The result is `out` itself, so the call can stand inside an expression.
CString& GetUpgradeFileFilter(CString& out, int protocol, int factoryType) {
  if (protocol == PROTOCOL_SPECIAL && factoryType == 16) {
    out = L"Upgrade Files (*.bin)|*.*||";
  } else if (protocol == PROTOCOL_SPECIAL && factoryType == 1) {
    out = L"Upgrade Files (*-*-.crc)|*.*||";
  } else if (protocol == PROTOCOL_SPECIAL && factoryType == 13) {
    out = L"Promote file (*.ufd)|*.ufd|";
  } else {
    out = L"Upgrade Files (*.*)|*.*||";
  }
  return out;
}
