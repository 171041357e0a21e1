#include "qt/MessageRecorder.h"

#include <algorithm>

namespace qt {
namespace {

void RegisterRecorderClass(WNDPROC proc) {
  static const bool registered = [proc] {
    WNDCLASSEXW info{};
    info.cbSize = sizeof(info);
    info.lpfnWndProc = proc;
    info.lpszClassName = MessageRecorder::ClassName();
    return RegisterClassExW(&info) != 0;
  }();
  (void)registered;
}

}  // namespace

const wchar_t* MessageRecorder::ClassName() { return L"QtMessageRecorder"; }

MessageRecorder::MessageRecorder(HWND parent, DWORD style, int id) {
  RegisterRecorderClass(WindowProc);
  hwnd_ = CreateWindowExW(0, ClassName(), L"", style | (parent ? WS_CHILD : 0u), 0, 0, 100, 100, parent,
                          reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, this);
}

MessageRecorder::~MessageRecorder() {
  if (IsWindow(hwnd_)) DestroyWindow(hwnd_);
}

void MessageRecorder::SetHandler(Handler handler) {
  std::lock_guard lock(mutex_);
  handler_ = std::move(handler);
}

std::vector<RecordedMessage> MessageRecorder::Messages() const {
  std::lock_guard lock(mutex_);
  return messages_;
}

std::vector<RecordedMessage> MessageRecorder::MessagesOf(UINT message) const {
  std::vector<RecordedMessage> matching;
  for (const auto& recorded : Messages()) {
    if (recorded.message == message) matching.push_back(recorded);
  }
  return matching;
}

std::vector<UINT> MessageRecorder::MessageIds() const {
  std::vector<UINT> ids;
  for (const auto& recorded : Messages()) ids.push_back(recorded.message);
  return ids;
}

size_t MessageRecorder::Count(UINT message) const { return MessagesOf(message).size(); }

void MessageRecorder::Clear() {
  std::lock_guard lock(mutex_);
  messages_.clear();
}

LRESULT CALLBACK MessageRecorder::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* recorder = reinterpret_cast<MessageRecorder*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  return recorder ? recorder->Handle(hwnd, message, wParam, lParam) : DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT MessageRecorder::Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Handler handler;
  {
    std::lock_guard lock(mutex_);
    messages_.push_back(RecordedMessage{message, wParam, lParam});
    handler = handler_;
  }
  if (handler) {
    if (auto answer = handler(hwnd, message, wParam, lParam)) return *answer;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace qt
