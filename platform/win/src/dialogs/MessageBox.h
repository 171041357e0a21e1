// The buttons a message box shows for its MB_ type and what its answers are.
#pragma once

#include <string>
#include <vector>

#include <windows.h>

#include "win/dialogs.h"

namespace qw::dialogs {

struct MessageBoxButton {
  int id;
  const wchar_t* label;
};

class MessageBoxStyle {
 public:
  explicit MessageBoxStyle(UINT style);

  const std::vector<MessageBoxButton>& Buttons() const { return buttons_; }
  int DefaultId() const;
  // What Esc and the close box answer: Cancel, else No, else a lone button;
  // 0 when the box cannot be dismissed so.
  int EscapeId() const;
  // A scripted "cancel": the escape answer, else the last button.
  int CancelAnswer() const;
  bool HasButton(int id) const;
  UINT Icon() const { return style_ & MB_ICONMASK; }
  UINT Style() const { return style_; }

 private:
  UINT style_;
  std::vector<MessageBoxButton> buttons_;
};

// Shows the box as a modal window owned by `owner` and answers the button chosen.
int RunMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, const MessageBoxStyle& spec);

}  // namespace qw::dialogs
