// Answers that the test driver gives to modal user choices (message boxes,
// pop-up menus, file, colour, print and folder dialogs). When a choice opens
// and the provider has an answer for it, the choice ends at once with that
// answer, as if the user had made it; otherwise it runs as a real window.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "win/base.h"

namespace qw {

enum class ModalKind { MessageBox, Menu, FileDialog, ColorDialog, PrintDialog, FolderDialog };

// What opens: the owner, and for message boxes their text, caption and MB_ style.
struct ModalRequest {
  ModalKind kind = ModalKind::MessageBox;
  HWND owner = nullptr;
  std::wstring text;
  std::wstring caption;
  UINT style = 0;
};

struct ModalAnswer {
  bool cancel = false;   // as if the user closed the choice without choosing
  int result = 0;        // message box button id or menu command id
  std::vector<std::wstring> paths;  // file (several when multi-selecting), folder or print output
  COLORREF color = 0;
};

// Called on the thread of the choice; answers nullopt when nothing is queued.
using ModalAnswerProvider = std::function<std::optional<ModalAnswer>(const ModalRequest& request)>;

// Replaces the provider; an empty one lets every choice run as a window.
void SetModalAnswerProvider(ModalAnswerProvider provider);
std::optional<ModalAnswer> TakeModalAnswer(const ModalRequest& request);

}  // namespace qw
