// Settings and identities shared by every part of the stand-in.
#pragma once

#include <cstdint>
#include <string>

namespace qw {

// The ANSI code page (CP_ACP), 936 unless QORVI_ACP names another.
unsigned AnsiCodePage();
void SetAnsiCodePage(unsigned codePage);
// The iconv name of a Windows code page number ("CP936" for 936, "UTF-8" for 65001).
std::string IconvNameForCodePage(unsigned codePage);

// The kernel thread id of the calling thread (what GetCurrentThreadId returns).
uint32_t CurrentThreadId();

}  // namespace qw
