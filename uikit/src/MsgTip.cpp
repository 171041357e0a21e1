#include "MsgTip.h"

#include <atomic>

#include <afxcmn.h>

#include "DlgMsgTip.h"
#include "Language.h"
#include "UserPrivilegeManger.h"

namespace {

std::atomic<int> g_modalOpen{0};
std::atomic<int> g_msgTipOpen{0};
std::atomic<std::atomic<int>*> g_allowEnter{nullptr};
std::atomic<std::atomic<int>*> g_allowEsc{nullptr};

// Raises a flag that is down for the life of the object; an outer pop-up's raised flag is left as it is.
class RaisedFlag {
 public:
  explicit RaisedFlag(std::atomic<int>& flag) : flag_(flag), wasDown_(flag.load() == 0) {
    if (wasDown_) flag_.store(1);
  }
  ~RaisedFlag() {
    if (wasDown_) flag_.store(0);
  }
  RaisedFlag(const RaisedFlag&) = delete;
  RaisedFlag& operator=(const RaisedFlag&) = delete;

 private:
  std::atomic<int>& flag_;
  bool wasDown_;
};

// Opens a key gate for the life of the object and puts back its earlier value.
class OpenedGate {
 public:
  explicit OpenedGate(std::atomic<int>* gate) : gate_(gate), earlier_(gate ? gate->exchange(1) : 0) {}
  ~OpenedGate() {
    if (gate_) gate_->store(earlier_);
  }
  OpenedGate(const OpenedGate&) = delete;
  OpenedGate& operator=(const OpenedGate&) = delete;

 private:
  std::atomic<int>* gate_;
  int earlier_;
};

}  // namespace

void SetMsgTipKeyGates(std::atomic<int>* allowEnter, std::atomic<int>* allowEsc) {
  g_allowEnter.store(allowEnter);
  g_allowEsc.store(allowEsc);
}

int ShowMsgTip(const CString& text, const CString& title, int type) {
  // Owned by the window that asks, as a message box is, not by the main
  // window under it: when the tip ends, the keyboard goes back to the asking
  // window (a settings page keeps Esc, Return and its close button).
  CDlgMsgTip tip(type, CWnd::FromHandle(::GetActiveWindow()));
  tip.SetMessage(text, title);
  RaisedFlag modal(g_modalOpen);
  RaisedFlag tipOpen(g_msgTipOpen);
  OpenedGate enter(g_allowEnter.load());
  OpenedGate escape(g_allowEsc.load());
  return static_cast<int>(tip.DoModal());
}

int ShowMsgTipById(const CString& title, int textId, int type) {
  CString text;
  return ShowMsgTip(CLanguage::GetInstance()->GetText(text, textId), title, type);
}

int CheckVideoPreviewRight() {
  const int allowed = CUserPrivilegeManger::GetInstance()->HasPrivilege(PRIV_VIDEO);
  if (!allowed) ShowMsgTipById(L"", 35104, 0);
  return allowed;
}

int FitListLastColumn(CListCtrl* list, int column) {
  CRect client;
  list->GetClientRect(&client);
  int remainder = client.Width();
  for (int i = 0; i < column; ++i) remainder -= list->GetColumnWidth(i);
  const int width = list->GetColumnWidth(column);
  if (width < remainder) return list->SetColumnWidth(column, remainder);
  return width;
}

void SetModalOpenFlag(int flag) { g_modalOpen.store(flag); }
int GetModalOpenFlag() { return g_modalOpen.load(); }
void SetMsgTipOpenFlag(int flag) { g_msgTipOpen.store(flag); }
int GetMsgTipOpenFlag() { return g_msgTipOpen.load(); }
