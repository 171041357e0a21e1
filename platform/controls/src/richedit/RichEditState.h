// The rich edit control as far as plain text goes: the edit's engine with one
// character and paragraph format for the whole text, its own background
// colour, an event mask, CHARRANGE selections and text streamed in.
#pragma once

#include <windows.h>
#include <richedit.h>

#include "edit/EditState.h"

namespace qc {

class RichEditState {
 public:
  RichEditState(HWND hwnd, const CREATESTRUCTW* create);
  RichEditState(const RichEditState&) = delete;
  RichEditState& operator=(const RichEditState&) = delete;
  ~RichEditState();

  LRESULT Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

 private:
  LRESULT ExSetSel(const CHARRANGE* range);
  LRESULT SetBackground(bool useSystem, COLORREF color);
  LRESULT SetCharFormat(const CHARFORMATW* format);
  LRESULT GetCharFormat(CHARFORMATW* format) const;
  LRESULT SetParaFormat(const PARAFORMAT* format);
  LRESULT SetEventMask(DWORD mask);
  LRESULT StreamIn(WPARAM format, EDITSTREAM* stream);
  LRESULT GetTextRange(TEXTRANGEW* range) const;
  void ApplyFont();

  HWND hwnd_;
  EditState edit_;
  COLORREF background_;
  CHARFORMATW charFormat_{};
  HFONT ownFont_ = nullptr;
  DWORD eventMask_ = ENM_NONE;
};

}  // namespace qc
