/*
 * Implements the window procedure of a tree view: control messages are tried first, then general
 * window messages, and both act on a TreeModel that owns the items. Relayout only marks geometry
 * stale, and EnsureLayout brings scroll limits up to date before painting, input or hit testing.
 * Notifications run the owner's code synchronously, and that code can send messages back, so
 * handles are kept across many of these calls and looked up again. The caret, hot, drop, tip and
 * insert mark pointers refer straight to nodes, and ForgetNode clears them before a node is freed.
 */
#include "treeview/TreeView.h"

#include "qc/ControlFont.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <cwctype>

#include "qc/ControlClass.h"
#include "qc/ControlNotify.h"

namespace qc {
namespace {

// CS_DBLCLKS is what makes Windows send the double-click messages that Handle passes to
// OnDoubleClick.
const ControlClass kTreeViewRegistration{WC_TREEVIEWW, StatefulProc<TreeView>, CS_DBLCLKS};

constexpr int kLabelMargin = 2;
constexpr int kIconGap = 2;
constexpr int kButtonSize = 9;
constexpr int kLineScrollPixels = 10;
constexpr int kWheelLines = 3;
constexpr UINT kItemFields = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM;

// Compares lower-cased characters one by one; when one string is a prefix of the other, the
// shorter sorts first, so "ab" comes before "ABC". Strings that differ in case alone compare as 0.
int CompareTextNoCase(const std::wstring& a, const std::wstring& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const wint_t ca = std::towlower(a[i]);
    const wint_t cb = std::towlower(b[i]);
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Walks up from the parent, so a node does not count as its own descendant, and a null node gives
// false.
bool IsDescendant(const TreeNode* node, const TreeNode* ancestor) {
  for (const TreeNode* p = node ? node->parent : nullptr; p; p = p->parent) {
    if (p == ancestor) return true;
  }
  return false;
}

// A null node leaves the record zeroed with an empty mask, which tells the owner that there is no
// such item. Text is not included in the record.
void FillItemRecord(TVITEMW* record, const TreeNode* node) {
  *record = TVITEMW{};
  if (!node) return;
  record->mask = kItemFields | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  record->hItem = node->handle;
  record->state = node->state;
  record->lParam = node->lParam;
  record->iImage = node->image;
  record->iSelectedImage = node->selectedImage;
}

POINT PointFromLParam(LPARAM lParam) { return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

// Right and bottom edges are outside, so neighbouring cells share no point and an empty rectangle
// contains none.
bool Inside(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

}  // namespace

TreeView::TreeView(HWND hwnd, const CREATESTRUCTW* /*create*/) : hwnd_(hwnd) {}

// Frees just the objects created here. ownCheckBoxes_ remembers the built-in list even after
// stateImages_ was pointed at a caller's list, which is not destroyed.
TreeView::~TreeView() {
  if (boldFont_) DeleteObject(boldFont_);
  if (ownCheckBoxes_) ImageList_Destroy(ownCheckBoxes_);
}

LRESULT TreeView::Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  bool handled = true;
  const LRESULT result = HandleTreeMessage(message, wParam, lParam, &handled);
  if (handled) return result;
  switch (message) {
    case WM_CREATE:
      if (GetWindowLongW(hwnd, GWL_STYLE) & TVS_CHECKBOXES) stateImages_ = ownCheckBoxes_ = MakeCheckBoxImages();
      if (!(GetWindowLongW(hwnd, GWL_STYLE) & TVS_NOTOOLTIPS)) {
        tooltip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                                   0, 0, 0, 0, hwnd, nullptr, nullptr, nullptr);
        if (tooltip_) {
          ownTooltip_ = true;
          TTTOOLINFOW tool{};
          tool.cbSize = sizeof(tool);
          // The window handle serves as the tool id, so the whole tree is one tool. TTF_SUBCLASS
          // is not set, which is why UpdateTip has to relay mouse messages itself.
          tool.uFlags = TTF_IDISHWND | TTF_TRANSPARENT;
          tool.hwnd = hwnd;
          tool.uId = reinterpret_cast<UINT_PTR>(hwnd);
          tool.lpszText = const_cast<LPWSTR>(L"");
          SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
        }
      }
      return 0;
    case WM_DESTROY:
      if (ownTooltip_ && IsWindow(tooltip_)) DestroyWindow(tooltip_);
      tooltip_ = nullptr;
      // DeleteItem refuses to work while deleting_ is set, so the flag is cleared for this last
      // pass, in which the owner gets a delete notification for each remaining item.
      deleting_ = false;
      DeleteItem(TVI_ROOT);
      deleting_ = true;  // no item is added or removed from here on
      return 0;
    case WM_PAINT: {
      // Layout can clamp top_ and scrollX_, and Paint places the rows from both, so it has to come
      // first.
      EnsureLayout();
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      Paint(dc, ps.rcPaint);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      // Claims the erase without doing it, because Paint fills the update area itself; erasing
      // here as well would cause flicker.
      return 1;
    case WM_SIZE:
      Relayout();
      EnsureLayout();
      return 0;
    case WM_SETFONT:
      font_ = reinterpret_cast<HFONT>(wParam);
      // The bold font is derived from the previous font, so it is dropped here and BoldFont builds
      // a new one when next needed. font_ itself is not deleted, as it belongs to the sender.
      if (boldFont_) DeleteObject(boldFont_);
      boldFont_ = nullptr;
      ForgetMeasurements();
      Relayout();
      if (LOWORD(lParam)) Redraw();
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(font_);
    case WM_SETREDRAW:
      // While redraw_ is off, Redraw and EnsureLayout do nothing and layoutDirty_ stays set. A
      // long run of inserts therefore costs one layout after drawing is switched back on.
      redraw_ = wParam != 0;
      if (redraw_) {
        Relayout();
        Redraw();
      }
      return 0;
    case WM_GETDLGCODE:
      // Keeps a dialog from using the arrow keys to move the focus. Tab and Enter are not claimed,
      // so a dialog still handles those.
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_ENABLE:
      Redraw();
      return 0;
    case WM_SETFOCUS:
      NotifySimple(NM_SETFOCUS);
      Redraw();
      return 0;
    case WM_KILLFOCUS:
      NotifySimple(NM_KILLFOCUS);
      Redraw();
      return 0;
    case WM_STYLECHANGED:
      if (wParam == static_cast<WPARAM>(GWL_STYLE)) {
        const auto* change = reinterpret_cast<const STYLESTRUCT*>(lParam);
        if ((change->styleNew & TVS_CHECKBOXES) && !stateImages_) stateImages_ = ownCheckBoxes_ = MakeCheckBoxImages();
        ForgetMeasurements();
        Relayout();
      }
      return 0;
    case WM_VSCROLL:
      EnsureLayout();
      OnScroll(SB_VERT, wParam);
      return 0;
    case WM_HSCROLL:
      EnsureLayout();
      OnScroll(SB_HORZ, wParam);
      return 0;
    case WM_MOUSEWHEEL:
      EnsureLayout();
      OnMouseWheel(wParam);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      EnsureLayout();
      // A null node takes the current row's tip down before the press is acted on.
      UpdateTip(nullptr, message, wParam, lParam);
      OnButtonDown(message, lParam);
      return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
      EnsureLayout();
      UpdateTip(nullptr, message, wParam, lParam);
      OnButtonUp(message, lParam);
      return 0;
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
      EnsureLayout();
      OnDoubleClick(message, lParam);
      return 0;
    case WM_MOUSEMOVE:
      EnsureLayout();
      OnMouseMove(wParam, lParam);
      return 0;
    case WM_MOUSELEAVE:
      // Leave tracking ends once this message was sent; clearing the flag lets the next mouse move
      // request it again.
      trackingLeave_ = false;
      SetHot(nullptr);
      return 0;
    case WM_CAPTURECHANGED:
      // lParam is the window that gains the capture. If it is another one, the press is abandoned
      // and a later button release counts for nothing.
      if (reinterpret_cast<HWND>(lParam) != hwnd) pressButton_ = 0;
      return 0;
    case WM_KEYDOWN:
      EnsureLayout();
      OnKeyDown(wParam);
      return 0;
    case WM_CHAR:
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

// Zero is a valid answer to many of these messages, so the result cannot show that a message was
// unknown. The default branch reports that through *handled, and Handle then goes on to its own
// switch.
LRESULT TreeView::HandleTreeMessage(UINT message, WPARAM wParam, LPARAM lParam, bool* handled) {
  switch (message) {
    case TVM_INSERTITEMW:
      return reinterpret_cast<LRESULT>(InsertItem(reinterpret_cast<const TVINSERTSTRUCTW*>(lParam)));
    case TVM_DELETEITEM:
      return DeleteItem(reinterpret_cast<HTREEITEM>(lParam));
    case TVM_EXPAND: {
      TreeNode* node = model_.Find(reinterpret_cast<HTREEITEM>(lParam));
      return node && Expand(node, static_cast<UINT>(wParam), false);
    }
    case TVM_GETITEMRECT:
      EnsureLayout();
      return GetItemRect(reinterpret_cast<RECT*>(lParam), wParam != 0);
    case TVM_GETCOUNT:
      return model_.Count();
    case TVM_GETINDENT:
      return indent_;
    case TVM_SETINDENT:
      indent_ = std::max(static_cast<int>(wParam), 0);
      Relayout();
      return TRUE;
    case TVM_GETIMAGELIST:
      return reinterpret_cast<LRESULT>(wParam == TVSIL_STATE ? stateImages_
                                                             : (wParam == TVSIL_NORMAL ? normalImages_ : nullptr));
    case TVM_SETIMAGELIST: {
      HIMAGELIST* slot = wParam == TVSIL_STATE ? &stateImages_ : (wParam == TVSIL_NORMAL ? &normalImages_ : nullptr);
      if (!slot) return 0;
      HIMAGELIST old = *slot;
      *slot = reinterpret_cast<HIMAGELIST>(lParam);
      // Icon sizes feed the default row height, so the cached height must go. The old list is
      // returned to the caller and not destroyed.
      ForgetMeasurements();
      Relayout();
      return reinterpret_cast<LRESULT>(old);
    }
    case TVM_GETNEXTITEM:
      EnsureLayout();
      return reinterpret_cast<LRESULT>(GetNextItem(reinterpret_cast<HTREEITEM>(lParam), static_cast<UINT>(wParam)));
    case TVM_SELECTITEM:
      EnsureLayout();
      return SelectItem(static_cast<UINT>(wParam), reinterpret_cast<HTREEITEM>(lParam));
    case TVM_GETITEMW:
      return GetItem(reinterpret_cast<TVITEMW*>(lParam));
    case TVM_SETITEMW:
      return SetItem(reinterpret_cast<const TVITEMW*>(lParam));
    case TVM_GETITEMSTATE: {
      TreeNode* node = model_.Find(reinterpret_cast<HTREEITEM>(wParam));
      return node ? (node->state & static_cast<UINT>(lParam)) : 0;
    }
    case TVM_GETVISIBLECOUNT:
      return PageRows();
    case TVM_HITTEST:
      EnsureLayout();
      return reinterpret_cast<LRESULT>(HitTest(reinterpret_cast<TVHITTESTINFO*>(lParam)));
    case TVM_SORTCHILDREN:
      return SortChildren(reinterpret_cast<HTREEITEM>(lParam), wParam != 0);
    case TVM_SORTCHILDRENCB:
      return SortChildrenCB(reinterpret_cast<const TVSORTCB*>(lParam), wParam != 0);
    case TVM_ENSUREVISIBLE: {
      EnsureLayout();
      TreeNode* node = model_.Find(reinterpret_cast<HTREEITEM>(lParam));
      return node && EnsureVisible(node);
    }
    case TVM_SETITEMHEIGHT: {
      const int old = ItemHeight();
      // The cast keeps the sign: -1 arrives as 0xFFFF, becomes -1 again and is stored as 0, which
      // brings back the computed default height. Without TVS_NONEVENHEIGHT an odd height is
      // lowered by one, so 21 becomes 20, while 1 is kept.
      int height = static_cast<int>(static_cast<SHORT>(LOWORD(wParam)));
      if (height > 1 && (height & 1) && !(GetWindowLongW(hwnd_, GWL_STYLE) & TVS_NONEVENHEIGHT)) --height;
      customItemHeight_ = height <= 0 ? 0 : height;
      Relayout();
      return old;
    }
    case TVM_GETITEMHEIGHT:
      return ItemHeight();
    case TVM_SETBKCOLOR: {
      const COLORREF old = background_;
      background_ = static_cast<COLORREF>(lParam);
      Redraw();
      return static_cast<LRESULT>(old == CLR_NONE ? static_cast<COLORREF>(-1) : old);
    }
    case TVM_GETBKCOLOR:
      return static_cast<LRESULT>(background_ == CLR_NONE ? static_cast<COLORREF>(-1) : background_);
    case TVM_SETTEXTCOLOR: {
      const COLORREF old = text_;
      text_ = static_cast<COLORREF>(lParam);
      Redraw();
      return static_cast<LRESULT>(old == CLR_NONE ? static_cast<COLORREF>(-1) : old);
    }
    case TVM_GETTEXTCOLOR:
      return static_cast<LRESULT>(text_ == CLR_NONE ? static_cast<COLORREF>(-1) : text_);
    case TVM_SETLINECOLOR: {
      // CLR_DEFAULT is resolved when read and not when stored, so the lines follow a later change
      // of the system colour.
      const COLORREF old = line_ == CLR_DEFAULT ? GetSysColor(COLOR_GRAYTEXT) : line_;
      line_ = static_cast<COLORREF>(lParam);
      Redraw();
      return static_cast<LRESULT>(old);
    }
    case TVM_GETLINECOLOR:
      return static_cast<LRESULT>(line_ == CLR_DEFAULT ? GetSysColor(COLOR_GRAYTEXT) : line_);
    case TVM_SETINSERTMARK: {
      TreeNode* node = model_.Find(reinterpret_cast<HTREEITEM>(lParam));
      // A handle that is not null but matches no item is refused and the old mark stays. A null
      // handle removes the mark.
      if (lParam && !node) return FALSE;
      insertMark_ = node;
      insertMarkAfter_ = wParam != 0;
      Redraw();
      return TRUE;
    }
    case TVM_SETINSERTMARKCOLOR: {
      const COLORREF old = insertMarkColor_;
      insertMarkColor_ = static_cast<COLORREF>(lParam);
      return static_cast<LRESULT>(old);
    }
    case TVM_GETINSERTMARKCOLOR:
      return static_cast<LRESULT>(insertMarkColor_);
    case TVM_GETTOOLTIPS:
      return reinterpret_cast<LRESULT>(tooltip_);
    case TVM_SETTOOLTIPS: {
      HWND old = tooltip_;
      tooltip_ = reinterpret_cast<HWND>(wParam);
      // A tooltip supplied from outside is not destroyed in WM_DESTROY. Resetting tipNode_ makes
      // the next move over an item send its text to the new window.
      ownTooltip_ = false;
      tipNode_ = nullptr;
      return reinterpret_cast<LRESULT>(old);
    }
    case TVM_SETEXTENDEDSTYLE: {
      const DWORD old = extendedStyle_;
      // A zero mask means that all bits are replaced. Otherwise only masked bits change: with
      // style 5, mask 4 and value 0 the result is 1.
      const DWORD mask = wParam ? static_cast<DWORD>(wParam) : ~0u;
      extendedStyle_ = (extendedStyle_ & ~mask) | (static_cast<DWORD>(lParam) & mask);
      return old;
    }
    case TVM_GETEXTENDEDSTYLE:
      return extendedStyle_;
    case TVM_EDITLABELW:
    case TVM_GETEDITCONTROL:
      return 0;
    case TVM_ENDEDITLABELNOW:
      return FALSE;
    default:
      *handled = false;
      return 0;
  }
}

// ---- Items ---------------------------------------------------------------------

HTREEITEM TreeView::InsertItem(const TVINSERTSTRUCTW* insert) {
  // During a deletion the owner's handler runs inside the model's loop over children. An insert
  // from there could add to the list being emptied or link below a node about to be freed.
  if (!insert || deleting_) return nullptr;
  TreeNode* parent = model_.FindParent(insert->hParent);
  if (!parent) return nullptr;
  const TVITEMW& item = insert->item;
  std::wstring text;
  const bool callback = (item.mask & TVIF_TEXT) && item.pszText == LPSTR_TEXTCALLBACKW;
  // TVIF_TEXT with a null pointer gives an item with empty text.
  if ((item.mask & TVIF_TEXT) && item.pszText && !callback) text = item.pszText;
  // Used for TVI_SORT. The new item has no handle yet, so the owner could not be asked about it
  // and its stored text is compared; siblings with callback text are asked for theirs.
  auto byText = [this](const TreeNode& a, const TreeNode& b) {
    return CompareTextNoCase(a.text, b.textCallback ? DisplayText(const_cast<TreeNode*>(&b)) : b.text) < 0;
  };
  TreeNode* node = model_.Insert(parent, insert->hInsertAfter, std::move(text), callback, byText);
  if (!node) return nullptr;
  if (item.mask & TVIF_IMAGE) node->image = item.iImage;
  if (item.mask & TVIF_SELECTEDIMAGE) node->selectedImage = item.iSelectedImage;
  if (item.mask & TVIF_PARAM) node->lParam = item.lParam;
  if (item.mask & TVIF_CHILDREN) node->children = item.cChildren;
  // Image 1 is the unchecked box. It is set before the caller's state is merged in, so a stateMask
  // that covers the image bits can override it.
  if (GetWindowLongW(hwnd_, GWL_STYLE) & TVS_CHECKBOXES) node->state = INDEXTOSTATEIMAGEMASK(1);
  if (item.mask & TVIF_STATE) {
    // Selection has to go through Select, which keeps TVIS_SELECTED and caret_ in step.
    // TVIS_EXPANDEDONCE is left to Expand, which uses it to decide whether to notify.
    const UINT mask = item.stateMask & ~(TVIS_SELECTED | TVIS_EXPANDEDONCE);
    model_.SetState(node, item.state, mask);
  }
  Relayout();
  return node->handle;
}

// Deletes one subtree, or every item for null and TVI_ROOT. If the caret is inside the subtree,
// its successor is picked while the links still exist: next sibling, then previous sibling, then
// parent. With siblings a, b, c and the caret below b, deleting b selects c. No successor is
// chosen when everything is deleted.
BOOL TreeView::DeleteItem(HTREEITEM handle) {
  if (deleting_) return FALSE;
  const bool everything = !handle || handle == TVI_ROOT;
  TreeNode* node = everything ? model_.Root() : model_.Find(handle);
  if (!node) return FALSE;
  TreeNode* replacement = nullptr;
  if (!everything && caret_ && (caret_ == node || IsDescendant(caret_, node))) {
    replacement = node->next ? node->next : node->previous;
    if (!replacement && node->parent != model_.Root()) replacement = node->parent;
  }
  // Delete notifications run before the successor is selected, so it is remembered by handle and
  // looked up again afterwards.
  const HTREEITEM replacementHandle = replacement ? replacement->handle : nullptr;
  const bool caretLost = caret_ && (everything || caret_ == node || IsDescendant(caret_, node));
  deleting_ = true;
  model_.Delete(node, [this](TreeNode& gone) {
    // The pointers are cleared before the owner hears of the deletion, so a query for the caret
    // from its handler no longer returns the dying item. The item's handle still resolves until
    // the handler returns.
    ForgetNode(gone);
    NotifyTreeView(TVN_DELETEITEMW, TVC_UNKNOWN, &gone, nullptr);
  });
  deleting_ = false;
  if (everything) top_ = scrollX_ = 0;
  Relayout();
  if (caretLost) {
    if (TreeNode* next = model_.Find(replacementHandle)) Select(next, TVC_UNKNOWN);
  }
  return TRUE;
}

void TreeView::ForgetNode(const TreeNode& node) {
  if (caret_ == &node) caret_ = nullptr;
  if (dropTarget_ == &node) dropTarget_ = nullptr;
  if (hot_ == &node) hot_ = nullptr;
  if (insertMark_ == &node) insertMark_ = nullptr;
  if (tipNode_ == &node) tipNode_ = nullptr;
}

BOOL TreeView::GetItem(TVITEMW* item) {
  if (!item) return FALSE;
  TreeNode* node = model_.Find(item->hItem);
  if (!node) return FALSE;
  if ((item->mask & TVIF_TEXT) && item->pszText && item->pszText != LPSTR_TEXTCALLBACKW && item->cchTextMax > 0) {
    const std::wstring text = DisplayText(node);
    // cchTextMax includes the terminator: with room for 5 characters, "Folder" is returned as
    // "Fold" plus the null.
    const size_t count = std::min(text.size(), static_cast<size_t>(item->cchTextMax - 1));
    std::wmemcpy(item->pszText, text.data(), count);
    item->pszText[count] = L'\0';
  }
  if (item->mask & TVIF_IMAGE) item->iImage = node->image;
  if (item->mask & TVIF_SELECTEDIMAGE) item->iSelectedImage = node->selectedImage;
  if (item->mask & TVIF_PARAM) item->lParam = node->lParam;
  // An empty stateMask returns the full state instead of nothing.
  if (item->mask & TVIF_STATE) item->state = item->stateMask ? (node->state & item->stateMask) : node->state;
  if (item->mask & TVIF_CHILDREN) {
    // The callback marker is returned as it stands, without asking the owner; otherwise the answer
    // is 0 or 1, not a number of children.
    item->cChildren = node->children == I_CHILDRENCALLBACK ? I_CHILDRENCALLBACK : (HasChildren(node) ? 1 : 0);
  }
  return TRUE;
}

BOOL TreeView::SetItem(const TVITEMW* item) {
  if (!item) return FALSE;
  TreeNode* node = model_.Find(item->hItem);
  if (!node) return FALSE;
  // Zero marks the width as not measured, which relies on fontGeneration_ being nonzero. This is
  // done for state changes too, because TVIS_BOLD alters the width.
  node->widthGeneration = 0;
  if (item->mask & TVIF_TEXT) {
    node->textCallback = item->pszText == LPSTR_TEXTCALLBACKW;
    node->text = (!node->textCallback && item->pszText) ? item->pszText : L"";
  }
  if (item->mask & TVIF_IMAGE) node->image = item->iImage;
  if (item->mask & TVIF_SELECTEDIMAGE) node->selectedImage = item->iSelectedImage;
  if (item->mask & TVIF_PARAM) node->lParam = item->lParam;
  if (item->mask & TVIF_CHILDREN) node->children = item->cChildren;
  if (item->mask & TVIF_STATE) model_.SetState(node, item->state, item->stateMask);
  Relayout();
  return TRUE;
}

HTREEITEM TreeView::GetNextItem(HTREEITEM handle, UINT code) {
  TreeNode* node = model_.Find(handle);
  TreeNode* found = nullptr;
  // Rows also refreshes node->row, which the visible-item cases below read directly, so this call
  // has to stay ahead of the switch.
  const auto& rows = model_.Rows();
  switch (code & 0xF) {
    case TVGN_ROOT:
      found = model_.Root()->firstChild;
      break;
    case TVGN_NEXT:
      found = node ? node->next : nullptr;
      break;
    case TVGN_PREVIOUS:
      found = node ? node->previous : nullptr;
      break;
    case TVGN_PARENT:
      found = node && node->parent != model_.Root() ? node->parent : nullptr;
      break;
    case TVGN_CHILD:
      if (node) {
        found = node->firstChild;
      } else if (!handle || handle == TVI_ROOT) {
        found = model_.Root()->firstChild;
      }
      break;
    case TVGN_FIRSTVISIBLE:
      found = model_.RowAt(top_);
      break;
    case TVGN_NEXTVISIBLE:
      // A hidden item has row -1. Without the check, -1 + 1 would give row 0 and return the first
      // item of the tree.
      found = node && node->row >= 0 ? model_.RowAt(node->row + 1) : nullptr;
      break;
    case TVGN_PREVIOUSVISIBLE:
      found = node && node->row > 0 ? model_.RowAt(node->row - 1) : nullptr;
      break;
    case TVGN_DROPHILITE:
      found = dropTarget_;
      break;
    case TVGN_CARET:
      found = caret_;
      break;
    case TVGN_LASTVISIBLE:
      // This is the last row of the expanded tree, which may lie well below the window's edge.
      found = rows.empty() ? nullptr : rows.back();
      break;
    default:
      break;
  }
  return found ? found->handle : nullptr;
}

BOOL TreeView::SelectItem(UINT code, HTREEITEM handle) {
  TreeNode* node = model_.Find(handle);
  // A null handle passes, as it clears the caret or the drop target; a handle that no longer
  // resolves is refused.
  if (handle && !node) return FALSE;
  switch (code & ~TVSI_NOSINGLEEXPAND) {
    case TVGN_CARET:
      return Select(node, TVC_UNKNOWN);
    case TVGN_DROPHILITE:
      SetDropTarget(node);
      return TRUE;
    case TVGN_FIRSTVISIBLE:
      if (!node) return FALSE;
      // Opens collapsed ancestors so that the item gets a row before SetTop uses it. SetTop limits
      // the value, so an item near the end may stop short of the top edge.
      EnsureVisible(node);
      SetTop(model_.RowOf(node));
      return TRUE;
    default:
      return FALSE;
  }
}

// Moves the caret, with the owner able to veto through a nonzero answer to TVN_SELCHANGING.
// Selecting the current caret succeeds without any notification. The node is held by handle across
// the first notification, and false is returned if it has vanished by then.
bool TreeView::Select(TreeNode* node, UINT action) {
  if (node == caret_) return true;
  const HTREEITEM wanted = node ? node->handle : nullptr;
  if (NotifyTreeView(TVN_SELCHANGINGW, action, caret_, node)) return false;
  node = model_.Find(wanted);  // the owner may have deleted it meanwhile
  if (wanted && !node) return false;
  TreeNode* old = caret_;
  if (old) old->state &= ~TVIS_SELECTED;
  caret_ = node;
  if (node) {
    node->state |= TVIS_SELECTED;
    EnsureVisible(node);
  }
  NotifyTreeView(TVN_SELCHANGEDW, action, old, caret_);
  Redraw();
  return true;
}

// Moves the highlight bit from the old target to the new one; null just clears it. While a target
// is set, PaintRow does not highlight the selected item.
void TreeView::SetDropTarget(TreeNode* node) {
  if (dropTarget_) dropTarget_->state &= ~TVIS_DROPHILITED;
  dropTarget_ = node;
  if (node) node->state |= TVIS_DROPHILITED;
  Redraw();
}

BOOL TreeView::SortChildren(HTREEITEM parent, bool recurse) {
  TreeNode* node = model_.FindParent(parent);
  if (!node) return FALSE;
  // The casts are needed because DisplayText can store an owner's answer in the node. Items whose
  // text stays a callback are asked for it at each comparison, so sorting them is costly.
  model_.SortChildren(node, recurse, [this](const TreeNode& a, const TreeNode& b) {
    return CompareTextNoCase(DisplayText(const_cast<TreeNode*>(&a)), DisplayText(const_cast<TreeNode*>(&b))) < 0;
  });
  Relayout();
  return TRUE;
}

BOOL TreeView::SortChildrenCB(const TVSORTCB* sort, bool recurse) {
  if (!sort || !sort->lpfnCompare) return FALSE;
  TreeNode* node = model_.FindParent(sort->hParent);
  if (!node) return FALSE;
  const PFNTVCOMPARE compare = sort->lpfnCompare;
  const LPARAM value = sort->lParam;
  // The callback receives the lParam values of the two items, not their handles, and a negative
  // result puts the first one ahead.
  model_.SortChildren(node, recurse, [compare, value](const TreeNode& a, const TreeNode& b) {
    return compare(a.lParam, b.lParam, value) < 0;
  });
  Relayout();
  return TRUE;
}

// Fails for an item below a collapsed ancestor. An item that is merely scrolled out of view
// succeeds, with coordinates outside the client area.
BOOL TreeView::GetItemRect(RECT* rect, bool labelOnly) {
  if (!rect) return FALSE;
  HTREEITEM handle = nullptr;
  std::memcpy(&handle, rect, sizeof(handle));  // callers put the item in the rectangle's first bytes
  TreeNode* node = model_.Find(handle);
  if (!node || model_.RowOf(node) < 0) return FALSE;
  const RowLayout layout = Layout(node);
  *rect = labelOnly ? layout.label : layout.row;
  return TRUE;
}

HTREEITEM TreeView::HitTest(TVHITTESTINFO* info) {
  if (!info) return nullptr;
  RECT client;
  GetClientRect(hwnd_, &client);
  const POINT p = info->pt;
  info->flags = 0;
  info->hItem = nullptr;
  // Outside the client area the flags can combine: a point above and to the left sets both
  // TVHT_ABOVE and TVHT_TOLEFT, and no item is returned.
  if (p.y < client.top) info->flags |= TVHT_ABOVE;
  if (p.y >= client.bottom) info->flags |= TVHT_BELOW;
  if (p.x < client.left) info->flags |= TVHT_TOLEFT;
  if (p.x >= client.right) info->flags |= TVHT_TORIGHT;
  if (info->flags) return nullptr;
  TreeNode* node = NodeAtY(p.y);
  if (!node) {
    info->flags = TVHT_NOWHERE;
    return nullptr;
  }
  const RowLayout layout = Layout(node);
  // The button cell lies left of the state icon, so it is tested before the plain indent test
  // would claim it. The remaining cells run left to right, so comparing right edges is enough.
  // With no state icon, a 16 pixel image and the item starting at 40, the icon cell ends at 58: x
  // = 50 hits the icon and x = 58 the label.
  if (Inside(layout.button, p)) {
    const bool button = (GetWindowLongW(hwnd_, GWL_STYLE) & TVS_HASBUTTONS) && HasChildren(node);
    info->flags = button ? TVHT_ONITEMBUTTON : TVHT_ONITEMINDENT;
  } else if (p.x < layout.stateIcon.left) {
    info->flags = TVHT_ONITEMINDENT;
  } else if (p.x < layout.stateIcon.right) {
    info->flags = TVHT_ONITEMSTATEICON;
  } else if (p.x < layout.icon.right) {
    info->flags = TVHT_ONITEMICON;
  } else if (p.x < layout.label.right) {
    info->flags = TVHT_ONITEMLABEL;
  } else {
    info->flags = TVHT_ONITEMRIGHT;
  }
  info->hItem = node->handle;
  return node->handle;
}

// Expands, collapses or toggles one item, and can also delete its children on collapse. A toggle
// is first turned into one of the two plain operations. The owner may veto through
// TVN_ITEMEXPANDING, and since its handlers may delete the item, the node is looked up again after
// notifications.
bool TreeView::Expand(TreeNode* node, UINT code, bool byUser) {
  UINT operation = code & TVE_TOGGLE;
  const bool reset = (code & TVE_COLLAPSERESET) != 0;
  const bool expanded = (node->state & TVIS_EXPANDED) != 0;
  if (operation == TVE_TOGGLE) operation = expanded ? TVE_COLLAPSE : TVE_EXPAND;
  // An item already open reports success and one without children failure. HasChildren also
  // accepts an item that is only declared to have children, so its owner can insert them while
  // handling the expanding notification.
  if (operation == TVE_EXPAND && (expanded || !HasChildren(node))) return expanded;
  // A collapsed item needs no work unless a reset is asked for, because its hidden children still
  // have to be deleted then.
  if (operation == TVE_COLLAPSE && !expanded && !reset) return true;
  if (operation != TVE_EXPAND && operation != TVE_COLLAPSE) return false;
  // Messages tell the owner only until the item was first expanded; the user always does.
  const bool notify = byUser || !(node->state & TVIS_EXPANDEDONCE);
  const HTREEITEM handle = node->handle;
  if (notify && NotifyTreeView(TVN_ITEMEXPANDINGW, operation, nullptr, node)) return false;
  node = model_.Find(handle);
  if (!node) return false;
  if (operation == TVE_EXPAND) {
    model_.SetState(node, TVIS_EXPANDED | TVIS_EXPANDEDONCE, TVIS_EXPANDED | TVIS_EXPANDEDONCE);
  } else {
    model_.SetState(node, 0, TVIS_EXPANDED);
    // The caret would end up on a hidden row, so it moves to the collapsed item. This comes before
    // the reset below, while the caret's node still exists.
    if (caret_ && IsDescendant(caret_, node)) Select(node, byUser ? TVC_BYMOUSE : TVC_UNKNOWN);
    if (reset && !deleting_) {
      deleting_ = true;
      model_.DeleteChildren(node, [this](TreeNode& gone) {
        ForgetNode(gone);
        NotifyTreeView(TVN_DELETEITEMW, TVC_UNKNOWN, &gone, nullptr);
      });
      deleting_ = false;
      // With the bit cleared, the next expansion notifies the owner again, which gives it the
      // chance to refill the item.
      node->state &= ~TVIS_EXPANDEDONCE;
    }
  }
  Relayout();
  node = model_.Find(handle);
  if (notify && node) NotifyTreeView(TVN_ITEMEXPANDEDW, operation, nullptr, node);
  return true;
}

// Opens collapsed ancestors from the outermost inwards, then scrolls as little as possible. With
// 10 rows per page and top_ at 0, row 12 sets top_ to 3 and becomes the last full row. Returns
// false if the item is gone or an ancestor stayed closed, for example after a veto.
bool TreeView::EnsureVisible(TreeNode* node) {
  std::vector<TreeNode*> ancestors;
  for (TreeNode* p = node->parent; p && p != model_.Root(); p = p->parent) ancestors.push_back(p);
  const HTREEITEM handle = node->handle;
  for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it) {
    if (!((*it)->state & TVIS_EXPANDED)) Expand(*it, TVE_EXPAND, false);
  }
  node = model_.Find(handle);
  if (!node) return false;
  const int row = model_.RowOf(node);
  if (row < 0) return false;
  const int page = std::max(PageRows(), 1);
  if (row < top_) {
    SetTop(row);
  } else if (row >= top_ + page) {
    SetTop(row - page + 1);
  }
  return true;
}

void TreeView::ToggleCheck(TreeNode* node) {
  // The state image index sits in bits 12 to 15, so state 0x2000 means image 2, the checked box.
  // Index 0 has no box and is left alone; 1 becomes 2, and any other value becomes 1.
  const UINT index = (node->state & TVIS_STATEIMAGEMASK) >> 12;
  if (index == 0) return;
  model_.SetState(node, INDEXTOSTATEIMAGEMASK(index == 1 ? 2 : 1), TVIS_STATEIMAGEMASK);
  Redraw();
}

// ---- Owner-supplied values -----------------------------------------------------------

std::wstring TreeView::DisplayText(TreeNode* node) {
  if (!node->textCallback) return node->text;
  NMTVDISPINFOW info{};
  WCHAR buffer[260] = {};
  info.item.mask = TVIF_TEXT;
  info.item.hItem = node->handle;
  info.item.state = node->state;
  info.item.lParam = node->lParam;
  info.item.pszText = buffer;
  info.item.cchTextMax = static_cast<int>(std::size(buffer));
  NotifyParent(hwnd_, &info.hdr, TVN_GETDISPINFOW);
  std::wstring text;
  if (info.item.pszText && info.item.pszText != LPSTR_TEXTCALLBACKW) {
    // The owner may fill the buffer or point pszText at a string of its own, and either way the
    // text is copied at once. The length limit covers a buffer filled to its end without a
    // terminator.
    text = info.item.pszText == buffer ? std::wstring(buffer, wcsnlen(buffer, std::size(buffer)))
                                       : std::wstring(info.item.pszText);
  }
  // With this flag the owner asks for the text to be kept, so it is not asked again. The lookup
  // confirms that the item survived the notification before it is written to.
  if ((info.item.mask & TVIF_DI_SETITEM) && model_.Find(info.item.hItem) == node) {
    node->text = text;
    node->textCallback = false;
  }
  return text;
}

// A callback image is asked for on each call and not stored. If the owner leaves the record
// untouched, the result is image 0.
int TreeView::DisplayImage(TreeNode* node, bool selected) {
  const int stored = selected ? node->selectedImage : node->image;
  if (stored != I_IMAGECALLBACK) return stored;
  NMTVDISPINFOW info{};
  info.item.mask = selected ? TVIF_SELECTEDIMAGE : TVIF_IMAGE;
  info.item.hItem = node->handle;
  info.item.state = node->state;
  info.item.lParam = node->lParam;
  NotifyParent(hwnd_, &info.hdr, TVN_GETDISPINFOW);
  return selected ? info.item.iSelectedImage : info.item.iImage;
}

// Real child nodes decide first, then the owner's callback answer, then the declared number. An
// item declared with 1 child but holding none yet counts as having children. I_CHILDRENAUTO is
// negative, so such an item without nodes yields false.
bool TreeView::HasChildren(TreeNode* node) {
  if (node->firstChild) return true;
  if (node->children == I_CHILDRENCALLBACK) {
    NMTVDISPINFOW info{};
    info.item.mask = TVIF_CHILDREN;
    info.item.hItem = node->handle;
    info.item.lParam = node->lParam;
    NotifyParent(hwnd_, &info.hdr, TVN_GETDISPINFOW);
    return info.item.cChildren > 0;
  }
  return node->children > 0;
}

int TreeView::TextWidth(TreeNode* node) {
  // Callback text may differ from one call to the next, so its width is measured each time. Stored
  // text is measured once per font generation.
  if (!node->textCallback && node->widthGeneration == fontGeneration_) return node->textWidth;
  const std::wstring text = DisplayText(node);
  HDC dc = GetDC(hwnd_);
  // Bold text is wider, so the font must match the one PaintRow selects, or labels and hit areas
  // would not fit the text.
  HGDIOBJ old = SelectObject(dc, (node->state & TVIS_BOLD) ? BoldFont() : Font());
  SIZE size{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(hwnd_, dc);
  node->textWidth = size.cx;
  node->widthGeneration = fontGeneration_;
  return size.cx;
}

// ---- Notifications ---------------------------------------------------------------

LRESULT TreeView::NotifyTreeView(UINT code, UINT action, TreeNode* oldNode, TreeNode* newNode, POINT drag) {
  NMTREEVIEWW info{};
  info.action = action;
  FillItemRecord(&info.itemOld, oldNode);
  FillItemRecord(&info.itemNew, newNode);
  info.ptDrag = drag;
  return NotifyParent(hwnd_, &info.hdr, code);
}

LRESULT TreeView::NotifySimple(UINT code) {
  NMHDR header{};
  return NotifyParent(hwnd_, &header, code);
}

// ---- Geometry and scrolling -------------------------------------------------------

void TreeView::ForgetMeasurements() {
  defaultItemHeight_ = 0;
  // Raising the generation outdates each stored width at once, without visiting the nodes.
  ++fontGeneration_;
}

// A height set by message wins, then the cached default. Otherwise the font height plus 3 is
// raised to the tallest icon: a 16 pixel font gives 19, or 32 with 32 pixel images. The result is
// at least 1, because PageRows and NodeAtY divide by it.
int TreeView::ItemHeight() {
  if (customItemHeight_ > 0) return customItemHeight_;
  if (defaultItemHeight_ > 0) return defaultItemHeight_;
  const TEXTMETRICW metrics = FontMetrics(hwnd_, Font());
  int height = metrics.tmHeight + 3;
  int cx = 0;
  int cy = 0;
  if (normalImages_ && ImageList_GetIconSize(normalImages_, &cx, &cy)) height = std::max(height, cy);
  if (stateImages_ && ImageList_GetIconSize(stateImages_, &cx, &cy)) height = std::max(height, cy);
  defaultItemHeight_ = std::max(height, 1);
  return defaultItemHeight_;
}

int TreeView::PageRows() {
  RECT client;
  GetClientRect(hwnd_, &client);
  // Counts whole rows only: 100 pixels at a row height of 19 give 5. The result is 0 when the
  // window is lower than one row, so callers that need a step raise it to 1.
  return std::max(0, static_cast<int>(client.bottom - client.top)) / ItemHeight();
}

int TreeView::LevelLeft(const TreeNode* node) {
  const LONG style = GetWindowLongW(hwnd_, GWL_STYLE);
  const bool rootCell = (style & TVS_LINESATROOT) && (style & (TVS_HASLINES | TVS_HASBUTTONS));
  // The extra cell makes room for lines and buttons of top-level items. With it and an indent of
  // 19, level 0 starts at 19 and level 2 at 57, less the horizontal scroll offset.
  return (node->level + (rootCell ? 1 : 0)) * indent_ - scrollX_;
}

// Builds the cells of a row from left to right, each starting where the last one ended; a missing
// icon gets zero width. For level 1 with a root cell, indent 19, a 16 pixel image and text 50
// wide, the button spans 19 to 38, the icon 38 to 56 and the label 56 to 110. Painting, hit
// testing and scroll width all use this, so they agree.
TreeView::RowLayout TreeView::Layout(TreeNode* node) {
  RowLayout layout{};
  RECT client;
  GetClientRect(hwnd_, &client);
  const int height = ItemHeight();
  const int y = (model_.RowOf(node) - top_) * height;
  layout.row = RECT{0, y, client.right, y + height};
  int x = LevelLeft(node);
  layout.button = RECT{x - indent_, y, x, y + height};
  int cx = 0;
  int cy = 0;
  const bool hasState = stateImages_ && (node->state & TVIS_STATEIMAGEMASK) &&
                        ImageList_GetIconSize(stateImages_, &cx, &cy);
  layout.stateIcon = RECT{x, y, x + (hasState ? cx : 0), y + height};
  x = layout.stateIcon.right;
  const bool hasIcon = normalImages_ && ImageList_GetIconSize(normalImages_, &cx, &cy);
  layout.icon = RECT{x, y, x + (hasIcon ? cx + kIconGap : 0), y + height};
  x = layout.icon.right;
  layout.label = RECT{x, y, x + TextWidth(node) + 2 * kLabelMargin, y + height};
  return layout;
}

TreeNode* TreeView::NodeAtY(int y) {
  // Integer division rounds towards zero, so without this check y = -5 would be taken for the top
  // row.
  if (y < 0) return nullptr;
  return model_.RowAt(top_ + y / ItemHeight());
}

void TreeView::Relayout() {
  layoutDirty_ = true;
  Redraw();
}

void TreeView::EnsureLayout() {
  if (!layoutDirty_ || !redraw_) return;
  // Cleared before the work, because text callbacks in UpdateScrollBars can bring messages from
  // the owner back here. With the flag still set they would start the same work again, and
  // clearing it afterwards would wipe out a Relayout they had caused.
  layoutDirty_ = false;
  UpdateScrollBars();
}

void TreeView::UpdateScrollBars() {
  const LONG style = GetWindowLongW(hwnd_, GWL_STYLE);
  const int rows = static_cast<int>(model_.Rows().size());
  const int page = PageRows();
  top_ = std::clamp(top_, 0, std::max(0, rows - page));
  RECT client;
  GetClientRect(hwnd_, &client);
  int width = 0;
  if (!(style & (TVS_NOHSCROLL | TVS_NOSCROLL))) {
    // Label edges come shifted by the current scroll offset, so it is added back to get the width
    // of the content. Each row of the expanded tree is measured, not just those on screen.
    for (TreeNode* node : model_.Rows()) width = std::max(width, static_cast<int>(Layout(node).label.right) + scrollX_);
  }
  scrollX_ = std::clamp(scrollX_, 0, std::max(0, width - static_cast<int>(client.right)));
  if (style & TVS_NOSCROLL) return;
  SCROLLINFO info{};
  info.cbSize = sizeof(info);
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  // nMax is inclusive: 30 rows with 10 per page give 29, so the largest position is 29 - 10 + 1 =
  // 20, the same limit that top_ is clamped to. A range of zero hides the bar when everything
  // fits.
  info.nMax = rows > page ? rows - 1 : 0;
  info.nPage = rows > page ? page : 0;
  info.nPos = top_;
  SetScrollInfo(hwnd_, SB_VERT, &info, TRUE);
  if (style & TVS_NOHSCROLL) return;
  info.nMax = width > client.right ? width - 1 : 0;
  info.nPage = width > client.right ? client.right : 0;
  info.nPos = scrollX_;
  SetScrollInfo(hwnd_, SB_HORZ, &info, TRUE);
}

// Accepts any value and limits it so that the last page stays filled, which lets callers pass
// targets beyond either end.
void TreeView::SetTop(int top) {
  const int rows = static_cast<int>(model_.Rows().size());
  top = std::clamp(top, 0, std::max(0, rows - PageRows()));
  if (top == top_) return;
  top_ = top;
  if (!(GetWindowLongW(hwnd_, GWL_STYLE) & TVS_NOSCROLL)) SetScrollPos(hwnd_, SB_VERT, top_, TRUE);
  Redraw();
}

void TreeView::SetScrollX(int x) {
  SCROLLINFO info{};
  info.cbSize = sizeof(info);
  info.fMask = SIF_RANGE | SIF_PAGE;
  int limit = 0;
  if (GetScrollInfo(hwnd_, SB_HORZ, &info) && info.nPage > 0) {
    // The limit comes from the values UpdateScrollBars last gave the bar, which saves measuring
    // the rows again. A content width of 500 in a 300 pixel window gives 499 - 0 + 1 - 300 = 200.
    // Without a horizontal range the limit is 0.
    limit = std::max(0, info.nMax - info.nMin + 1 - static_cast<int>(info.nPage));
  }
  x = std::clamp(x, 0, limit);
  if (x == scrollX_) return;
  scrollX_ = x;
  SetScrollPos(hwnd_, SB_HORZ, scrollX_, TRUE);
  Redraw();
}

void TreeView::OnScroll(int bar, WPARAM wParam) {
  SCROLLINFO info{};
  info.cbSize = sizeof(info);
  info.fMask = SIF_ALL;
  GetScrollInfo(hwnd_, bar, &info);
  const bool vertical = bar == SB_VERT;
  const int position = vertical ? top_ : scrollX_;
  const int line = vertical ? 1 : kLineScrollPixels;
  RECT client;
  GetClientRect(hwnd_, &client);
  const int page = vertical ? std::max(PageRows(), 1) : std::max(static_cast<int>(client.right), 1);
  int target = position;
  // The horizontal scroll codes have the same values as the vertical ones, so one switch serves
  // both bars. Targets may overshoot, as SetTop and SetScrollX clamp them.
  switch (LOWORD(wParam)) {
    case SB_LINEUP: target = position - line; break;
    case SB_LINEDOWN: target = position + line; break;
    case SB_PAGEUP: target = position - page; break;
    case SB_PAGEDOWN: target = position + page; break;
    case SB_THUMBTRACK: target = info.nTrackPos; break;
    case SB_THUMBPOSITION: target = static_cast<int>(HIWORD(wParam)); break;
    case SB_TOP: target = 0; break;
    case SB_BOTTOM: target = vertical ? static_cast<int>(model_.Rows().size()) : info.nMax; break;
    default: return;
  }
  if (vertical) {
    SetTop(target);
  } else {
    SetScrollX(target);
  }
}

void TreeView::Redraw() {
  if (redraw_) InvalidateRect(hwnd_, nullptr, TRUE);
}

// ---- Input --------------------------------------------------------------------------

void TreeView::OnButtonDown(UINT message, LPARAM lParam) {
  // Taking the focus notifies the owner, which may change the tree, so the hit test comes after
  // it.
  if (GetFocus() != hwnd_) SetFocus(hwnd_);
  TVHITTESTINFO hit{};
  hit.pt = PointFromLParam(lParam);
  TreeNode* node = model_.Find(HitTest(&hit));
  pressButton_ = message;
  pressPoint_ = hit.pt;
  // The press is kept as a handle, since the item may be deleted before the button is released.
  pressItem_ = node ? node->handle : nullptr;
  pressFlags_ = hit.flags;
  // With the capture held, the release and any drag movement arrive even outside the window. A
  // right press ends just below and leaves the selection as it is.
  SetCapture(hwnd_);
  if (!node || message != WM_LBUTTONDOWN) return;
  const LONG style = GetWindowLongW(hwnd_, GWL_STYLE);
  if (hit.flags & TVHT_ONITEMBUTTON) {
    Expand(node, TVE_TOGGLE, true);
    return;
  }
  // Full row selection also accepts the indent and the space right of the label. The state icon is
  // not included, so clicking a check box does not move the caret.
  const bool onRow = (hit.flags & (TVHT_ONITEMICON | TVHT_ONITEMLABEL)) ||
                     ((style & TVS_FULLROWSELECT) && (hit.flags & (TVHT_ONITEMINDENT | TVHT_ONITEMRIGHT)));
  if (!onRow) return;
  TreeNode* old = caret_;
  if (Select(node, TVC_BYMOUSE) && (style & TVS_SINGLEEXPAND) && (node = model_.Find(pressItem_))) {
    // The previous item stays open if the new one lies inside it; collapsing it would hide the new
    // item and pull the caret back. The lookup that follows is needed because collapsing can
    // notify the owner.
    if (old && old != node && !IsDescendant(node, old)) Expand(old, TVE_COLLAPSE, true);
    if (TreeNode* again = model_.Find(pressItem_)) Expand(again, TVE_TOGGLE, true);
  }
}

void TreeView::OnButtonUp(UINT message, LPARAM /*lParam*/) {
  const bool left = message == WM_LBUTTONUP;
  // The release must match the button pressed. A drag or a lost capture has reset pressButton_ to
  // 0, so neither ends in a click.
  if (pressButton_ != (left ? WM_LBUTTONDOWN : WM_RBUTTONDOWN)) return;
  pressButton_ = 0;
  if (GetCapture() == hwnd_) ReleaseCapture();
  if (!left) {
    if (!NotifySimple(NM_RCLICK)) {
      // A nonzero answer to NM_RCLICK suppresses the context menu. GetMessagePos packs screen
      // coordinates the way WM_CONTEXTMENU expects them in lParam.
      const DWORD position = GetMessagePos();
      SendMessageW(hwnd_, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd_), static_cast<LPARAM>(position));
    }
    return;
  }
  // Copied before the notification, because the owner's handler may process further mouse input
  // and overwrite the members.
  const HTREEITEM item = pressItem_;
  const UINT flags = pressFlags_;
  if (NotifySimple(NM_CLICK)) return;
  TreeNode* node = model_.Find(item);
  if (node && (flags & TVHT_ONITEMSTATEICON) && (GetWindowLongW(hwnd_, GWL_STYLE) & TVS_CHECKBOXES)) {
    ToggleCheck(node);
  }
}

// Windows sends this in place of the second button press. Buttons and check boxes therefore toggle
// here too, so two quick clicks have the same effect as two slow ones. The release that follows
// finds pressButton_ at 0 and does nothing.
void TreeView::OnDoubleClick(UINT message, LPARAM lParam) {
  TVHITTESTINFO hit{};
  hit.pt = PointFromLParam(lParam);
  const HTREEITEM item = HitTest(&hit);
  const bool left = message == WM_LBUTTONDBLCLK;
  if (left && (hit.flags & TVHT_ONITEMBUTTON)) {
    if (TreeNode* node = model_.Find(item)) Expand(node, TVE_TOGGLE, true);
    return;
  }
  if (NotifySimple(left ? NM_DBLCLK : NM_RDBLCLK)) return;
  TreeNode* node = model_.Find(item);
  if (left && node && (hit.flags & (TVHT_ONITEMICON | TVHT_ONITEMLABEL))) Expand(node, TVE_TOGGLE, true);
  if (left && node && (hit.flags & TVHT_ONITEMSTATEICON) && (GetWindowLongW(hwnd_, GWL_STYLE) & TVS_CHECKBOXES)) {
    ToggleCheck(node);
  }
}

void TreeView::OnMouseMove(WPARAM wParam, LPARAM lParam) {
  TVHITTESTINFO hit{};
  hit.pt = PointFromLParam(lParam);
  TreeNode* node = model_.Find(HitTest(&hit));
  // TVHT_ONITEM covers icon, label and state icon, so the indent and the space right of the label
  // show no tip.
  UpdateTip(node && (hit.flags & TVHT_ONITEM) ? node : nullptr, WM_MOUSEMOVE, wParam, lParam);
  if (pressButton_ && GetCapture() == hwnd_) {
    const int dx = std::abs(hit.pt.x - pressPoint_.x);
    const int dy = std::abs(hit.pt.y - pressPoint_.y);
    if (dx > GetSystemMetrics(SM_CXDRAG) || dy > GetSystemMetrics(SM_CYDRAG)) {
      const UINT button = pressButton_;
      // Reset before the capture is released, so the coming button release is not taken for a
      // click; the local copy still tells which kind of drag to report. The owner is given the
      // point of the press, not the current one.
      pressButton_ = 0;
      ReleaseCapture();
      TreeNode* dragged = model_.Find(pressItem_);
      if (dragged && !(GetWindowLongW(hwnd_, GWL_STYLE) & TVS_DISABLEDRAGDROP)) {
        NotifyTreeView(button == WM_LBUTTONDOWN ? TVN_BEGINDRAGW : TVN_BEGINRDRAGW, TVC_BYMOUSE, nullptr, dragged,
                       pressPoint_);
      }
    }
    // With a button held there is no hot tracking, whether or not a drag has begun.
    return;
  }
  if (GetWindowLongW(hwnd_, GWL_STYLE) & TVS_TRACKSELECT) {
    if (!trackingLeave_) {
      TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, hwnd_, 0};
      trackingLeave_ = TrackMouseEvent(&track) != FALSE;
    }
    SetHot(node && (hit.flags & TVHT_ONITEM) ? node : nullptr);
  }
}

void TreeView::OnMouseWheel(WPARAM wParam) {
  // Fine-grained wheels send parts of a notch, which add up here: three deltas of 40 make one
  // notch and scroll 3 rows. Division rounds towards zero, so -150 scrolls down one notch and
  // keeps -30 for later.
  wheelRemainder_ += GET_WHEEL_DELTA_WPARAM(wParam);
  const int notches = wheelRemainder_ / WHEEL_DELTA;
  wheelRemainder_ -= notches * WHEEL_DELTA;
  if (notches) SetTop(top_ - notches * kWheelLines);
}

void TreeView::OnKeyDown(WPARAM key) {
  NMTVKEYDOWN info{};
  info.wVKey = static_cast<WORD>(key);
  NotifyParent(hwnd_, &info.hdr, TVN_KEYDOWN);
  // Fetched after TVN_KEYDOWN, since the owner may change the tree in its handler.
  const auto& rows = model_.Rows();
  if (rows.empty()) return;
  const int last = static_cast<int>(rows.size()) - 1;
  const int row = caret_ ? model_.RowOf(caret_) : -1;
  // One row less than a page, so that a row of context remains: with 10 rows the caret moves by 9.
  const int page = std::max(PageRows() - 1, 1);
  TreeNode* target = nullptr;
  switch (key) {
    case VK_UP: target = row < 0 ? rows.front() : model_.RowAt(std::max(row - 1, 0)); break;
    case VK_DOWN: target = row < 0 ? rows.front() : model_.RowAt(std::min(row + 1, last)); break;
    case VK_HOME: target = rows.front(); break;
    case VK_END: target = rows.back(); break;
    case VK_PRIOR: target = model_.RowAt(std::max(row - page, 0)); break;
    case VK_NEXT: target = model_.RowAt(std::clamp(row + page, 0, last)); break;
    case VK_LEFT:
      if (!caret_) return;
      // The first press closes an open item and the next one moves to the parent. A top-level item
      // has the hidden root as parent, which must not be selected, so the target is null there.
      if ((caret_->state & TVIS_EXPANDED) && caret_->firstChild) {
        Expand(caret_, TVE_COLLAPSE, true);
        return;
      }
      target = caret_->parent != model_.Root() ? caret_->parent : nullptr;
      break;
    case VK_BACK:
      target = caret_ && caret_->parent != model_.Root() ? caret_->parent : nullptr;
      break;
    case VK_RIGHT:
      if (!caret_) return;
      // Mirrors the left key: a closed item is opened first, and a further press goes to its first
      // child.
      if (!(caret_->state & TVIS_EXPANDED)) {
        Expand(caret_, TVE_EXPAND, true);
        return;
      }
      target = caret_->firstChild;
      break;
    case VK_ADD:
      if (caret_) Expand(caret_, TVE_EXPAND, true);
      return;
    case VK_SUBTRACT:
      if (caret_) Expand(caret_, TVE_COLLAPSE, true);
      return;
    case VK_MULTIPLY:
      if (caret_) {
        // Opens the whole subtree with a stack of handles, because each expansion may lead the
        // owner to delete items still waiting. Children are read after Expand, so those inserted
        // during its notification are opened too.
        std::vector<HTREEITEM> pending{caret_->handle};
        while (!pending.empty()) {
          TreeNode* node = model_.Find(pending.back());
          pending.pop_back();
          if (!node) continue;
          Expand(node, TVE_EXPAND, true);
          for (TreeNode* child = node->firstChild; child; child = child->next) pending.push_back(child->handle);
        }
      }
      return;
    case VK_SPACE:
      if (caret_ && (GetWindowLongW(hwnd_, GWL_STYLE) & TVS_CHECKBOXES)) ToggleCheck(caret_);
      return;
    case VK_RETURN:
      NotifySimple(NM_RETURN);
      return;
    default:
      return;
  }
  if (target) Select(target, TVC_BYKEYBOARD);
}

void TreeView::SetHot(TreeNode* node) {
  if (node == hot_) return;
  hot_ = node;
  Redraw();
}

// Changes the tip only when the row under the mouse changes, but relays each message so that the
// tooltip can run its timing.
void TreeView::UpdateTip(TreeNode* node, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!tooltip_ || !IsWindow(tooltip_)) return;
  if (node != tipNode_) {
    tipNode_ = node;
    RECT client;
    GetClientRect(hwnd_, &client);
    std::wstring text;
    // Only a label cut off at the right edge gets a tip: one ending at 320 in a 300 pixel window
    // does, one ending at 300 does not.
    if (node && Layout(node).label.right > client.right) text = DisplayText(node);
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof(tool);
    tool.hwnd = hwnd_;
    tool.uId = reinterpret_cast<UINT_PTR>(hwnd_);
    tool.lpszText = text.data();
    SendMessageW(tooltip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
    // The whole tree is one tool: popping it makes the next row wait its own delay.
    SendMessageW(tooltip_, TTM_POP, 0, 0);
  }
  MSG relayed{hwnd_, message, wParam, lParam, 0, {}};
  SendMessageW(tooltip_, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relayed));
}

// ---- Painting ---------------------------------------------------------------------

COLORREF TreeView::Background() const {
  return background_ == CLR_NONE || background_ == static_cast<COLORREF>(-1) ? GetSysColor(COLOR_WINDOW)
                                                                              : background_;
}

COLORREF TreeView::TextColor() const {
  return text_ == CLR_NONE || text_ == static_cast<COLORREF>(-1) ? GetSysColor(COLOR_WINDOWTEXT) : text_;
}

HFONT TreeView::Font() const {
  return FontOrDefault(font_);
}

// Built from the current font on first use and kept until WM_SETFONT or destruction, so the caller
// must not delete it.
HFONT TreeView::BoldFont() {
  if (!boldFont_) {
    LOGFONTW font{};
    GetObjectW(Font(), sizeof(font), &font);
    font.lfWeight = FW_BOLD;
    boldFont_ = CreateFontIndirectW(&font);
  }
  return boldFont_;
}

HIMAGELIST TreeView::MakeCheckBoxImages() {
  constexpr int kSize = 16;
  HIMAGELIST list = ImageList_Create(kSize, kSize, ILC_COLOR32, 3, 0);
  if (!list) return nullptr;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  // The order matches the state image indices: 0 is blank, 1 an empty box and 2 a checked one, as
  // InsertItem and ToggleCheck expect.
  for (int index = 0; index < 3; ++index) {
    HBITMAP bitmap = CreateCompatibleBitmap(screen, kSize, kSize);
    HGDIOBJ old = SelectObject(memory, bitmap);
    RECT all{0, 0, kSize, kSize};
    FillRect(memory, &all, GetSysColorBrush(COLOR_WINDOW));
    if (index > 0) {
      RECT box{2, 2, 15, 15};
      DrawFrameControl(memory, &box, DFC_BUTTON, DFCS_BUTTONCHECK | (index == 2 ? DFCS_CHECKED : 0));
    }
    // The bitmap has to leave the device context before ImageList_Add reads it. The list takes a
    // copy, so the bitmap can be deleted right after.
    SelectObject(memory, old);
    ImageList_Add(list, bitmap, nullptr);
    DeleteObject(bitmap);
  }
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return list;
}

void TreeView::Paint(HDC dc, const RECT& update) {
  HBRUSH background = CreateSolidBrush(Background());
  FillRect(dc, &update, background);
  DeleteObject(background);
  NMTVCUSTOMDRAW draw{};
  draw.nmcd.dwDrawStage = CDDS_PREPAINT;
  draw.nmcd.hdc = dc;
  GetClientRect(hwnd_, &draw.nmcd.rc);
  const LRESULT answer = NotifyParent(hwnd_, &draw.nmcd.hdr, NM_CUSTOMDRAW);
  if (answer & CDRF_SKIPDEFAULT) return;
  HGDIOBJ oldFont = SelectObject(dc, Font());
  const int height = ItemHeight();
  // The extra row covers the one cut off at the bottom edge, which PageRows does not count.
  const int page = PageRows() + 1;
  for (int row = top_; row < top_ + page; ++row) {
    TreeNode* node = model_.RowAt(row);
    if (!node) break;
    const int y = (row - top_) * height;
    if (y >= update.bottom || y + height <= update.top) continue;
    PaintRow(dc, node, (answer & CDRF_NOTIFYITEMDRAW) != 0, Font());
  }
  if (insertMark_ && model_.RowOf(insertMark_) >= 0) {
    const RowLayout layout = Layout(insertMark_);
    // The mark is a line one pixel high, on the item's last pixel row when placed after it and on
    // its first when placed before.
    const int y = insertMarkAfter_ ? layout.row.bottom - 1 : layout.row.top;
    RECT mark{layout.label.left, y, layout.row.right, y + 1};
    const COLORREF color = insertMarkColor_ == CLR_DEFAULT ? GetSysColor(COLOR_WINDOWTEXT) : insertMarkColor_;
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc, &mark, brush);
    DeleteObject(brush);
  }
  // Rows may have left the bold font or one of the owner's selected, so the original goes back
  // before the post-paint notification.
  SelectObject(dc, oldFont);
  if (answer & CDRF_NOTIFYPOSTPAINT) {
    draw.nmcd.dwDrawStage = CDDS_POSTPAINT;
    NotifyParent(hwnd_, &draw.nmcd.hdr, NM_CUSTOMDRAW);
  }
}

// Draws one row in a fixed order: colours, owner's pre-paint, lines, button, icons, label. The
// owner may replace the colours or skip the row.
void TreeView::PaintRow(HDC dc, TreeNode* node, bool customItems, HFONT font) {
  const LONG style = GetWindowLongW(hwnd_, GWL_STYLE);
  const RowLayout layout = Layout(node);
  const bool focused = GetFocus() == hwnd_;
  const bool enabled = IsWindowEnabled(hwnd_) != FALSE;
  // Without focus the selection shows only under TVS_SHOWSELALWAYS, and then in the button face
  // colour instead of the highlight colour.
  const bool selected = (node->state & TVIS_SELECTED) && (focused || (style & TVS_SHOWSELALWAYS));
  const bool highlighted = (node->state & TVIS_DROPHILITED) || (dropTarget_ == nullptr && selected);
  COLORREF textColor = enabled ? TextColor() : GetSysColor(COLOR_GRAYTEXT);
  COLORREF textBack = Background();
  if (highlighted && (focused || (node->state & TVIS_DROPHILITED))) {
    textColor = GetSysColor(COLOR_HIGHLIGHTTEXT);
    textBack = GetSysColor(COLOR_HIGHLIGHT);
  } else if (highlighted) {
    textBack = GetSysColor(COLOR_BTNFACE);
  }
  if (node == hot_ && !highlighted) textColor = GetSysColor(COLOR_HOTLIGHT);
  NMTVCUSTOMDRAW draw{};
  LRESULT answer = CDRF_DODEFAULT;
  if (customItems) {
    draw.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
    draw.nmcd.hdc = dc;
    draw.nmcd.rc = layout.row;
    draw.nmcd.dwItemSpec = reinterpret_cast<DWORD_PTR>(node->handle);
    draw.nmcd.uItemState = ((node->state & TVIS_SELECTED) ? CDIS_SELECTED : 0) |
                           (focused && node == caret_ ? CDIS_FOCUS : 0) | (node == hot_ ? CDIS_HOT : 0) |
                           (enabled ? 0 : CDIS_DISABLED);
    draw.nmcd.lItemlParam = node->lParam;
    draw.clrText = textColor;
    draw.clrTextBk = textBack;
    draw.iLevel = node->level;
    const HTREEITEM handle = node->handle;
    answer = NotifyParent(hwnd_, &draw.nmcd.hdr, NM_CUSTOMDRAW);
    if (answer & CDRF_SKIPDEFAULT) return;
    // The owner may have deleted the item while handling the notification, so the pointer is
    // checked before further use.
    if (model_.Find(handle) != node) return;
    textColor = draw.clrText;
    textBack = draw.clrTextBk;
  }
  // CDRF_NEWFONT means that the owner selected its own font, which must not be replaced. Otherwise
  // the font is set for each row, as the previous row may have left another one selected.
  if (!(answer & CDRF_NEWFONT)) SelectObject(dc, (node->state & TVIS_BOLD) ? BoldFont() : font);
  PaintLines(dc, node, layout);
  PaintButton(dc, node, layout);
  if (layout.stateIcon.right > layout.stateIcon.left) {
    ImageList_Draw(stateImages_, (node->state & TVIS_STATEIMAGEMASK) >> 12, dc, layout.stateIcon.left,
                   layout.row.top + (layout.row.bottom - layout.row.top - 16) / 2, ILD_TRANSPARENT);
  }
  if (layout.icon.right > layout.icon.left) {
    const int image = DisplayImage(node, (node->state & TVIS_SELECTED) != 0);
    int cx = 0;
    int cy = 0;
    ImageList_GetIconSize(normalImages_, &cx, &cy);
    // A negative index draws nothing, but the icon's space stays reserved.
    if (image >= 0) {
      ImageList_Draw(normalImages_, image, dc, layout.icon.left,
                     layout.row.top + (layout.row.bottom - layout.row.top - cy) / 2, ILD_TRANSPARENT);
    }
  }
  RECT label = layout.label;
  if ((style & TVS_FULLROWSELECT) && !(style & TVS_HASLINES)) label.right = std::max(label.right, layout.row.right);
  // Paint has already filled the plain background, so the label is filled only for another colour
  // or when the owner takes part in drawing. The filled area may reach the row's end, while the
  // text keeps to its own cell.
  if (textBack != Background() || customItems) {
    HBRUSH brush = CreateSolidBrush(textBack);
    FillRect(dc, &label, brush);
    DeleteObject(brush);
  }
  const std::wstring text = DisplayText(node);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, textColor);
  RECT textRect = layout.label;
  textRect.left += kLabelMargin;
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &textRect,
            DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT);
  if (focused && node == caret_) DrawFocusRect(dc, &label);
  if (customItems && (answer & CDRF_NOTIFYPOSTPAINT)) {
    draw.nmcd.dwDrawStage = CDDS_ITEMPOSTPAINT;
    NotifyParent(hwnd_, &draw.nmcd.hdr, NM_CUSTOMDRAW);
  }
}

void TreeView::PaintLines(HDC dc, TreeNode* node, const RowLayout& layout) {
  const LONG style = GetWindowLongW(hwnd_, GWL_STYLE);
  if (!(style & TVS_HASLINES)) return;
  const bool rootCell = (style & TVS_LINESATROOT) != 0;
  if (node->level == 0 && !rootCell) return;
  HPEN pen = CreatePen(PS_DOT, 1, line_ == CLR_DEFAULT ? GetSysColor(COLOR_GRAYTEXT) : line_);
  HGDIOBJ old = SelectObject(dc, pen);
  const int top = layout.row.top;
  const int bottom = layout.row.bottom;
  const int middle = (top + bottom) / 2;
  const int x = (layout.button.left + layout.button.right) / 2;
  MoveToEx(dc, x, middle, nullptr);
  LineTo(dc, layout.button.right, middle);
  // The vertical line starts at the row's top unless this is the very first top-level item, and
  // runs to the bottom only if another sibling follows; the last one ends at its own branch.
  MoveToEx(dc, x, node->previous || node->level > 0 ? top : middle, nullptr);
  LineTo(dc, x, node->next ? bottom : middle + 1);
  int ancestorX = x - indent_;
  // Each ancestor's line lies one indent further left and passes through this row only if that
  // ancestor has a later sibling. Without root lines level 0 has no cell, so the walk stops at
  // level 1.
  for (TreeNode* p = node->parent; p && p->level >= (rootCell ? 0 : 1); p = p->parent, ancestorX -= indent_) {
    if (!p->next) continue;
    MoveToEx(dc, ancestorX, top, nullptr);
    LineTo(dc, ancestorX, bottom);
  }
  SelectObject(dc, old);
  DeleteObject(pen);
}

void TreeView::PaintButton(HDC dc, TreeNode* node, const RowLayout& layout) {
  const LONG style = GetWindowLongW(hwnd_, GWL_STYLE);
  // HasChildren may have to ask the owner, so it comes last, after the cheap tests for style and
  // for a cell scrolled off to the left.
  if (!(style & TVS_HASBUTTONS) || layout.button.right <= 0 || !HasChildren(node)) return;
  if (node->level == 0 && !(style & TVS_LINESATROOT)) return;
  const int cx = (layout.button.left + layout.button.right) / 2;
  const int cy = (layout.row.top + layout.row.bottom) / 2;
  // The right and bottom edges are exclusive: with cx = 28 the box covers 24 to 32, which is 9
  // pixels centred on 28.
  RECT box{cx - kButtonSize / 2, cy - kButtonSize / 2, cx + kButtonSize / 2 + 1, cy + kButtonSize / 2 + 1};
  FillRect(dc, &box, GetSysColorBrush(COLOR_WINDOW));
  FrameRect(dc, &box, GetSysColorBrush(COLOR_BTNSHADOW));
  HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_WINDOWTEXT));
  HGDIOBJ old = SelectObject(dc, pen);
  MoveToEx(dc, cx - 2, cy, nullptr);
  // LineTo leaves out its end point, so the stroke covers cx - 2 to cx + 2. The vertical stroke
  // below turns the minus into a plus for a collapsed item.
  LineTo(dc, cx + 3, cy);
  if (!(node->state & TVIS_EXPANDED)) {
    MoveToEx(dc, cx, cy - 2, nullptr);
    LineTo(dc, cx, cy + 3);
  }
  SelectObject(dc, old);
  DeleteObject(pen);
}

}  // namespace qc
