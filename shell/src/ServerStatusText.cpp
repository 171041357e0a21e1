/*
 * Turns the raw bytes of a server status report into one localised line. The bytes are copied into
 * a packed struct of asserted size, and a report shorter than that gives an empty string.
 */
#include "ServerStatusText.h"

#include <cstring>

#include "Language.h"

namespace {

#pragma pack(push, 1)
struct ServerStatusReport {
  char szName[40];
  int32_t nMemory1;
  int32_t nMemory2;
  uint16_t usLoad;
  char cState;
};
#pragma pack(pop)
static_assert(sizeof(ServerStatusReport) == 51);

}  // namespace

CString FormatThousands(int value) {
  CString digits;
  digits.Format(L"%d", value);
  const int first = digits.GetLength() > 0 && digits[0] == L'-' ? 1 : 0;
  // Works leftwards from the end: 1234567 gets commas at 4 and 1, giving 1,234,567. Stopping above
  // first keeps -123 from becoming -,123.
  for (int at = digits.GetLength() - 3; at > first; at -= 3) digits.Insert(at, L',');
  return digits;
}

CString FormatServerStatus(const std::vector<uint8_t>& report) {
  if (report.size() < sizeof(ServerStatusReport)) return CString();
  ServerStatusReport status;
  memcpy(&status, report.data(), sizeof(status));
  // The name may fill all 40 bytes, so its last byte becomes the terminator.
  status.szName[sizeof(status.szName) - 1] = 0;
  const CString name(status.szName);
  CString line;
  // The load is in tenths: 457 prints as 45.7%.
  line.Format(L"%s: %s(%s), %s(%c), %s(%sMB), %s(%sMB), %s(%.1f%%)", LangText(32201).GetString(),
              LangText(32202).GetString(), name.GetString(), LangText(32203).GetString(),
              static_cast<wchar_t>(static_cast<unsigned char>(status.cState)), LangText(32204).GetString(),
              FormatThousands(status.nMemory2).GetString(), LangText(32205).GetString(),
              FormatThousands(status.nMemory1).GetString(), LangText(32206).GetString(), status.usLoad / 10.0);
  return line;
}
