#include "ShellOpen.h"

#include <shellapi.h>

#include "MsgTip.h"

namespace {

constexpr int kNoProgramOpensItText = 16142;

}  // namespace

bool ShellOpenOrTell(HWND owner, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, int show) {
  // Below 33 the shell's answer is an error code, not an instance.
  const auto opened = reinterpret_cast<INT_PTR>(::ShellExecuteW(owner, verb, file, parameters, nullptr, show));
  if (opened > 32) return true;
  ShowMsgTipById(CString(), kNoProgramOpensItText, 0);
  return false;
}
