// What the system knows about a code page: character size, default
// character and lead-byte ranges.
#pragma once

#include "win/codepage.h"

namespace qw {

class CodePageInfo {
 public:
  // CP_ACP, CP_THREAD_ACP, CP_OEMCP and CP_MACCP all mean the ANSI code page here.
  static UINT Resolve(UINT codePage);
  // False for a code page iconv cannot convert.
  static bool IsSupported(UINT resolvedCodePage);
  static CPINFO Describe(UINT resolvedCodePage);
  static bool IsLeadByte(const CPINFO& info, BYTE byte);
  static bool IsUtf8Like(UINT resolvedCodePage);
};

}  // namespace qw
