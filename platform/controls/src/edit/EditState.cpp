/*
 * Keeps the text, selection, scroll position and one undo record of an edit control and answers
 * its window messages. Handle tries HandleEditMessage first and then the general window messages.
 * Typing, deleting, pasting and EM_REPLACESEL meet in ReplaceSelection, which cuts the insert to
 * what is allowed, changes text_ and calls AfterTextChange; SetText and Undo end in that call too.
 * It rebuilds layout_ before scrolling, caret placement and painting, which all look up character
 * indexes there. Selections run between anchor_, the end that stays, and caret_, the end that
 * moves, in either order.
 */
#include "edit/EditState.h"

#include "qc/ControlFont.h"

#include <cstring>
#include <cwctype>

#include "qc/ControlClass.h"
#include "qc/ControlNotify.h"
#include "qw/Input.h"

namespace qc {

namespace {

constexpr int kDefaultLimit = 32767;
// Stands for "no limit" in EM_LIMITTEXT and is also the ceiling for larger requests, so that the
// value still fits an int.
constexpr int kUnlimited = 0x7FFFFFFE;
constexpr int kWheelLines = 3;
// Counts texts, not bytes. Measure empties the whole cache when it holds this many.
constexpr size_t kWidthCacheSize = 4096;

// CS_DBLCLKS is what makes Windows send WM_LBUTTONDBLCLK, on which selecting a word in OnMouseDown
// depends.
const ControlClass kEditStateRegistration{WC_EDITW, StatefulProc<EditState>, CS_DBLCLKS | CS_PARENTDC, IDC_IBEAM};

// Everything except white space belongs to a word, so "foo-bar(1)" is moved over and selected as
// one.
bool IsWordCharacter(wchar_t c) { return !std::iswspace(c); }

bool KeyIsDown(int key) { return (GetKeyState(key) & 0x8000) != 0; }

// Cuts a text at its first line break (what a single-line edit takes from a paste).
std::wstring FirstLine(const std::wstring& text) {
  const size_t end = text.find_first_of(L"\r\n");
  return end == std::wstring::npos ? text : text.substr(0, end);
}

// Returns an empty text when the clipboard can't be opened or holds no Unicode text, which Paste
// treats as nothing to do.
std::wstring ClipboardText(HWND owner) {
  std::wstring text;
  if (!OpenClipboard(owner)) return text;
  // The handle stays the clipboard's property: it is locked to copy the characters out and must
  // not be freed here.
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
      text = chars;
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

bool PutClipboardText(HWND owner, const std::wstring& text) {
  // The block is filled before the clipboard is opened, so a failed allocation leaves the old
  // contents alone. The extra character is the terminator that CF_UNICODETEXT requires.
  HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
  if (!data) return false;
  auto* chars = static_cast<wchar_t*>(GlobalLock(data));
  std::copy(text.c_str(), text.c_str() + text.size() + 1, chars);
  GlobalUnlock(data);
  if (!OpenClipboard(owner)) {
    GlobalFree(data);
    return false;
  }
  EmptyClipboard();
  const bool stored = SetClipboardData(CF_UNICODETEXT, data) != nullptr;
  CloseClipboard();
  // Once SetClipboardData succeeds, the system owns the block; it is freed here only when the call
  // failed.
  if (!stored) GlobalFree(data);
  return stored;
}

}  // namespace

EditState::EditState(HWND hwnd, const CREATESTRUCTW* create)
    : hwnd_(hwnd), limit_(kDefaultLimit) {
  if (create && create->lpszName) text_ = create->lpszName;
  // The layout is built already in the constructor, but UpdateScrollBars does nothing until
  // WM_CREATE has set created_.
  Relayout();
}

// ---- Style --------------------------------------------------------------------------

DWORD EditState::Style() const { return static_cast<DWORD>(GetWindowLongW(hwnd_, GWL_STYLE)); }
bool EditState::IsMultiLine() const { return (Style() & ES_MULTILINE) != 0; }
bool EditState::IsReadOnly() const { return (Style() & ES_READONLY) != 0; }
// Both the style and a character to show are needed; a multi-line edit shows its text even with
// ES_PASSWORD.
bool EditState::IsPassword() const { return (Style() & ES_PASSWORD) && !IsMultiLine() && passwordChar_ != 0; }
// Wrapping and horizontal scrolling exclude each other: either style that lets the text run
// sideways turns wrapping off.
bool EditState::WrapsWords() const { return IsMultiLine() && !(Style() & (ES_AUTOHSCROLL | WS_HSCROLL)); }

// ---- Text and selection -------------------------------------------------------------------

void EditState::Select(int anchor, int caret) {
  // Out-of-range positions are clamped, so EM_SETSEL may pass any numbers. Ending the typing run
  // makes the next typed character save an undo record of its own.
  const int length = static_cast<int>(text_.size());
  anchor_ = std::clamp(anchor, 0, length);
  caret_ = std::clamp(caret, 0, length);
  typingRun_ = false;
  ScrollCaretIntoView();
  Redraw();
}

// Replaces everything without applying the text limit or the case styles, and drops the undo
// record. The state is reset before AfterTextChange because that call scrolls by it and notifies
// the parent, which may query the control.
void EditState::SetText(const std::wstring& text) {
  text_ = text;
  anchor_ = caret_ = 0;
  undo_.reset();
  typingRun_ = false;
  modified_ = false;
  firstLine_ = 0;
  xOffset_ = 0;
  AfterTextChange();
}

std::wstring EditState::FilterInsert(std::wstring insert, Origin origin) {
  // Only user input is cut at the first line break in a single-line edit; text from EM_REPLACESEL
  // keeps its breaks.
  if (!IsMultiLine() && origin == Origin::User) insert = FirstLine(insert);
  if (Style() & ES_UPPERCASE) {
    for (wchar_t& c : insert) c = static_cast<wchar_t>(std::towupper(c));
  } else if (Style() & ES_LOWERCASE) {
    for (wchar_t& c : insert) c = static_cast<wchar_t>(std::towlower(c));
  }
  return insert;
}

// Puts `insert` over the selection, cut to the text limit (EN_MAXTEXT when cut).
// Returns false when nothing changed.
bool EditState::ReplaceSelection(std::wstring insert, bool canUndo, Origin origin) {
  insert = FilterInsert(std::move(insert), origin);
  const int start = SelectionStart();
  const int end = SelectionEnd();
  // The selected characters make room as they are replaced: limit 10, text 8 and selection 3 leave
  // 10 - (8 - 3) = 5. The result is negative when SetText has put in more than the limit, hence
  // the max with 0 below.
  const long long room = static_cast<long long>(limit_) - (static_cast<long long>(text_.size()) - (end - start));
  bool cut = false;
  if (static_cast<long long>(insert.size()) > room) {
    insert.resize(static_cast<size_t>(std::max(room, 0LL)));
    // A cut between "\r" and "\n" would leave a lone "\r", which the layout doesn't count as a
    // line break, so it goes as well.
    if (!insert.empty() && insert.back() == L'\r') insert.pop_back();
    cut = true;
  }
  // Deletions have an empty insert and skip this check, so text can be removed even when it
  // already overflows the view. Program inserts skip it too.
  if (origin == Origin::User && !insert.empty()) {
    const size_t fitting = FittingInsertLength(start, end, insert);
    if (fitting < insert.size()) {
      insert.resize(fitting);
      if (!insert.empty() && insert.back() == L'\r') insert.pop_back();
      cut = true;
    }
  }
  // Without a selection there is nothing left to change, so neither the undo record nor modified_
  // is touched. With a selection the code goes on, and an insert cut to nothing still removes the
  // selected text.
  if (insert.empty() && start == end) {
    if (cut) Notify(EN_MAXTEXT);
    return false;
  }
  // During a typing run the record from before its first character is kept, so one undo takes back
  // the whole run.
  if (canUndo && !typingRun_) SaveUndo();
  text_.replace(static_cast<size_t>(start), static_cast<size_t>(end - start), insert);
  anchor_ = caret_ = start + static_cast<int>(insert.size());
  modified_ = true;
  AfterTextChange();
  if (cut) Notify(EN_MAXTEXT);
  return true;
}

// How much of `insert` the view can take without ES_AUTOHSCROLL (single line:
// the text stays within the width) or ES_AUTOVSCROLL (multi-line: the lines
// stay within the height).
size_t EditState::FittingInsertLength(int start, int end, const std::wstring& insert) const {
  // Tries the whole insert first and then halves the range between a length that fits and one that
  // doesn't. For five characters of which three fit, it tests 2, 3 and 4 and returns 3. This
  // relies on a longer prefix never fitting where a shorter one fails.
  const DWORD style = Style();
  const bool bounded = IsMultiLine() ? !(style & ES_AUTOVSCROLL) : !(style & ES_AUTOHSCROLL);
  if (!bounded) return insert.size();
  const auto fits = [&](size_t count) {
    std::wstring candidate = text_;
    candidate.replace(static_cast<size_t>(start), static_cast<size_t>(end - start), insert.substr(0, count));
    return TextFitsView(candidate);
  };
  if (fits(insert.size())) return insert.size();
  size_t low = 0;
  size_t high = insert.size();
  while (low + 1 < high) {
    const size_t middle = (low + high) / 2;
    (fits(middle) ? low : high) = middle;
  }
  return fits(low) ? low : 0;
}

bool EditState::TextFitsView(const std::wstring& text) const {
  const RECT format = FormatRect();
  if (!IsMultiLine()) {
    // Measure returns no widths for an empty text, so back() on the result would be undefined.
    if (text.empty()) return true;
    const std::wstring shown = IsPassword() ? std::wstring(text.size(), passwordChar_) : text;
    return Measure(shown).back() <= format.right - format.left;
  }
  // A temporary layout answers the question for the candidate text and leaves layout_, which still
  // describes text_, unchanged. The wrap width must be worked out as in Relayout, or the two would
  // disagree on the number of lines.
  EditLayout layout;
  const int wrapWidth = WrapsWords() ? std::max<int>(1, format.right - format.left) : 0;
  layout.Rebuild(text, true, wrapWidth, [this](std::wstring_view line) { return Measure(line); });
  return layout.LineCount() <= VisibleLineCount();
}

void EditState::SaveUndo() { undo_ = UndoRecord{text_, anchor_, caret_}; }

// Swaps the text with the saved one, so a second undo redoes: from "abc" with "ab" saved, the
// first call shows "ab" and saves "abc", and the next one brings "abc" back.
void EditState::Undo() {
  if (!undo_) return;
  UndoRecord previous = std::move(*undo_);
  undo_ = UndoRecord{text_, anchor_, caret_};
  text_ = std::move(previous.text);
  anchor_ = std::clamp(previous.anchor, 0, static_cast<int>(text_.size()));
  caret_ = std::clamp(previous.caret, 0, static_cast<int>(text_.size()));
  typingRun_ = false;
  modified_ = true;
  AfterTextChange();
}

// Updates the layout and the view after the text changed: EN_UPDATE before the
// new text is shown, EN_CHANGE after.
void EditState::AfterTextChange() {
  // The layout comes first because ScrollCaretIntoView looks up the caret's line in it.
  Relayout();
  ScrollCaretIntoView();
  Notify(EN_UPDATE);
  Redraw();
  // Redraw only marks the window for painting; UpdateWindow paints it now, so that the text is on
  // the screen before EN_CHANGE goes out.
  UpdateWindow(hwnd_);
  Notify(EN_CHANGE);
}

// With `extend` the anchor stays and the selection grows or shrinks to the new caret. Any call
// ends the typing run, even one that leaves the caret where it was.
void EditState::MoveCaret(int position, bool extend) {
  caret_ = std::clamp(position, 0, static_cast<int>(text_.size()));
  if (!extend) anchor_ = caret_;
  typingRun_ = false;
  ScrollCaretIntoView();
  Redraw();
}

std::wstring EditState::SelectedText() const {
  return text_.substr(static_cast<size_t>(SelectionStart()), static_cast<size_t>(SelectionEnd() - SelectionStart()));
}

std::wstring EditState::DisplayText(int start, int length) const {
  // The mask has one character for each hidden one, so indexes still match. LineWidth, XOfChar,
  // CharFromX and PaintLine all go through here, which keeps clicks and caret in step with what is
  // drawn.
  if (IsPassword()) return std::wstring(static_cast<size_t>(length), passwordChar_);
  return text_.substr(static_cast<size_t>(start), static_cast<size_t>(length));
}

// ---- Layout and geometry ----------------------------------------------------------------

HFONT EditState::Font() const { return FontOrDefault(font_); }

// Never below 1, since VisibleLineCount and CharFromPoint divide by it.
int EditState::LineHeight() const {
  const TEXTMETRICW metrics = FontMetrics(hwnd_, Font());
  return std::max(1, static_cast<int>(metrics.tmHeight));
}

int EditState::AverageCharWidth() const {
  const TEXTMETRICW metrics = FontMetrics(hwnd_, Font());
  return std::max(1, static_cast<int>(metrics.tmAveCharWidth));
}

// Widths are kept per text, so appending to a long text measures only what is new.
std::vector<int> EditState::Measure(std::wstring_view text) const {
  std::vector<int> widths(text.size(), 0);
  if (text.empty()) return widths;
  // The key is the complete text, so a hit needs an exact match: after a keystroke the unchanged
  // lines are found and the edited one is measured again. The font is not part of the key, so
  // WM_SETFONT has to clear the cache.
  const std::wstring key(text);
  if (const auto found = widthCache_.find(key); found != widthCache_.end()) return found->second;
  if (widthCache_.size() >= kWidthCacheSize) widthCache_.clear();
  HDC dc = GetDC(hwnd_);
  HGDIOBJ old = SelectObject(dc, Font());
  SIZE size{};
  // Without a pointer for the number of fitting characters the maximum extent of 0 is ignored, and
  // the call fills in the cumulative width up to each character, the form EditLayout expects.
  GetTextExtentExPointW(dc, text.data(), static_cast<int>(text.size()), 0, nullptr, widths.data(), &size);
  SelectObject(dc, old);
  ReleaseDC(hwnd_, dc);
  widthCache_.emplace(key, widths);
  return widths;
}

void EditState::Relayout() {
  const RECT format = FormatRect();
  // At least 1, because EditLayout takes 0 as "don't wrap" and a very narrow window would suddenly
  // show whole lines.
  const int wrapWidth = WrapsWords() ? std::max<int>(1, format.right - format.left) : 0;
  layout_.Rebuild(text_, IsMultiLine(), wrapWidth, [this](std::wstring_view line) { return Measure(line); });
  // The new layout may have fewer lines than the old one. The horizontal offset is left alone
  // here; ScrollCaretIntoView corrects it.
  firstLine_ = std::clamp(firstLine_, 0, MaxFirstLine());
  UpdateScrollBars();
}

RECT EditState::FormatRect() const {
  // A rectangle set with EM_SETRECT replaces the whole calculation, margins included, until the
  // message comes with a null pointer.
  if (formatRect_) return *formatRect_;
  RECT client{};
  GetClientRect(hwnd_, &client);
  // A single line sits one pixel down where the edit has room below it; in
  // an edit only as tall as the font (a combo's) that pixel would cut the
  // glyphs' lowest row, where an underscore lies.
  const int top = IsMultiLine() || client.bottom - client.top <= LineHeight() ? 0 : 1;
  // The right edge never lies left of the left one: margins of 5 and 5 in a client 8 wide give a
  // rectangle of width 0, not -2.
  return RECT{client.left + leftMargin_, client.top + top, std::max(client.left + leftMargin_, client.right - rightMargin_),
              client.bottom};
}

int EditState::VisibleLineCount() const {
  const RECT format = FormatRect();
  // Counts whole lines only: a height of 50 with lines of 16 gives 3. A view lower than one line
  // still counts as 1, so paging and scrolling always have a step.
  return std::max(1, static_cast<int>((format.bottom - format.top) / LineHeight()));
}

int EditState::LineWidth(int line) const {
  const EditLine& entry = layout_.Line(line);
  if (entry.length == 0) return 0;
  return Measure(DisplayText(entry.start, entry.length)).back();
}

// Where the line's first character is drawn, in client coordinates.
int EditState::LineOriginX(int line) const {
  const RECT format = FormatRect();
  const int room = format.right - format.left;
  const DWORD align = Style() & (ES_CENTER | ES_RIGHT);
  int x = format.left;
  if (align == ES_RIGHT) x += std::max(0, room - LineWidth(line));
  if (align == ES_CENTER) x += std::max(0, (room - LineWidth(line)) / 2);
  return x - xOffset_;
}

int EditState::XOfChar(int line, int charIndex) const {
  const EditLine& entry = layout_.Line(line);
  // An index inside the line break is clamped to the line's end, where its caret is drawn.
  const int offset = std::clamp(charIndex - entry.start, 0, entry.length);
  if (offset == 0) return LineOriginX(line);
  return LineOriginX(line) + Measure(DisplayText(entry.start, offset)).back();
}

POINT EditState::PositionOfChar(int charIndex) const {
  const int line = layout_.LineFromChar(charIndex);
  // Lines above the view get a y above the format rectangle; the caret and EM_POSFROMCHAR take it
  // as it is.
  const int y = FormatRect().top + (line - firstLine_) * LineHeight();
  return POINT{XOfChar(line, charIndex), y};
}

// The character boundary nearest to `x` on `line`.
int EditState::CharFromX(int line, int x) const {
  const EditLine& entry = layout_.Line(line);
  if (entry.length == 0) return entry.start;
  const std::vector<int> widths = Measure(DisplayText(entry.start, entry.length));
  const int relative = x - LineOriginX(line);
  int previous = 0;
  for (int i = 0; i < entry.length; ++i) {
    const int width = widths[static_cast<size_t>(i)];
    // The boundary flips in the middle of each character: with widths 10 and 20, an x of 4 gives
    // the first position, 5 to 14 the second and 15 or more the third.
    if (relative < (previous + width) / 2) return entry.start + i;
    previous = width;
  }
  return entry.start + entry.length;
}

int EditState::CharFromPoint(POINT point) const {
  const RECT format = FormatRect();
  // Division rounds towards zero, so a point slightly above the text would count as row 0. The
  // explicit -1 picks the line before it, which lets a drag above the view scroll upwards through
  // MoveCaret.
  const int row = point.y < format.top ? -1 : (point.y - format.top) / LineHeight();
  const int line = std::clamp(firstLine_ + row, 0, layout_.LineCount() - 1);
  return CharFromX(line, point.x);
}

int EditState::WordStart(int position) const {
  // Goes back over white space first and then over the word: in "one two", position 7 leads to 4,
  // and 4 leads to 0.
  int index = position;
  while (index > 0 && !IsWordCharacter(text_[static_cast<size_t>(index - 1)])) --index;
  while (index > 0 && IsWordCharacter(text_[static_cast<size_t>(index - 1)])) --index;
  return index;
}

int EditState::WordEnd(int position) const {
  const int length = static_cast<int>(text_.size());
  // Passes the rest of the word and the white space behind it, so it stops at the start of the
  // next word: in "one two", position 0 leads to 4.
  int index = position;
  while (index < length && IsWordCharacter(text_[static_cast<size_t>(index)])) ++index;
  while (index < length && !IsWordCharacter(text_[static_cast<size_t>(index)])) ++index;
  return index;
}

// ---- Scrolling -----------------------------------------------------------------------------

void EditState::ScrollCaretIntoView() {
  const int line = LineOfCaret();
  if (IsMultiLine()) {
    const int visible = VisibleLineCount();
    if (line < firstLine_) firstLine_ = line;
    if (line >= firstLine_ + visible) firstLine_ = line - visible + 1;
  }
  if (!WrapsWords()) {
    const RECT format = FormatRect();
    const int room = std::max<int>(1, format.right - format.left);
    // XOfChar gives window coordinates with the scroll offset taken off. Adding it back gives the
    // caret's place in the unscrolled text, which can be compared with xOffset_.
    const int caretX = XOfChar(line, caret_) + xOffset_ - format.left;
    // The view jumps a quarter of its width further than needed, so that it doesn't scroll again
    // on every character. With room 100 and offset 200, a caret at 190 moves the offset to 165.
    if (caretX < xOffset_) xOffset_ = std::max(0, caretX - room / 4);
    if (caretX >= xOffset_ + room) xOffset_ = caretX - room + room / 4;
    // Takes back an offset that would leave a gap behind the widest line, for example after a
    // deletion: width 250, room 100 and offset 200 become 150. The one pixel added to caretX keeps
    // a caret at the very end visible.
    if (xOffset_ > 0 && MaxLineWidth() - xOffset_ < room) xOffset_ = std::max(0, std::max(MaxLineWidth(), caretX + 1) - room);
  }
  UpdateScrollBars();
  UpdateCaret();
}

bool EditState::ScrollLines(int lines) { return ScrollToLine(firstLine_ + lines); }

bool EditState::ScrollToLine(int line) {
  const int target = std::clamp(line, 0, MaxFirstLine());
  // The result tells whether the view really moved; OnScrollBar and the mouse wheel send
  // EN_VSCROLL only then.
  if (target == firstLine_) return false;
  firstLine_ = target;
  UpdateScrollBars();
  UpdateCaret();
  Redraw();
  return true;
}

bool EditState::ScrollHorizontally(int pixels) {
  const RECT format = FormatRect();
  const int room = format.right - format.left;
  // The end of the widest line can go no further left than the view's right edge, so callers may
  // pass a distance that is too large.
  const int target = std::clamp(xOffset_ + pixels, 0, std::max(0, MaxLineWidth() - room));
  if (target == xOffset_) return false;
  xOffset_ = target;
  UpdateScrollBars();
  UpdateCaret();
  Redraw();
  return true;
}

int EditState::MaxFirstLine() const {
  if (!IsMultiLine()) return 0;
  return std::max(0, layout_.LineCount() - VisibleLineCount());
}

int EditState::MaxLineWidth() const {
  int widest = 0;
  // Walks through all the lines on each call; for lines already measured, the width cache saves
  // the GDI call.
  for (int line = 0; line < layout_.LineCount(); ++line) widest = std::max(widest, LineWidth(line));
  return widest;
}

void EditState::UpdateScrollBars() {
  const DWORD style = Style();
  // Before WM_CREATE the frame is not laid out yet: a bar drawn then would land outside it.
  if (!created_ || !IsMultiLine() || !(style & (WS_VSCROLL | WS_HSCROLL))) return;
  const RECT format = FormatRect();
  SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 0, 0, 0, 0};
  if (style & WS_VSCROLL) {
    // Windows lets the thumb go up to nMax - nPage + 1. For 10 lines with 4 visible that is 9 - 4
    // + 1 = 6, the same as MaxFirstLine. The horizontal range below follows the same rule in
    // pixels.
    info.nMax = layout_.LineCount() - 1;
    info.nPage = static_cast<UINT>(VisibleLineCount());
    info.nPos = firstLine_;
    SetScrollInfo(hwnd_, SB_VERT, &info, TRUE);
  }
  if (style & WS_HSCROLL) {
    info.nMax = std::max(0, MaxLineWidth() - 1);
    info.nPage = static_cast<UINT>(std::max<int>(0, format.right - format.left));
    info.nPos = xOffset_;
    SetScrollInfo(hwnd_, SB_HORZ, &info, TRUE);
  }
}

void EditState::UpdateCaret() {
  // The system caret is shared by the windows of a thread, so without the focus it may belong to
  // another one and must not be moved.
  if (!focused_) return;
  const POINT position = PositionOfChar(caret_);
  SetCaretPos(position.x, position.y);
}

LRESULT EditState::OnScrollBar(UINT message, WORD code) {
  const bool vertical = message == WM_VSCROLL;
  SCROLLINFO info{sizeof(SCROLLINFO), SIF_TRACKPOS, 0, 0, 0, 0, 0};
  // A vertical page is one line less than the view, so that one line stays visible as a link
  // between the pages.
  const int page = vertical ? std::max(1, VisibleLineCount() - 1) : std::max(1, static_cast<int>(FormatRect().right - FormatRect().left));
  const int line = vertical ? 1 : AverageCharWidth();
  const int current = vertical ? firstLine_ : xOffset_;
  int target = current;
  switch (code) {
    case SB_LINEUP: target -= line; break;
    case SB_LINEDOWN: target += line; break;
    case SB_PAGEUP: target -= page; break;
    case SB_PAGEDOWN: target += page; break;
    case SB_TOP: target = 0; break;
    // MaxLineWidth is beyond the last possible offset; ScrollHorizontally clamps it.
    case SB_BOTTOM: target = vertical ? MaxFirstLine() : MaxLineWidth(); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
      // The position packed into the scroll message has just 16 bits; nTrackPos carries the full
      // value for long texts.
      GetScrollInfo(hwnd_, vertical ? SB_VERT : SB_HORZ, &info);
      target = info.nTrackPos;
      break;
    default: return 0;
  }
  // ScrollToLine takes a line to go to, ScrollHorizontally a distance, hence the subtraction.
  const bool moved = vertical ? ScrollToLine(target) : ScrollHorizontally(target - current);
  if (moved) Notify(vertical ? EN_VSCROLL : EN_HSCROLL);
  return 0;
}

// ---- Keys, characters, mouse and focus ------------------------------------------------

void EditState::OnKeyDown(UINT key) {
  const bool shift = KeyIsDown(VK_SHIFT);
  const bool control = KeyIsDown(VK_CONTROL);
  switch (key) {
    case VK_DELETE: DeleteForward(shift); return;
    case VK_INSERT:
      // Sent as messages rather than called directly, so that a subclass of the window sees these
      // commands like any other copy or paste.
      if (control) SendMessageW(hwnd_, WM_COPY, 0, 0);
      if (shift) SendMessageW(hwnd_, WM_PASTE, 0, 0);
      return;
    default: break;
  }
  if (const std::optional<int> target = CaretTarget(key, shift, control)) MoveCaret(*target, shift);
}

// Where a movement key takes the caret; page keys also scroll the view by a page.
std::optional<int> EditState::CaretTarget(UINT key, bool shift, bool control) {
  const int line = LineOfCaret();
  const EditLine& entry = layout_.Line(line);
  // A plain arrow key with a selection goes to the selection's edge and drops it, instead of
  // moving one character on from the caret.
  const bool collapse = !shift && !control && anchor_ != caret_;
  switch (key) {
    case VK_LEFT:
      if (collapse) return SelectionStart();
      return control ? WordStart(caret_) : CharBefore(caret_);
    case VK_RIGHT:
      if (collapse) return SelectionEnd();
      return control ? WordEnd(caret_) : CharAfter(caret_);
    case VK_UP:
    case VK_DOWN:
      if (!IsMultiLine()) return CaretTarget(key == VK_UP ? VK_LEFT : VK_RIGHT, shift, control);
      return PositionOnLine(line, line + (key == VK_UP ? -1 : 1));
    case VK_PRIOR:
    case VK_NEXT: {
      if (!IsMultiLine()) return std::nullopt;
      const int page = std::max(1, VisibleLineCount() - 1);
      const int target = std::clamp(line + (key == VK_PRIOR ? -page : page), 0, layout_.LineCount() - 1);
      // The view scrolls by as many lines as the caret moves, so the caret keeps its row on the
      // screen unless the text's start or end stops the view.
      ScrollLines(target - line);
      return PositionOnLine(line, target);
    }
    case VK_HOME: return control ? 0 : entry.start;
    case VK_END: return control ? static_cast<int>(text_.size()) : entry.start + entry.length;
    default: return std::nullopt;
  }
}

// The position on line `target` under the caret's x; above the first line the
// text's start, below the last its end.
int EditState::PositionOnLine(int line, int target) const {
  if (target < 0) return 0;
  if (target >= layout_.LineCount()) return static_cast<int>(text_.size());
  return CharFromX(target, XOfChar(line, caret_));
}

// One character back or forward; a "\r\n" pair counts as one.
int EditState::CharBefore(int position) const {
  // In "a\r\nb", position 3 leads to 1, so the caret never stops between the two characters of the
  // break.
  if (position >= 2 && text_.compare(static_cast<size_t>(position - 2), 2, L"\r\n") == 0) return position - 2;
  return std::max(position - 1, 0);
}

int EditState::CharAfter(int position) const {
  // At the text's end compare sees an empty piece and finds no match; a position beyond the end
  // would throw, so callers must pass a valid one.
  if (text_.compare(static_cast<size_t>(position), 2, L"\r\n") == 0) return position + 2;
  return std::min(position + 1, static_cast<int>(text_.size()));
}

void EditState::DeleteForward(bool cut) {
  if (IsReadOnly()) return;
  if (cut) {
    SendMessageW(hwnd_, WM_CUT, 0, 0);
    return;
  }
  // Without a selection the next character is selected and then removed like any other selection.
  // At the text's end the anchor stays put and ReplaceSelection finds nothing to do.
  if (anchor_ == caret_) anchor_ = CharAfter(caret_);
  typingRun_ = false;
  ReplaceSelection(L"", true, Origin::User);
}

void EditState::OnChar(wchar_t character) {
  switch (character) {
    // These shortcuts come before the read-only test, so that selecting all and copying work in a
    // read-only edit. Paste, cut and undo test for read-only themselves.
    case 0x01: Select(0, static_cast<int>(text_.size())); return;  // Ctrl+A
    case 0x03: SendMessageW(hwnd_, WM_COPY, 0, 0); return;         // Ctrl+C
    case 0x16: SendMessageW(hwnd_, WM_PASTE, 0, 0); return;        // Ctrl+V
    case 0x18: SendMessageW(hwnd_, WM_CUT, 0, 0); return;          // Ctrl+X
    case 0x1A: SendMessageW(hwnd_, WM_UNDO, 0, 0); return;         // Ctrl+Z
    default: break;
  }
  if (IsReadOnly()) return;
  if (character == L'\b') {
    if (anchor_ == caret_) {
      if (caret_ == 0) return;
      anchor_ = CharBefore(caret_);
    }
    typingRun_ = false;
    ReplaceSelection(L"", true, Origin::User);
    return;
  }
  std::wstring insert(1, character);
  if (character == L'\r' || character == L'\n') {
    if (!IsMultiLine()) return;
    // Return is stored as a pair whichever of the two characters arrives, so CharBefore and
    // CharAfter treat it as one step.
    insert = L"\r\n";
  } else if (character == L'\t') {
    if (!IsMultiLine()) return;
  } else if (character < 0x20 || character == 0x7F) {
    return;
  }
  // Applies to typed characters only, after Backspace has been dealt with; pasted text doesn't
  // come through here.
  if ((Style() & ES_NUMBER) && !(character >= L'0' && character <= L'9')) return;
  // Typing over a selection starts a new run, so the replaced text gets its own undo record. For
  // "abc" typed in one go, the first character saves the text and the flag set below keeps the
  // next two from saving again.
  const bool continues = typingRun_ && anchor_ == caret_;
  typingRun_ = continues;
  if (ReplaceSelection(insert, true, Origin::User)) typingRun_ = true;
}

void EditState::OnMouseDown(POINT point, bool shift, bool doubleClick) {
  // SetFocus delivers WM_SETFOCUS before it returns, so the system caret exists by the time
  // MoveCaret places it.
  if (GetFocus() != hwnd_) SetFocus(hwnd_);
  const int position = CharFromPoint(point);
  if (doubleClick) {
    // Takes the word alone, without the white space that WordStart and WordEnd would step over.
    // Between two spaces nothing is selected.
    int start = position;
    while (start > 0 && IsWordCharacter(text_[static_cast<size_t>(start - 1)])) --start;
    int end = position;
    while (end < static_cast<int>(text_.size()) && IsWordCharacter(text_[static_cast<size_t>(end)])) ++end;
    anchor_ = start;
    MoveCaret(end, true);
    return;
  }
  MoveCaret(position, shift);
  dragging_ = true;
  // With the capture, moves and the button's release arrive even when the pointer has left the
  // window, so a drag can extend past the edge.
  SetCapture(hwnd_);
}

void EditState::OnMouseMove(POINT point) {
  if (!dragging_) return;
  MoveCaret(CharFromPoint(point), true);
}

void EditState::OnSetFocus() {
  // Must be set before MakeCaret, because UpdateCaret does nothing without the focus.
  focused_ = true;
  MakeCaret();
  Redraw();
  Notify(EN_SETFOCUS);
}

void EditState::MakeCaret() {
  // Creating a caret destroys the previous one, so this also serves to change the height after a
  // new font. The caret starts hidden and is placed before it is shown.
  CreateCaret(hwnd_, nullptr, 1, LineHeight());
  UpdateCaret();
  ShowCaret(hwnd_);
}

void EditState::OnKillFocus() {
  focused_ = false;
  if (dragging_) {
    // Cleared before the release, because ReleaseCapture sends WM_CAPTURECHANGED back to this
    // window.
    dragging_ = false;
    ReleaseCapture();
  }
  DestroyCaret();
  Redraw();
  Notify(EN_KILLFOCUS);
}

// ---- Painting ------------------------------------------------------------------------------

void EditState::OnPaint() {
  PAINTSTRUCT paint{};
  HDC dc = BeginPaint(hwnd_, &paint);
  const bool enabled = IsWindowEnabled(hwnd_);
  const UINT colorMessage = (IsReadOnly() || !enabled) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT;
  HBRUSH brush = ControlColorBrush(hwnd_, dc, colorMessage);
  RECT client{};
  GetClientRect(hwnd_, &client);
  HBRUSH own = backgroundColor_ ? CreateSolidBrush(*backgroundColor_) : nullptr;
  // Covers the whole client area, margins included, since WM_ERASEBKGND erases nothing. Only the
  // brush made here is deleted; the other one is just borrowed.
  FillRect(dc, &client, own ? own : brush);
  if (own) DeleteObject(own);
  const RECT format = FormatRect();
  // Limits the text to the height of the format rectangle, so that a partly visible line doesn't
  // run below it. The sides stay open up to the client's edges.
  IntersectClipRect(dc, client.left, format.top, client.right, format.bottom);
  HGDIOBJ oldFont = SelectObject(dc, Font());
  SetBkMode(dc, TRANSPARENT);
  // The colour is read back from the device context, where handling the colour message may have
  // set it. A colour from SetTextColor wins over it, but a disabled edit stays grey.
  COLORREF textColor = enabled ? GetTextColor(dc) : GetSysColor(COLOR_GRAYTEXT);
  if (enabled && textColor_) textColor = *textColor_;
  const bool showSelection = focused_ || (Style() & ES_NOHIDESEL);
  // One line more than the whole ones that fit, for the line cut off at the bottom.
  const int last = std::min(layout_.LineCount(), firstLine_ + VisibleLineCount() + 1);
  for (int line = firstLine_; line < last; ++line) PaintLine(dc, line, textColor, showSelection);
  if (text_.empty()) PaintCueBanner(dc);
  PaintCaret(dc);
  SelectObject(dc, oldFont);
  EndPaint(hwnd_, &paint);
}

void EditState::PaintLine(HDC dc, int line, COLORREF textColor, bool showSelection) {
  const EditLine& entry = layout_.Line(line);
  const int y = FormatRect().top + (line - firstLine_) * LineHeight();
  const int x = LineOriginX(line);
  const std::wstring shown = DisplayText(entry.start, entry.length);
  ::SetTextColor(dc, textColor);
  TextOutW(dc, x, y, shown.c_str(), static_cast<int>(shown.size()));
  // The selection is cut to this line: for a line from 5 to 10 and a selection from 8 to 20, the
  // band covers 8 to 10. A selected line break shows no band.
  const int selStart = std::max(SelectionStart(), entry.start);
  const int selEnd = std::min(SelectionEnd(), entry.start + entry.length);
  if (!showSelection || selStart >= selEnd) return;
  const int left = XOfChar(line, selStart);
  const int right = XOfChar(line, selEnd);
  RECT band{left, y, right, y + LineHeight()};
  FillRect(dc, &band, GetSysColorBrush(COLOR_HIGHLIGHT));
  ::SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
  // The whole line has been drawn already; the selected part is drawn once more over the band in
  // the highlight colour.
  const std::wstring selected = DisplayText(selStart, selEnd - selStart);
  TextOutW(dc, left, y, selected.c_str(), static_cast<int>(selected.size()));
}

void EditState::PaintCueBanner(HDC dc) {
  if (cueBanner_.empty() || (focused_ && !cueWhenFocused_)) return;
  const RECT format = FormatRect();
  ::SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  TextOutW(dc, format.left, format.top, cueBanner_.c_str(), static_cast<int>(cueBanner_.size()));
}

void EditState::PaintCaret(HDC dc) {
  qw::CaretState caret{};
  if (!focused_ || !qw::CurrentCaret(&caret) || caret.hwnd != hwnd_ || !caret.visible) return;
  // Comes last in OnPaint, so that it inverts the finished text and highlight instead of being
  // painted over.
  PatBlt(dc, caret.position.x, caret.position.y, caret.size.cx, caret.size.cy, DSTINVERT);
}

// ---- Clipboard -----------------------------------------------------------------------------

bool EditState::Copy() {
  // A password never reaches the clipboard. WM_CUT relies on the false result here to leave the
  // text in place.
  if (IsPassword() || anchor_ == caret_) return false;
  return PutClipboardText(hwnd_, SelectedText());
}

void EditState::Paste() {
  if (IsReadOnly()) return;
  std::wstring text = ClipboardText(hwnd_);
  // Cut here as well, before the test for empty: a paste that begins with a line break then does
  // nothing in a single-line edit, instead of deleting the selection.
  if (!IsMultiLine()) text = FirstLine(text);
  if (text.empty()) return;
  typingRun_ = false;
  ReplaceSelection(std::move(text), true, Origin::User);
}

void EditState::Clear() {
  if (IsReadOnly() || anchor_ == caret_) return;
  typingRun_ = false;
  ReplaceSelection(L"", true, Origin::User);
}

// ---- Messages ------------------------------------------------------------------------------

LRESULT EditState::GetText(WPARAM size, LPWSTR buffer) const {
  if (!buffer || size == 0) return 0;
  // The size includes the terminator: a buffer of 5 takes 4 characters of a longer text, and 4 is
  // returned.
  const size_t count = std::min(text_.size(), static_cast<size_t>(size) - 1);
  std::copy_n(text_.c_str(), count, buffer);
  buffer[count] = L'\0';
  return static_cast<LRESULT>(count);
}

// The first WORD of the buffer holds its size in characters; no terminator is added.
LRESULT EditState::GetLine(int line, LPWSTR buffer) const {
  if (!buffer) return 0;
  const int index = IsMultiLine() ? line : 0;
  if (index < 0 || index >= layout_.LineCount()) return 0;
  WORD capacity = 0;
  // The size must be read before the copy, which overwrites the same bytes.
  std::memcpy(&capacity, buffer, sizeof(capacity));
  const EditLine& entry = layout_.Line(index);
  const int count = std::min(static_cast<int>(capacity), entry.length);
  std::copy_n(text_.c_str() + entry.start, count, buffer);
  // A terminator is written only when there is room: a line of 4 in a buffer of 10 gets one, a
  // line of 10 or more doesn't, so callers must go by the returned count.
  if (count < capacity) buffer[count] = L'\0';
  return count;
}

LRESULT EditState::LineIndex(int line) const {
  const int index = line < 0 ? LineOfCaret() : line;
  if (index >= layout_.LineCount()) return -1;
  return layout_.Line(index).start;
}

LRESULT EditState::LineLength(int charIndex) const {
  if (!IsMultiLine()) return static_cast<LRESULT>(text_.size());
  if (charIndex < 0) {
    if (anchor_ == caret_) return 0;
    const EditLine& first = layout_.Line(layout_.LineFromChar(SelectionStart()));
    const EditLine& last = layout_.Line(layout_.LineFromChar(SelectionEnd()));
    // For a negative index the result is the number of unselected characters on the lines the
    // selection touches. With "hello" and "world" on two lines and 2 to 9 selected, that is 2
    // before it and 3 after it, so 5.
    return (SelectionStart() - first.start) + (last.start + last.length - SelectionEnd());
  }
  if (charIndex > static_cast<int>(text_.size())) return 0;
  return layout_.Line(layout_.LineFromChar(charIndex)).length;
}

LRESULT EditState::SetMargins(WPARAM which, LPARAM margins) {
  // The request for margins from the font gives one pixel here, whatever the font is.
  const int left = LOWORD(margins) == EC_USEFONTINFO ? 1 : LOWORD(margins);
  const int right = HIWORD(margins) == EC_USEFONTINFO ? 1 : HIWORD(margins);
  if (which & EC_LEFTMARGIN) leftMargin_ = left;
  if (which & EC_RIGHTMARGIN) rightMargin_ = right;
  Relayout();
  Redraw();
  return 0;
}

LRESULT EditState::SetPasswordChar(wchar_t character) {
  if (IsMultiLine()) return 0;
  passwordChar_ = character;
  const DWORD style = Style();
  // The style is kept in step with the character, since IsPassword asks for both; a zero character
  // shows the text again.
  SetWindowLongW(hwnd_, GWL_STYLE, static_cast<LONG>(character ? (style | ES_PASSWORD) : (style & ~ES_PASSWORD)));
  Relayout();
  Redraw();
  return 0;
}

// A multi-line edit that breaks lines on Return still leaves Tab and Esc to
// the dialog: Tab moves on and Esc closes the dialog, as in any other field.
LRESULT EditState::GetDlgCode(const MSG* pending) const {
  LRESULT code = DLGC_HASSETSEL | DLGC_WANTCHARS | DLGC_WANTARROWS;
  // The pending message may be null when the caller asks in general; the edit then claims all keys
  // if it wants Return.
  const bool dialogKey = pending && pending->message == WM_KEYDOWN &&
                         (pending->wParam == VK_TAB || pending->wParam == VK_ESCAPE);
  if (IsMultiLine() && (Style() & ES_WANTRETURN) && !dialogKey) code |= DLGC_WANTALLKEYS;
  return code;
}

// An empty value goes back to the brush that the colour message supplies.
void EditState::SetBackgroundColor(std::optional<COLORREF> color) {
  backgroundColor_ = color;
  Redraw();
}

void EditState::SetTextColor(std::optional<COLORREF> color) {
  textColor_ = color;
  Redraw();
}

void EditState::SetChangeNotifications(bool change, bool update) {
  notifyChange_ = change;
  notifyUpdate_ = update;
}

void EditState::Notify(UINT code) {
  // Muting applies to these two codes alone; focus, scroll and EN_MAXTEXT notifications still go
  // out.
  if (code == EN_CHANGE && !notifyChange_) return;
  if (code == EN_UPDATE && !notifyUpdate_) return;
  NotifyCommand(hwnd_, code);
}

void EditState::Redraw() { InvalidateRect(hwnd_, nullptr, TRUE); }

LRESULT EditState::HandleEditMessage(UINT message, WPARAM wParam, LPARAM lParam, bool* handled) {
  *handled = true;
  const int length = static_cast<int>(text_.size());
  switch (message) {
    case EM_GETSEL:
      if (wParam) *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(SelectionStart());
      if (lParam) *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(SelectionEnd());
      // The packed result has 16 bits for each end, so larger positions read as 65535; the two
      // pointers receive the full values.
      return MAKELRESULT(std::min(SelectionStart(), 0xFFFF), std::min(SelectionEnd(), 0xFFFF));
    case EM_SETSEL: {
      const int start = static_cast<int>(wParam);
      const int end = static_cast<int>(lParam);
      // A start of -1 drops the selection at the caret, while a negative end means the text's end,
      // so 0 and -1 select everything.
      if (start == -1) {
        Select(caret_, caret_);
      } else {
        Select(start, end < 0 ? length : end);
      }
      return 0;
    }
    case EM_REPLACESEL:
      // As program input this skips the cut to the view and to the first line, but the text limit
      // and the case styles still apply.
      if (lParam) ReplaceSelection(reinterpret_cast<LPCWSTR>(lParam), wParam != 0, Origin::Program);
      return 0;
    case EM_SCROLLCARET: ScrollCaretIntoView(); Redraw(); return TRUE;
    case EM_LINESCROLL:
      if (!IsMultiLine()) return FALSE;
      ScrollHorizontally(static_cast<int>(wParam) * AverageCharWidth());
      ScrollLines(static_cast<int>(lParam));
      return TRUE;
    case EM_SCROLL: {
      if (!IsMultiLine()) return FALSE;
      const int before = firstLine_;
      OnScrollBar(WM_VSCROLL, static_cast<WORD>(wParam));
      // Reports the lines actually scrolled, which may be fewer than asked for at either end of
      // the text.
      return MAKELRESULT(static_cast<WORD>(firstLine_ - before), TRUE);
    }
    case EM_GETLINECOUNT: return IsMultiLine() ? layout_.LineCount() : 1;
    case EM_GETLINE: return GetLine(static_cast<int>(wParam), reinterpret_cast<LPWSTR>(lParam));
    case EM_LINEINDEX: return IsMultiLine() ? LineIndex(static_cast<int>(wParam)) : (static_cast<int>(wParam) <= 0 ? 0 : -1);
    case EM_LINELENGTH: return LineLength(static_cast<int>(wParam));
    case EM_LINEFROMCHAR:
      if (!IsMultiLine()) return 0;
      return layout_.LineFromChar(static_cast<int>(wParam) < 0 ? SelectionStart() : static_cast<int>(wParam));
    case EM_GETFIRSTVISIBLELINE:
      // A single-line edit answers with its first visible character instead of a line.
      return IsMultiLine() ? firstLine_ : CharFromX(0, FormatRect().left);
    case EM_GETMODIFY: return modified_;
    case EM_SETMODIFY: modified_ = wParam != 0; return 0;
    case EM_CANUNDO: return undo_.has_value();
    case EM_UNDO:
    case WM_UNDO:
      if (!undo_ || IsReadOnly()) return FALSE;
      Undo();
      return TRUE;
    // The typing run has to end with the record; otherwise the next typed character would count as
    // part of it and save nothing to undo to.
    case EM_EMPTYUNDOBUFFER: undo_.reset(); typingRun_ = false; return 0;
    // Zero lifts the limit. Text that is already longer stays as it is; the limit counts at the
    // next insert.
    case EM_LIMITTEXT: limit_ = wParam == 0 ? kUnlimited : static_cast<int>(std::min<WPARAM>(wParam, kUnlimited)); return 0;
    case EM_GETLIMITTEXT: return limit_;
    case EM_SETPASSWORDCHAR: return SetPasswordChar(static_cast<wchar_t>(wParam));
    case EM_GETPASSWORDCHAR: return (Style() & ES_PASSWORD) ? passwordChar_ : 0;
    case EM_SETREADONLY:
      SetWindowLongW(hwnd_, GWL_STYLE, static_cast<LONG>(wParam ? (Style() | ES_READONLY) : (Style() & ~ES_READONLY)));
      Redraw();
      return TRUE;
    case EM_SETMARGINS: return SetMargins(wParam, lParam);
    case EM_GETMARGINS: return MAKELRESULT(leftMargin_, rightMargin_);
    case EM_GETRECT:
      if (lParam) *reinterpret_cast<RECT*>(lParam) = FormatRect();
      return 0;
    case EM_SETRECT:
    case EM_SETRECTNP:
      if (lParam) formatRect_ = *reinterpret_cast<const RECT*>(lParam);
      else formatRect_.reset();
      Relayout();
      if (message == EM_SETRECT) Redraw();
      return 0;
    case EM_POSFROMCHAR: {
      // The text's length itself is valid: it is the position behind the last character.
      if (static_cast<int>(wParam) < 0 || static_cast<int>(wParam) > length) return -1;
      const POINT point = PositionOfChar(static_cast<int>(wParam));
      return MAKELRESULT(static_cast<WORD>(point.x), static_cast<WORD>(point.y));
    }
    case EM_CHARFROMPOS: {
      const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      const int index = CharFromPoint(point);
      return MAKELRESULT(static_cast<WORD>(index), static_cast<WORD>(layout_.LineFromChar(index)));
    }
    case EM_SETCUEBANNER:
      if (IsMultiLine()) return FALSE;
      cueBanner_ = lParam ? reinterpret_cast<LPCWSTR>(lParam) : L"";
      cueWhenFocused_ = wParam != 0;
      Redraw();
      return TRUE;
    case EM_GETCUEBANNER: {
      auto* buffer = reinterpret_cast<LPWSTR>(wParam);
      if (!buffer || lParam <= 0) return FALSE;
      const size_t count = std::min(cueBanner_.size(), static_cast<size_t>(lParam) - 1);
      std::copy_n(cueBanner_.c_str(), count, buffer);
      buffer[count] = L'\0';
      return TRUE;
    }
    default:
      *handled = false;
      return 0;
  }
}

LRESULT EditState::Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  bool handled = false;
  const LRESULT result = HandleEditMessage(message, wParam, lParam, &handled);
  if (handled) return result;
  switch (message) {
    case WM_CREATE:
      // Set before Relayout, so that this first pass after creation already sets up the scroll
      // bars.
      created_ = true;
      Relayout();
      return 0;
    case WM_SETTEXT:
      SetText(lParam ? reinterpret_cast<LPCWSTR>(lParam) : L"");
      return TRUE;
    case WM_GETTEXT: return GetText(wParam, reinterpret_cast<LPWSTR>(lParam));
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(text_.size());
    case WM_SETFONT:
      font_ = reinterpret_cast<HFONT>(wParam);
      // The cached widths belong to the old font and would be found again under the same texts.
      widthCache_.clear();
      Relayout();
      if (focused_) MakeCaret();
      if (LOWORD(lParam)) Redraw();
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(font_);
    case WM_GETDLGCODE: return GetDlgCode(reinterpret_cast<const MSG*>(lParam));
    case WM_SIZE: Relayout(); ScrollCaretIntoView(); Redraw(); return 0;
    // Wrapping and the scroll bars depend on the style bits, so a change of style needs a new
    // layout.
    case WM_STYLECHANGED: Relayout(); Redraw(); return 0;
    case WM_ENABLE: Redraw(); return 0;
    case WM_PAINT: OnPaint(); return 0;
    // Claims the background as erased; OnPaint fills it in the same pass as the text, which avoids
    // flicker.
    case WM_ERASEBKGND: return 1;
    case WM_SETFOCUS: OnSetFocus(); return 0;
    case WM_KILLFOCUS: OnKillFocus(); return 0;
    case WM_KEYDOWN: OnKeyDown(static_cast<UINT>(wParam)); return 0;
    case WM_CHAR: OnChar(static_cast<wchar_t>(wParam)); return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      OnMouseDown(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, (wParam & MK_SHIFT) != 0,
                  message == WM_LBUTTONDBLCLK);
      return 0;
    case WM_MOUSEMOVE: OnMouseMove(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}); return 0;
    case WM_LBUTTONUP:
      if (dragging_) {
        dragging_ = false;
        ReleaseCapture();
      }
      return 0;
    case WM_CAPTURECHANGED: dragging_ = false; return 0;
    case WM_MOUSEWHEEL:
      if (!IsMultiLine()) return 0;
      // A delta of 120 is one notch away from the user and gives -3 lines, so the view moves up;
      // -240 gives 6 lines down.
      if (ScrollLines(-GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA * kWheelLines)) Notify(EN_VSCROLL);
      return 0;
    case WM_VSCROLL:
    case WM_HSCROLL: return OnScrollBar(message, LOWORD(wParam));
    case WM_COPY: Copy(); return 0;
    case WM_CUT:
      // The selection is deleted only after it has reached the clipboard, so a clipboard that is
      // in use costs no text.
      if (!IsReadOnly() && Copy()) Clear();
      return 0;
    case WM_PASTE: Paste(); return 0;
    case WM_CLEAR: Clear(); return 0;
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

}  // namespace qc
