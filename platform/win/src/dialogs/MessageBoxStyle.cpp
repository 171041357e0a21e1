/*
 * Turns an MB_ style into its row of buttons and derives the default, escape and cancel answers
 * from that row. The row is fixed at construction, in the language of the constructing thread, and
 * is never empty, which the lookups rely on.
 */
#include "MessageBox.h"

#include <algorithm>

namespace qw::dialogs {
namespace {

// The box's buttons speak the language the program set for the system's windows.
struct ButtonTexts {
  const wchar_t* ok;
  const wchar_t* cancel;
  const wchar_t* abort;
  const wchar_t* retry;
  const wchar_t* ignore;
  const wchar_t* yes;
  const wchar_t* no;
  const wchar_t* tryAgain;
  const wchar_t* continueText;
};

// The initialisers are positional, so both tables must follow the field order of ButtonTexts.
constexpr ButtonTexts kEnglish{L"OK",   L"Cancel", L"&Abort",  L"&Retry",     L"&Ignore",
                               L"&Yes", L"&No",    L"&Try Again", L"&Continue"};
constexpr ButtonTexts kChinese{L"确定",     L"取消",     L"中止(&A)",   L"重试(&R)", L"忽略(&I)",
                               L"是(&Y)", L"否(&N)", L"重试(&T)", L"继续(&C)"};

const ButtonTexts& Texts() { return PRIMARYLANGID(GetThreadUILanguage()) == LANG_CHINESE ? kChinese : kEnglish; }

std::vector<MessageBoxButton> ButtonsFor(UINT type) {
  const ButtonTexts& t = Texts();
  const MessageBoxButton ok{IDOK, t.ok}, cancel{IDCANCEL, t.cancel}, retry{IDRETRY, t.retry};
  const MessageBoxButton yes{IDYES, t.yes}, no{IDNO, t.no};
  switch (type) {
    case MB_OKCANCEL: return {ok, cancel};
    case MB_ABORTRETRYIGNORE: return {{IDABORT, t.abort}, retry, {IDIGNORE, t.ignore}};
    case MB_YESNOCANCEL: return {yes, no, cancel};
    case MB_YESNO: return {yes, no};
    case MB_RETRYCANCEL: return {retry, cancel};
    case MB_CANCELTRYCONTINUE: return {cancel, {IDTRYAGAIN, t.tryAgain}, {IDCONTINUE, t.continueText}};
    // MB_OK and unknown types get a lone OK button.
    default: return {ok};
  }
}

}  // namespace

MessageBoxStyle::MessageBoxStyle(UINT style) : style_(style), buttons_(ButtonsFor(style & MB_TYPEMASK)) {}

int MessageBoxStyle::DefaultId() const {
  // MB_DEFBUTTON2 is 0x100 and gives index 1. An index beyond the row falls back to the first
  // button: MB_DEFBUTTON3 on a Yes/No box selects Yes.
  const size_t index = (style_ & MB_DEFMASK) >> 8;
  return buttons_[index < buttons_.size() ? index : 0].id;
}

int MessageBoxStyle::EscapeId() const {
  if (HasButton(IDCANCEL)) return IDCANCEL;
  if (HasButton(IDNO)) return IDNO;
  return buttons_.size() == 1 ? buttons_.front().id : 0;
}

// Abort/Retry/Ignore has no escape answer, so a scripted cancel yields its last button, Ignore.
int MessageBoxStyle::CancelAnswer() const { return EscapeId() ? EscapeId() : buttons_.back().id; }

bool MessageBoxStyle::HasButton(int id) const {
  return std::any_of(buttons_.begin(), buttons_.end(), [id](const MessageBoxButton& b) { return b.id == id; });
}

}  // namespace qw::dialogs
