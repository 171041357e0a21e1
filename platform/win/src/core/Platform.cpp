#include "qw/Platform.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

namespace qw {
namespace {

unsigned InitialCodePage() {
  const char* configured = std::getenv("QORVI_ACP");
  if (configured && *configured) {
    const unsigned value = static_cast<unsigned>(std::strtoul(configured, nullptr, 10));
    if (value) return value;
  }
  return 936;
}

std::atomic<unsigned>& CodePageSetting() {
  static std::atomic<unsigned> codePage{InitialCodePage()};
  return codePage;
}

}  // namespace

unsigned AnsiCodePage() { return CodePageSetting().load(); }
void SetAnsiCodePage(unsigned codePage) { CodePageSetting().store(codePage); }

std::string IconvNameForCodePage(unsigned codePage) {
  switch (codePage) {
    case 65001: return "UTF-8";
    case 1200: return "UTF-16LE";
    case 1201: return "UTF-16BE";
    case 20127: return "ASCII";
    case 28591: return "ISO-8859-1";
    case 54936: return "GB18030";
    default: return "CP" + std::to_string(codePage);
  }
}

// A plain thread-local in the static TLS block: no guard, no __tls_get_addr.
uint32_t CurrentThreadId() {
  __attribute__((tls_model("initial-exec"))) static thread_local uint32_t id;
  if (id == 0) id = static_cast<uint32_t>(::syscall(SYS_gettid));
  return id;
}

}  // namespace qw
