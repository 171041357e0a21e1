// Ends modal dialogs from inside their own modal loop, for tests of code that
// shows a dialog and waits for it: each armed close ends the thread's active
// dialog with a command id once the dialog's loop runs.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "win/base.h"

namespace qt {

class ModalCloser {
 public:
  ModalCloser();
  ~ModalCloser();
  ModalCloser(const ModalCloser&) = delete;
  ModalCloser& operator=(const ModalCloser&) = delete;

  // The next modal dialog of this thread ends with `commandId`, after
  // `prepare`, when given, has had the dialog to fill in.
  void CloseNext(int commandId, std::function<void(HWND)> prepare = {});
  // How many dialogs were ended.
  int Closed() const { return closed_; }

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  void TryClose(size_t request, int attemptsLeft);

  struct Request {
    int commandId;
    std::function<void(HWND)> prepare;
  };
  std::vector<Request> requests_;
  HWND hwnd_;
  int closed_ = 0;
};

}  // namespace qt
