#include "MessageBox.h"

#include <algorithm>

namespace qw::dialogs {
namespace {

constexpr MessageBoxButton kOk{IDOK, L"OK"};
constexpr MessageBoxButton kCancel{IDCANCEL, L"Cancel"};
constexpr MessageBoxButton kAbort{IDABORT, L"&Abort"};
constexpr MessageBoxButton kRetry{IDRETRY, L"&Retry"};
constexpr MessageBoxButton kIgnore{IDIGNORE, L"&Ignore"};
constexpr MessageBoxButton kYes{IDYES, L"&Yes"};
constexpr MessageBoxButton kNo{IDNO, L"&No"};
constexpr MessageBoxButton kTryAgain{IDTRYAGAIN, L"&Try Again"};
constexpr MessageBoxButton kContinue{IDCONTINUE, L"&Continue"};

std::vector<MessageBoxButton> ButtonsFor(UINT type) {
  switch (type) {
    case MB_OKCANCEL: return {kOk, kCancel};
    case MB_ABORTRETRYIGNORE: return {kAbort, kRetry, kIgnore};
    case MB_YESNOCANCEL: return {kYes, kNo, kCancel};
    case MB_YESNO: return {kYes, kNo};
    case MB_RETRYCANCEL: return {kRetry, kCancel};
    case MB_CANCELTRYCONTINUE: return {kCancel, kTryAgain, kContinue};
    default: return {kOk};
  }
}

}  // namespace

MessageBoxStyle::MessageBoxStyle(UINT style) : style_(style), buttons_(ButtonsFor(style & MB_TYPEMASK)) {}

int MessageBoxStyle::DefaultId() const {
  const size_t index = (style_ & MB_DEFMASK) >> 8;
  return buttons_[index < buttons_.size() ? index : 0].id;
}

int MessageBoxStyle::EscapeId() const {
  if (HasButton(IDCANCEL)) return IDCANCEL;
  return buttons_.size() == 1 ? buttons_.front().id : 0;
}

int MessageBoxStyle::CancelAnswer() const { return EscapeId() ? EscapeId() : buttons_.back().id; }

bool MessageBoxStyle::HasButton(int id) const {
  return std::any_of(buttons_.begin(), buttons_.end(), [id](const MessageBoxButton& b) { return b.id == id; });
}

}  // namespace qw::dialogs
