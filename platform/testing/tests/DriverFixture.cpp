#include "DriverFixture.h"

namespace {

const wchar_t kClass[] = L"QtDriverTarget";

bool IsInput(UINT message) {
  return (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) || (message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
         message == WM_CAPTURECHANGED;
}

}  // namespace

void DriverTest::SetUp() {
  static const bool registered = [] {
    WNDCLASSEXW info{};
    info.cbSize = sizeof(info);
    info.style = CS_DBLCLKS;
    info.lpfnWndProc = &DriverTest::Proc;
    info.lpszClassName = kClass;
    info.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    return RegisterClassExW(&info) != 0;
  }();
  ASSERT_TRUE(registered);
  window_ = CreateWindowExW(0, kClass, L"Driver target", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 80, 300, 200, nullptr,
                            nullptr, nullptr, this);
  ASSERT_NE(window_, nullptr);
  SetForegroundWindow(window_);
  SetFocus(window_);
  qt::PumpUntilIdle();
  records_.clear();
}

void DriverTest::TearDown() {
  if (window_) DestroyWindow(window_);
  qt::PumpUntilIdle();
}

std::vector<InputRecord> DriverTest::Inputs() const { return records_; }

std::vector<InputRecord> DriverTest::InputsOf(UINT message) const {
  std::vector<InputRecord> matching;
  for (const auto& record : records_) {
    if (record.message == message) matching.push_back(record);
  }
  return matching;
}

std::vector<UINT> DriverTest::ButtonAndKeyIds() const {
  std::vector<UINT> ids;
  for (const auto& record : records_) {
    if (record.message != WM_MOUSEMOVE) ids.push_back(record.message);
  }
  return ids;
}

LRESULT CALLBACK DriverTest::Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                      reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
  }
  auto* test = reinterpret_cast<DriverTest*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (test && IsInput(message)) {
    test->records_.push_back({message, wParam, lParam, (GetKeyState(VK_CONTROL) & 0x8000) != 0});
  }
  if (test && test->captureOnPress_) {
    if (message == WM_LBUTTONDOWN) SetCapture(hwnd);
    if (message == WM_LBUTTONUP) ReleaseCapture();
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}
