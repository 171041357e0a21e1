// Fatal signals as unhandled exceptions. The handler runs on an alternate
// stack (so a stack overflow of the installing thread is caught too), calls
// the filter once, then restores the default action and re-raises, so the
// process dies of the signal as it would have.
#include "CrashSignals.h"

#include <execinfo.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <mutex>

namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr size_t kAltStackSize = 256 * 1024;

alignas(16) char g_altStack[kAltStackSize];
std::atomic<LPTOP_LEVEL_EXCEPTION_FILTER> g_filter{nullptr};
std::atomic<long> g_reportingThread{0};
std::atomic<const EXCEPTION_POINTERS*> g_crashPointers{nullptr};
std::atomic<int> g_crashSignal{0};
std::once_flag g_installed;

long CurrentThreadNumber() { return ::syscall(SYS_gettid); }

constexpr size_t kThreadAltStackSize = 128 * 1024;

DWORD FloatingPointCode(int code) {
  switch (code) {
    case FPE_INTDIV:
      return EXCEPTION_INT_DIVIDE_BY_ZERO;
    case FPE_INTOVF:
      return EXCEPTION_INT_OVERFLOW;
    case FPE_FLTDIV:
      return EXCEPTION_FLT_DIVIDE_BY_ZERO;
    default:
      return EXCEPTION_FLT_INVALID_OPERATION;
  }
}

DWORD ExceptionCodeOf(int signal, int code) {
  switch (signal) {
    case SIGSEGV:
    case SIGBUS:
      return EXCEPTION_ACCESS_VIOLATION;
    case SIGILL:
      return EXCEPTION_ILLEGAL_INSTRUCTION;
    case SIGFPE:
      return FloatingPointCode(code);
    default:  // abort is a fail-fast exit
      return EXCEPTION_STACK_BUFFER_OVERRUN;
  }
}

void FillContext(const void* machineContext, CONTEXT* context) {
#if defined(__x86_64__)
  const auto* registers = static_cast<const ucontext_t*>(machineContext)->uc_mcontext.gregs;
  context->Rip = static_cast<DWORD64>(registers[REG_RIP]);
  context->Rsp = static_cast<DWORD64>(registers[REG_RSP]);
  context->Rbp = static_cast<DWORD64>(registers[REG_RBP]);
#else
  (void)machineContext;
  (void)context;
#endif
}

// Bit 1 of the page-fault error code is set for a write.
ULONG_PTR AccessKind(const void* machineContext) {
#if defined(__x86_64__)
  return (static_cast<const ucontext_t*>(machineContext)->uc_mcontext.gregs[REG_ERR] & 2) ? 1 : 0;
#else
  (void)machineContext;
  return 0;
#endif
}

void FillRecord(int signal, const siginfo_t* info, const void* machineContext, const CONTEXT& context,
                EXCEPTION_RECORD* record) {
  record->ExceptionCode = ExceptionCodeOf(signal, info->si_code);
  record->ExceptionFlags = EXCEPTION_NONCONTINUABLE;
  record->ExceptionAddress = context.Rip ? reinterpret_cast<PVOID>(context.Rip) : info->si_addr;
  if (record->ExceptionCode == EXCEPTION_ACCESS_VIOLATION) {
    record->NumberParameters = 2;
    record->ExceptionInformation[0] = AccessKind(machineContext);
    record->ExceptionInformation[1] = reinterpret_cast<ULONG_PTR>(info->si_addr);
  }
}

void CallFilter(int signal, const siginfo_t* info, const void* machineContext) {
  const LPTOP_LEVEL_EXCEPTION_FILTER filter = g_filter.load();
  if (!filter) return;
  CONTEXT context = {};
  FillContext(machineContext, &context);
  EXCEPTION_RECORD record = {};
  FillRecord(signal, info, machineContext, context, &record);
  EXCEPTION_POINTERS pointers = {&record, &context};
  g_crashSignal.store(signal);
  g_crashPointers.store(&pointers);
  filter(&pointers);
  g_crashPointers.store(nullptr);
}

void DieOf(int signal) {
  struct sigaction action = {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  ::sigaction(signal, &action, nullptr);
  sigset_t unblocked;
  sigemptyset(&unblocked);
  sigaddset(&unblocked, signal);
  ::pthread_sigmask(SIG_UNBLOCK, &unblocked, nullptr);
  ::raise(signal);
  ::_exit(128 + signal);
}

void OnFatalSignal(int signal, siginfo_t* info, void* machineContext) {
  const long self = CurrentThreadNumber();
  long idle = 0;
  if (g_reportingThread.compare_exchange_strong(idle, self)) {
    CallFilter(signal, info, machineContext);
  } else if (idle != self) {
    // Another thread is reporting its crash; the process ends when it is done.
    for (;;) ::pause();
  }
  DieOf(signal);
}

void UseAlternateStack() {
  stack_t current = {};
  if (::sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE)) return;
  stack_t stack = {};
  stack.ss_sp = g_altStack;
  stack.ss_size = sizeof(g_altStack);
  ::sigaltstack(&stack, nullptr);
}

void InstallSignalHandlers() {
  // The first backtrace loads the unwinder; do it now rather than in the handler.
  void* frame[1];
  ::backtrace(frame, 1);
  qw::PrepareCrashReportFiles();
  UseAlternateStack();
  struct sigaction action = {};
  action.sa_sigaction = OnFatalSignal;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (int signal : kFatalSignals) sigaddset(&action.sa_mask, signal);
  for (int signal : kFatalSignals) ::sigaction(signal, &action, nullptr);
}

}  // namespace

namespace qw {

int CrashSignalOf(const EXCEPTION_POINTERS* pointers) {
  return pointers && pointers == g_crashPointers.load() ? g_crashSignal.load() : 0;
}

bool IsReportingCrash() {
  const long reporting = g_reportingThread.load();
  return reporting != 0 && reporting == CurrentThreadNumber();
}

ThreadSignalStack::ThreadSignalStack() {
  void* memory = ::mmap(nullptr, kThreadAltStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) return;
  stack_t stack = {};
  stack.ss_sp = memory;
  stack.ss_size = kThreadAltStackSize;
  if (::sigaltstack(&stack, &previous_) == 0) {
    memory_ = memory;
  } else {
    ::munmap(memory, kThreadAltStackSize);
  }
}

ThreadSignalStack::~ThreadSignalStack() {
  if (!memory_) return;
  ::sigaltstack(&previous_, nullptr);
  ::munmap(memory_, kThreadAltStackSize);
}

}  // namespace qw

WIN_EXTERN_C_BEGIN

LPTOP_LEVEL_EXCEPTION_FILTER WINAPI SetUnhandledExceptionFilter(LPTOP_LEVEL_EXCEPTION_FILTER lpTopLevelExceptionFilter) {
  std::call_once(g_installed, InstallSignalHandlers);
  return g_filter.exchange(lpTopLevelExceptionFilter);
}

WIN_EXTERN_C_END
