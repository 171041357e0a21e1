#include "qt/ModalCloser.h"

#include <cwchar>
#include <utility>

#include "windows.h"

namespace qt {
namespace {

constexpr UINT kCloseMessage = WM_APP + 0x3C1;
constexpr int kAttempts = 20;
const wchar_t kClassName[] = L"QtModalCloser";

bool IsDialog(HWND hwnd) {
  wchar_t name[16] = {};
  GetClassNameW(hwnd, name, 16);
  return std::wcscmp(name, DIALOG_CLASS_NAME) == 0;
}

}  // namespace

ModalCloser::ModalCloser() {
  WNDCLASSW cls = {};
  cls.lpfnWndProc = &ModalCloser::Proc;
  cls.lpszClassName = kClassName;
  RegisterClassW(&cls);
  hwnd_ = CreateWindowExW(0, kClassName, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

ModalCloser::~ModalCloser() { DestroyWindow(hwnd_); }

void ModalCloser::CloseNext(int commandId, std::function<void(HWND)> prepare) {
  requests_.push_back({commandId, std::move(prepare)});
  PostMessageW(hwnd_, kCloseMessage, requests_.size() - 1, kAttempts);
}

// A post taken before the dialog is up tries again from the next loop turn.
void ModalCloser::TryClose(size_t request, int attemptsLeft) {
  HWND active = GetActiveWindow();
  if (active != nullptr && IsDialog(active) && IsWindowEnabled(active)) {
    const Request& close = requests_.at(request);
    if (close.prepare) close.prepare(active);
    PostMessageW(active, WM_COMMAND, MAKEWPARAM(close.commandId, BN_CLICKED), 0);
    ++closed_;
    return;
  }
  if (attemptsLeft > 0) PostMessageW(hwnd_, kCloseMessage, request, attemptsLeft - 1);
}

LRESULT CALLBACK ModalCloser::Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kCloseMessage) {
    auto* self = reinterpret_cast<ModalCloser*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self != nullptr) self->TryClose(static_cast<size_t>(wParam), static_cast<int>(lParam));
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace qt
