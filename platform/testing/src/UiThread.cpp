#include "qt/UiThread.h"

#include <windows.h>

#include <memory>

namespace qt {
namespace {

struct Job {
  std::function<void()> work;
  std::promise<void> done;
};

UINT RunMessage() {
  static const UINT message = RegisterWindowMessageW(L"qt.UiThread.Run");
  return message;
}

void Execute(LPARAM lParam) {
  std::unique_ptr<Job> job(reinterpret_cast<Job*>(lParam));
  try {
    job->work();
    job->done.set_value();
  } catch (...) {
    job->done.set_exception(std::current_exception());
  }
}

}  // namespace

UiThread::UiThread() {
  std::promise<DWORD> started;
  thread_ = std::thread([this, &started] { Loop(started); });
  threadId_ = started.get_future().get();
}

UiThread::~UiThread() {
  PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
  thread_.join();
}

void UiThread::Loop(std::promise<DWORD>& started) {
  MSG msg;
  PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);  // makes the queue
  started.set_value(GetCurrentThreadId());
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (msg.hwnd == nullptr && msg.message == RunMessage()) {
      Execute(msg.lParam);
      continue;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

std::future<void> UiThread::RunAsync(std::function<void()> work) {
  auto job = std::make_unique<Job>();
  job->work = std::move(work);
  std::future<void> done = job->done.get_future();
  if (PostThreadMessageW(threadId_, RunMessage(), 0, reinterpret_cast<LPARAM>(job.get()))) job.release();
  return done;
}

void UiThread::Run(const std::function<void()>& work) { RunAsync(work).get(); }

}  // namespace qt
