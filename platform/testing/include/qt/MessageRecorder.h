// A window that records every message it receives, for tests.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "win/user.h"

namespace qt {

struct RecordedMessage {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// The window is made on the constructing thread and destroyed with the
// object (on the same thread). Messages are answered by the handler when it
// gives an answer, else by DefWindowProc. The record may be read from any thread.
class MessageRecorder {
 public:
  using Handler = std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)>;

  explicit MessageRecorder(HWND parent = nullptr, DWORD style = 0, int id = 0);
  ~MessageRecorder();
  MessageRecorder(const MessageRecorder&) = delete;
  MessageRecorder& operator=(const MessageRecorder&) = delete;

  static const wchar_t* ClassName();

  HWND hwnd() const { return hwnd_; }
  void SetHandler(Handler handler);
  std::vector<RecordedMessage> Messages() const;
  // Only the messages numbered `message`.
  std::vector<RecordedMessage> MessagesOf(UINT message) const;
  std::vector<UINT> MessageIds() const;
  size_t Count(UINT message) const;
  void Clear();

 private:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  mutable std::mutex mutex_;
  std::vector<RecordedMessage> messages_;
  Handler handler_;
  HWND hwnd_ = nullptr;
};

}  // namespace qt
