#include "qw/DebugOutput.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "AnsiText.h"
#include "qw/Paths.h"
#include "win/kernel.h"

namespace qw {
namespace {

using Sink = std::function<void(const std::wstring&)>;

std::mutex& SinkMutex() {
  static std::mutex mutex;
  return mutex;
}

std::shared_ptr<const Sink>& SinkSlot() {
  static std::shared_ptr<const Sink> sink;
  return sink;
}

std::shared_ptr<const Sink> CurrentSink() {
  std::lock_guard lock(SinkMutex());
  return SinkSlot();
}

void WriteToStandardErrorWhenAsked(const std::wstring& text) {
  static const bool enabled = std::getenv("QORVI_DEBUG_OUTPUT") != nullptr;
  if (enabled) std::fputs(WideToUtf8(text).c_str(), stderr);
}

}  // namespace

void SetDebugOutputSink(std::function<void(const std::wstring&)> sink) {
  auto next = sink ? std::make_shared<const Sink>(std::move(sink)) : nullptr;
  std::lock_guard lock(SinkMutex());
  SinkSlot() = std::move(next);
}

}  // namespace qw

WIN_EXTERN_C_BEGIN

void WINAPI OutputDebugStringW(LPCWSTR lpOutputString) {
  if (!lpOutputString) return;
  const std::wstring text(lpOutputString);
  if (auto sink = qw::CurrentSink()) {
    (*sink)(text);
  } else {
    qw::WriteToStandardErrorWhenAsked(text);
  }
}

void WINAPI OutputDebugStringA(LPCSTR lpOutputString) {
  if (!lpOutputString) return;
  OutputDebugStringW(qw::AnsiToWide(lpOutputString).c_str());
}

WIN_EXTERN_C_END
