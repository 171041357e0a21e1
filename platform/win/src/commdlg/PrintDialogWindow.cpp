/*
 * Asks for an output file and a number of copies in a modal dialog. RunPrintDialog works on a
 * local copy of the initial choice, whose address reaches the dialog procedure through
 * WM_INITDIALOG and is then kept in DWLP_USER. Accept validates both fields and overwrites that
 * copy only when they pass, and the extended error tells a failed window from a cancel.
 */
#include "PrintDialogWindow.h"

#include <windows.h>

#include "CommDlgError.h"
#include "FileSelection.h"
#include "FolderListing.h"

namespace qw::commdlg {
namespace {

constexpr int kOutputId = edt1;
constexpr int kCopiesId = edt1 + 1;
// Fits a WORD, which the cast in Accept relies on. The warning text there repeats the number, so
// change both together.
constexpr UINT kMaxCopies = 9999;

qw::DialogTemplate PrintDialogTemplate() {
  qw::DialogTemplate dialog;
  dialog.caption = L"Print";
  dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_SETFONT;
  dialog.rect = {0, 0, 260, 90};
  dialog.fontFace = L"MS Sans Serif";
  dialog.fontPointSize = 8;
  dialog.controls = {
      {L"STATIC", -1, WS_VISIBLE, 0, {7, 9, 60, 10}, L"Printer:"},
      {L"STATIC", -1, WS_VISIBLE, 0, {70, 9, 183, 10}, L"PDF file"},
      {L"STATIC", -1, WS_VISIBLE, 0, {7, 27, 60, 10}, L"&Output file:"},
      {L"EDIT", kOutputId, WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0, {70, 25, 183, 12}, L""},
      {L"STATIC", -1, WS_VISIBLE, 0, {7, 45, 60, 10}, L"Number of &copies:"},
      {L"EDIT", kCopiesId, WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_NUMBER, 0, {70, 43, 30, 12}, L""},
      {L"BUTTON", IDOK, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, {149, 69, 50, 14}, L"&Print"},
      {L"BUTTON", IDCANCEL, WS_VISIBLE | WS_TABSTOP, 0, {203, 69, 50, 14}, L"Cancel"},
  };
  return dialog;
}

// Points at the local of RunPrintDialog and is valid only while the modal call runs.
PrintChoice* ChoiceOf(HWND dialog) { return reinterpret_cast<PrintChoice*>(GetWindowLongPtrW(dialog, DWLP_USER)); }

void Warn(HWND dialog, const std::wstring& text) { MessageBoxW(dialog, text.c_str(), L"Print", MB_OK | MB_ICONEXCLAMATION); }

void Accept(HWND dialog, PrintChoice& choice) {
  wchar_t output[1024]{};
  GetDlgItemTextW(dialog, kOutputId, output, 1024);
  const std::wstring path = output;
  const size_t offset = NameOffset(path);
  // An offset equal to the length means that the path ends in a separator and names no file.
  if (path.empty() || offset == path.size()) {
    Warn(dialog, L"Enter the name of the output file.");
    return;
  }
  // Only the folder must exist. "/out/a.pdf" has offset 5 and checks "/out"; "/a.pdf" has offset 1
  // and keeps the separator to check "/". A bare name has offset 0 and is not checked.
  if (offset > 0 && !IsFolder(path.substr(0, offset > 1 ? offset - 1 : 1))) {
    Warn(dialog, path + L"\nThe path does not exist.");
    return;
  }
  BOOL ok = FALSE;
  const UINT copies = GetDlgItemInt(dialog, kCopiesId, &ok, FALSE);
  // GetDlgItemInt clears ok for an empty field or a number too large for it, so its 0 is not taken
  // for typed input.
  if (!ok || copies < 1 || copies > kMaxCopies) {
    Warn(dialog, L"The number of copies must be between 1 and 9999.");
    return;
  }
  // Reached only when every check has passed; each earlier return leaves the dialog open and the
  // choice unchanged.
  choice = PrintChoice{path, static_cast<WORD>(copies)};
  EndDialog(dialog, IDOK);
}

INT_PTR CALLBACK PrintDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    const auto* choice = reinterpret_cast<const PrintChoice*>(lParam);
    // Stored here because only WM_INITDIALOG carries the pointer, and Accept needs it later.
    SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    SetDlgItemTextW(dialog, kOutputId, choice->output.c_str());
    SetDlgItemInt(dialog, kCopiesId, choice->copies, FALSE);
    return TRUE;
  }
  if (message == WM_COMMAND && LOWORD(wParam) == IDOK) Accept(dialog, *ChoiceOf(dialog));
  if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) EndDialog(dialog, IDCANCEL);
  return message == WM_COMMAND;
}

}  // namespace

std::optional<PrintChoice> RunPrintDialog(const PRINTDLGW& pd, const PrintChoice& initial) {
  // Edited in place of the caller's value, which therefore stays as it was after a cancel.
  PrintChoice choice = initial;
  const qw::DialogTemplate dialog = PrintDialogTemplate();
  const INT_PTR result = DialogBoxIndirectParamW(nullptr, &dialog, pd.hwndOwner, PrintDialogProc,
                                                 reinterpret_cast<LPARAM>(&choice));
  // -1 means that the window could not be made, and only this case sets an error; a cancel returns
  // nothing with error 0.
  if (result == -1) {
    SetExtendedError(CDERR_INITIALIZATION);
    return std::nullopt;
  }
  SetExtendedError(0);
  if (result != IDOK) return std::nullopt;
  return choice;
}

}  // namespace qw::commdlg
