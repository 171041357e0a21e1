// The edit control: one text with a selection, laid out in lines, edited by
// keys, characters, the mouse, the clipboard and the EM_* messages.
#pragma once

#include <windows.h>

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "edit/EditLayout.h"

namespace qc {

class EditState {
 public:
  EditState(HWND hwnd, const CREATESTRUCTW* create);
  // Copying is off because a copy would share hwnd_ yet carry its own text, selection and undo,
  // leaving two diverging states for one window.
  EditState(const EditState&) = delete;
  EditState& operator=(const EditState&) = delete;

  LRESULT Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  // ---- For controls built on the edit (rich edit) --------------------------
  const std::wstring& Text() const { return text_; }
  // anchor_ and caret_ are stored in no fixed order, so the lower one is worked out here. Anchor 7
  // and caret 3 give start 3 and end 7; equal values mean an empty selection.
  int SelectionStart() const { return std::min(anchor_, caret_); }
  int SelectionEnd() const { return std::max(anchor_, caret_); }
  void Select(int anchor, int caret);
  int Limit() const { return limit_; }
  // Only the number is stored: text already longer than the new limit stays as it is.
  void SetLimit(int limit) { limit_ = limit; }
  // Replaces the whole text as WM_SETTEXT does.
  void SetText(const std::wstring& text);
  // An empty optional is distinct from black, whose COLORREF is 0, so "no color set" needs no
  // reserved color value.
  void SetBackgroundColor(std::optional<COLORREF> color);
  void SetTextColor(std::optional<COLORREF> color);
  // Which of EN_CHANGE and EN_UPDATE reach the parent (a rich edit's event mask).
  void SetChangeNotifications(bool change, bool update);

 private:
  // A snapshot of the whole text plus both selection ends, not a description of one edit. Its size
  // therefore grows with the text.
  struct UndoRecord {
    std::wstring text;
    int anchor;
    int caret;
  };

  enum class Origin { User, Program };

  // ---- Style ----------------------------------------------------------------
  DWORD Style() const;
  bool IsMultiLine() const;
  bool IsReadOnly() const;
  bool IsPassword() const;
  bool WrapsWords() const;

  // ---- Text and selection --------------------------------------------------------
  bool ReplaceSelection(std::wstring insert, bool canUndo, Origin origin);
  std::wstring FilterInsert(std::wstring insert, Origin origin);
  size_t FittingInsertLength(int start, int end, const std::wstring& insert) const;
  bool TextFitsView(const std::wstring& text) const;
  void SaveUndo();
  void Undo();
  void MoveCaret(int position, bool extend);
  void AfterTextChange();
  std::wstring SelectedText() const;
  // Takes a start and a length, while FittingInsertLength takes a start and an end; mixing the two
  // up still compiles.
  std::wstring DisplayText(int start, int length) const;

  // ---- Layout and geometry -----------------------------------------------------
  HFONT Font() const;
  int LineHeight() const;
  int AverageCharWidth() const;
  std::vector<int> Measure(std::wstring_view text) const;
  void Relayout();
  RECT FormatRect() const;
  int VisibleLineCount() const;
  int LineWidth(int line) const;
  int LineOriginX(int line) const;
  int XOfChar(int line, int charIndex) const;
  POINT PositionOfChar(int charIndex) const;
  int CharFromX(int line, int x) const;
  int CharFromPoint(POINT point) const;
  int WordStart(int position) const;
  int WordEnd(int position) const;
  // Reads layout_, so the answer fits text_ only once the layout has caught up with the latest
  // edit.
  int LineOfCaret() const { return layout_.LineFromChar(caret_); }

  // ---- Scrolling ------------------------------------------------------------------
  void ScrollCaretIntoView();
  bool ScrollLines(int lines);
  bool ScrollToLine(int line);
  // The amount is in pixels, whereas ScrollLines takes whole lines.
  bool ScrollHorizontally(int pixels);
  int MaxFirstLine() const;
  int MaxLineWidth() const;
  void UpdateScrollBars();
  void UpdateCaret();
  LRESULT OnScrollBar(UINT message, WORD code);

  // ---- Messages -------------------------------------------------------------------------
  void OnKeyDown(UINT key);
  // The optional keeps "no target" apart from position 0, which is a real place in the text.
  std::optional<int> CaretTarget(UINT key, bool shift, bool control);
  int PositionOnLine(int line, int target) const;
  int CharBefore(int position) const;
  int CharAfter(int position) const;
  void DeleteForward(bool cut);
  void OnChar(wchar_t character);
  void OnMouseDown(POINT point, bool shift, bool doubleClick);
  void OnMouseMove(POINT point);
  void OnSetFocus();
  void MakeCaret();
  void OnKillFocus();
  void OnPaint();
  void PaintLine(HDC dc, int line, COLORREF textColor, bool showSelection);
  void PaintCueBanner(HDC dc);
  void PaintCaret(HDC dc);
  bool Copy();
  void Paste();
  void Clear();
  LRESULT GetText(WPARAM size, LPWSTR buffer) const;
  LRESULT GetLine(int line, LPWSTR buffer) const;
  LRESULT LineIndex(int line) const;
  LRESULT LineLength(int charIndex) const;
  LRESULT SetMargins(WPARAM which, LPARAM margins);
  LRESULT SetPasswordChar(wchar_t character);
  LRESULT GetDlgCode(const MSG* pending) const;
  // Zero is a valid LRESULT, so the return value cannot show whether the message was dealt with;
  // `handled` carries that separately.
  LRESULT HandleEditMessage(UINT message, WPARAM wParam, LPARAM lParam, bool* handled);
  void Notify(UINT code);
  void Redraw();

  HWND hwnd_;
  std::wstring text_;
  int anchor_ = 0;
  int caret_ = 0;
  // Has no default here, unlike most fields below, so the constructor must set it before Limit()
  // is read.
  int limit_;
  HFONT font_ = nullptr;
  int leftMargin_ = 1;
  int rightMargin_ = 1;
  std::optional<RECT> formatRect_;
  wchar_t passwordChar_ = L'*';
  bool modified_ = false;
  // One slot rather than a stack: at most one earlier state is held at a time.
  std::optional<UndoRecord> undo_;
  bool typingRun_ = false;
  bool created_ = false;
  bool focused_ = false;
  bool dragging_ = false;
  int firstLine_ = 0;
  int xOffset_ = 0;
  EditLayout layout_;
  // Mutable so that const methods such as Measure can fill it. The key is the string alone,
  // without the font, so entries hold for one font only and must not outlive a font change.
  mutable std::unordered_map<std::wstring, std::vector<int>> widthCache_;
  std::wstring cueBanner_;
  bool cueWhenFocused_ = false;
  std::optional<COLORREF> backgroundColor_;
  std::optional<COLORREF> textColor_;
  bool notifyChange_ = true;
  bool notifyUpdate_ = true;
};

}  // namespace qc
