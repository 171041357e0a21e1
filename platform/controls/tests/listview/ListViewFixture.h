// A report list view in a recording parent window, on the manual clock.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "qt/InputDriver.h"
#include "qt/MessageRecorder.h"
#include "qt/Pump.h"
#include "qt/TestClock.h"
#include "qw/Input.h"

// What the parent learnt from one WM_NOTIFY, copied while the record lived.
struct Notice {
  UINT code = 0;
  HWND from = nullptr;
  // Stays at -1 for a notification whose record Record() does not read, such as LVN_ITEMACTIVATE
  // or LVN_KEYDOWN, so tests can count those but not ask them for an item.
  int item = -1;
  int subItem = -1;
  UINT oldState = 0;
  UINT newState = 0;
  UINT changed = 0;
  POINT point{};
  int width = -1;  // header notifications with an item record
};

// SetUp makes just the parent; a test calls MakeList before it uses a helper that talks to list_.
// What the list sends back reaches Record through the parent's handler.
class ListViewFixture : public ::testing::Test {
 protected:
  static constexpr int kListId = 100;

  void SetUp() override {
    qw::InjectMouse(qw::MouseKind::Move, -5000, -5000);
    // The same step ClickAt uses to keep two clicks from counting as a double click.
    clock_.Advance(2000);
    parent_ = std::make_unique<qt::MessageRecorder>(nullptr, WS_POPUP | WS_VISIBLE);
    SetWindowPos(parent_->hwnd(), nullptr, 50, 50, 400, 300, SWP_NOZORDER);
    // nullopt gives no answer for other messages, while the value from Record goes back to the
    // list as the result of its WM_NOTIFY.
    parent_->SetHandler([this](HWND, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
      if (message != WM_NOTIFY) return std::nullopt;
      return Record(reinterpret_cast<NMHDR*>(lParam));
    });
  }

  void TearDown() override {
    // A test's handler may hold its locals, which are gone by now; destroying
    // the list still sends the parent messages.
    if (parent_) parent_->SetHandler(nullptr);
    // A test may already have destroyed the list, so the handle is checked first. The list goes
    // before the parent that owns it as a child.
    if (list_ && IsWindow(list_)) DestroyWindow(list_);
    qt::PumpUntilIdle();
    parent_.reset();
    qt::PumpUntilIdle();
  }

  // exStyle takes LVS_EX_ flags, which are set by message once the window exists, not the window
  // styles that CreateWindowExW takes as its first argument.
  HWND MakeList(DWORD style = 0, DWORD exStyle = 0, int width = 300, int height = 200) {
    list_ = CreateWindowExW(0, WC_LISTVIEWW, L"", WS_CHILD | WS_VISIBLE | LVS_REPORT | style, 0, 0, width, height,
                            parent_->hwnd(), reinterpret_cast<HMENU>(static_cast<intptr_t>(kListId)), nullptr,
                            nullptr);
    if (exStyle) ListView_SetExtendedListViewStyle(list_, exStyle);
    qt::PumpUntilIdle();
    return list_;
  }

  // Appends by using the header's present item count as the index, so with two columns in place
  // the new one gets index 2.
  int AddColumn(const wchar_t* title, int width, int format = LVCFMT_LEFT) {
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    column.pszText = const_cast<LPWSTR>(title);
    column.cx = width;
    column.fmt = format;
    return ListView_InsertColumn(list_, Header_GetItemCount(ListView_GetHeader(list_)), &column);
  }

  int AddItem(const std::wstring& text, LPARAM data = 0) {
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = ListView_GetItemCount(list_);
    item.pszText = const_cast<LPWSTR>(text.c_str());
    item.lParam = data;
    return ListView_InsertItem(list_, &item);
  }

  // The buffer starts zeroed and takes up to 127 characters, so longer texts come back cut.
  std::wstring TextOf(int item, int subItem = 0) {
    wchar_t buffer[128] = {};
    ListView_GetItemText(list_, item, subItem, buffer, 128);
    return buffer;
  }

  RECT ItemRect(int item, int code) {
    RECT rect{};
    ListView_GetItemRect(list_, item, &rect, code);
    return rect;
  }

  POINT Middle(const RECT& rect) { return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2}; }

  // Copies in order of arrival and filters by code alone, whichever window sent the notice.
  std::vector<Notice> NoticesOf(UINT code) const {
    std::vector<Notice> found;
    for (const Notice& notice : notices_) {
      if (notice.code == code) found.push_back(notice);
    }
    return found;
  }

  // The parent's answer to a notification; 0 unless a test says otherwise.
  std::function<LRESULT(NMHDR*)> answer_;
  // Grows from the first notification on; a test that counts what one action sends clears it just
  // before that action.
  std::vector<Notice> notices_;
  std::unique_ptr<qt::MessageRecorder> parent_;
  HWND list_ = nullptr;
  qt::ManualClock clock_;

 private:
  // Stores the notice before asking answer_, so a refused notification is still on record. The
  // answer gets the live record and may write into it, as the display info test does.
  LRESULT Record(NMHDR* header) {
    Notice notice;
    notice.code = header->code;
    notice.from = header->hwndFrom;
    // Notification codes are negative numbers held in a UINT, so HDN_FIRST (0U-300U) is the larger
    // end. A code of 0U-320U lies within the range, while NM_CLICK (0U-2U) is above it.
    const bool fromHeader = header->code <= HDN_FIRST && header->code >= HDN_LAST;
    if (fromHeader) {
      auto* headerNotice = reinterpret_cast<NMHEADERW*>(header);
      notice.item = headerNotice->iItem;
      // The item record is optional, and cxy means something just when the mask has HDI_WIDTH;
      // otherwise width stays at -1.
      if (headerNotice->pitem && (headerNotice->pitem->mask & HDI_WIDTH)) notice.width = headerNotice->pitem->cxy;
    } else if (IsListViewRecord(header->code)) {
      auto* view = reinterpret_cast<NMLISTVIEW*>(header);
      notice.item = view->iItem;
      notice.subItem = view->iSubItem;
      notice.oldState = view->uOldState;
      notice.newState = view->uNewState;
      notice.changed = view->uChanged;
      notice.point = view->ptAction;
    }
    notices_.push_back(notice);
    return answer_ ? answer_(header) : 0;
  }

  // Codes whose record can be read as NMLISTVIEW. The mouse codes come with NMITEMACTIVATE, which
  // has the same fields up to ptAction. Adding a code with another layout would fill the notice
  // with unrelated bytes.
  static bool IsListViewRecord(UINT code) {
    switch (code) {
      case LVN_ITEMCHANGING:
      case LVN_ITEMCHANGED:
      case LVN_INSERTITEM:
      case LVN_DELETEITEM:
      case LVN_COLUMNCLICK:
      case LVN_BEGINDRAG:
      case NM_CLICK:
      case NM_DBLCLK:
      case NM_RCLICK:
        return true;
      default:
        return false;
    }
  }
};

// Lets a failed gtest comparison print a rectangle's edges.
inline std::ostream& operator<<(std::ostream& out, const RECT& r) {
  return out << "{" << r.left << "," << r.top << "," << r.right << "," << r.bottom << "}";
}
