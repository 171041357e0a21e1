#include "codepage/CodePageInfo.h"

#include <iconv.h>

#include <cstring>

#include "qw/Platform.h"

namespace qw {

UINT CodePageInfo::Resolve(UINT codePage) {
  switch (codePage) {
    case CP_ACP:
    case CP_OEMCP:
    case CP_MACCP:
    case CP_THREAD_ACP: return AnsiCodePage();
    default: return codePage;
  }
}

bool CodePageInfo::IsSupported(UINT codePage) {
  if (codePage == CP_UTF8) return true;
  iconv_t probe = ::iconv_open("WCHAR_T", IconvNameForCodePage(codePage).c_str());
  if (probe == reinterpret_cast<iconv_t>(-1)) return false;
  ::iconv_close(probe);
  return true;
}

bool CodePageInfo::IsUtf8Like(UINT codePage) { return codePage == CP_UTF8 || codePage == 54936; }

CPINFO CodePageInfo::Describe(UINT codePage) {
  CPINFO info;
  std::memset(&info, 0, sizeof(info));
  info.DefaultChar[0] = '?';
  switch (codePage) {
    case CP_UTF8: info.MaxCharSize = 4; break;
    case CP_UTF7: info.MaxCharSize = 5; break;
    case 54936:
      info.MaxCharSize = 4;
      info.LeadByte[0] = 0x81;
      info.LeadByte[1] = 0xFE;
      break;
    case 932:
      info.MaxCharSize = 2;
      info.LeadByte[0] = 0x81;
      info.LeadByte[1] = 0x9F;
      info.LeadByte[2] = 0xE0;
      info.LeadByte[3] = 0xFC;
      break;
    case 936:
    case 949:
    case 950:
      info.MaxCharSize = 2;
      info.LeadByte[0] = 0x81;
      info.LeadByte[1] = 0xFE;
      break;
    default: info.MaxCharSize = 1; break;
  }
  return info;
}

bool CodePageInfo::IsLeadByte(const CPINFO& info, BYTE byte) {
  for (int i = 0; i + 1 < MAX_LEADBYTES && info.LeadByte[i]; i += 2) {
    if (byte >= info.LeadByte[i] && byte <= info.LeadByte[i + 1]) return true;
  }
  return false;
}

}  // namespace qw
