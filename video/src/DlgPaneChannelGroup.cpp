/*
 * Shows the channel groups as a two-level tree, groups at the root and channels below, and lets
 * the user drag them, open them in the preview or poll them. The handlers find a group by its item
 * text and a channel by its position among its siblings, so the texts and the order in the tree
 * have to match CMgrChannelGroup. Double clicks open an item, drags hand out a copied data block,
 * and right clicks build a menu for the selection. Groups are edited in CDlgPaneChannelGroupAdd,
 * after which the tree is filled again from the manager.
 */
#include "DlgPaneChannelGroup.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "ConfigSelvoINI.h"
#include "DialogUtils.h"
#include "DlgPaneChannelGroupAdd.h"
#include "DlgPaneEvent.h"
#include "DlgPanePreview.h"
#include "DlgPaneView.h"
#include "DlgSkinPane.h"
#include "DlgVideoCoverTip.h"
#include "LogWriter.h"
#include "MemDCEx.h"
#include "MgrChannelGroup.h"
#include "MgrDevIcon.h"
#include "MsgTip.h"
#include "PVFrameWnd.h"
#include "PathManager.h"
#include "TreeDragSource.h"
#include "UIManager.h"
#include "Language.h"

namespace {

constexpr int kGroupMenu = 135;
constexpr int kGroupSubMenu = 18;
constexpr int kTreeTop = 41;

// Returns a malloc block, or null when memory runs out, which OnTreeBeginDrag answers with -1. The
// copy is needed because its sources are locals that end with the handler.
void* CopyDragBlock(const void* data, size_t bytes) {
  void* block = std::malloc(bytes);
  if (block != nullptr) std::memcpy(block, data, bytes);
  return block;
}

}  // namespace

IMPLEMENT_DYNAMIC(CDlgPaneChannelGroup, CDialog)

BEGIN_MESSAGE_MAP(CDlgPaneChannelGroup, CDialog)
ON_MESSAGE(CDlgPaneChannelGroup::WM_TREE_BEGIN_DRAG, OnTreeBeginDrag)
ON_MESSAGE(CDlgPaneChannelGroup::WM_TREE_RIGHT_CLICK, OnTreeRightClick)
ON_NOTIFY(NM_RCLICK, CDlgPaneChannelGroup::IDC_TREE, OnTreeRClick)
ON_NOTIFY(NM_DBLCLK, CDlgPaneChannelGroup::IDC_TREE, OnTreeDblClk)
ON_COMMAND(CDlgPaneChannelGroup::ID_DELETE_GROUP, OnDeleteGroup)
ON_COMMAND(CDlgPaneChannelGroup::ID_GROUP_CONFIG, OnGroupConfig)
ON_COMMAND(CDlgPaneChannelGroup::ID_PREVIEW_POLLING, OnMenuPreviewPolling)
ON_WM_SIZE()
ON_WM_PAINT()
ON_WM_CTLCOLOR()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CDlgPaneChannelGroup::CDlgPaneChannelGroup(CWnd* pParent) : CDialog(IDD, pParent) {}

CDlgPaneChannelGroup::~CDlgPaneChannelGroup() = default;

BOOL CDlgPaneChannelGroup::OnInitDialog() {
  CDialog::OnInitDialog();
  SetDlgItemText(1252, LangText(66004));
  SetDlgItemText(1253, LangText(66019));
  m_brushHollow.CreateStockObject(HOLLOW_BRUSH);
  m_brushGrey.CreateSolidBrush(RGB(199, 199, 199));
  m_tree.SubclassDlgItem(IDC_TREE, this);
  const CUIManager& ui = CUIManager::Instance();
  m_tree.SetBkColor(ui.GetTreeCtrlBkColor());
  if (CConfigSelvoINI::GetInstance()->GetUIStyle() == 1) {
    m_tree.SetTextColor(ui.GetTreeCtrlTextColor());
    m_tree.SendMessage(TVM_SETINSERTMARKCOLOR, 0, RGB(255, 0, 0));
  }
  // A tree control does not own its normal image list, so the list is kept in a member to outlast
  // every repaint of the tree.
  m_pImages = std::make_unique<CImageList>();
  m_pImages->Create(18, 16, ILC_COLOR24 | ILC_MASK, 32, 32);
  CMgrDevIcon::LoadTreeImages(m_pImages.get(), CPathManager::GetInstance()->GetCommonFolder());
  m_tree.SetImageList(m_pImages.get(), TVSIL_NORMAL);
  m_tree.SetDragMessage(WM_TREE_BEGIN_DRAG);
  m_tree.SetRightClickMessage(WM_TREE_RIGHT_CLICK);
  return TRUE;
}

BOOL CDlgPaneChannelGroup::PreTranslateMessage(MSG* pMsg) {
  // FALSE sends the key on to the focused control and skips the dialog's own handling, which would
  // turn Enter and Esc into IDOK and IDCANCEL and close the pane.
  if (IsDialogEscOrEnter(pMsg)) return FALSE;
  return CDialog::PreTranslateMessage(pMsg);
}

// Maps a channel item to its entry in the group by counting the siblings before it: the third
// child gives position 2. A null item, a group item or a group unknown to the manager gives an
// empty DevChannel.
DevChannel CDlgPaneChannelGroup::GetChannelOfItem(HTREEITEM item) {
  const HTREEITEM parent = item != nullptr ? m_tree.GetParentItem(item) : nullptr;
  if (parent == nullptr) return {};
  ChannelGroup* group = CMgrChannelGroup::GetInstance()->FindGroup(m_tree.GetItemText(parent));
  if (group == nullptr) return {};
  int position = 0;
  for (HTREEITEM sibling = m_tree.GetChildItem(parent); sibling != nullptr && sibling != item;
       sibling = m_tree.GetNextSiblingItem(sibling)) {
    ++position;
  }
  return group->GetChannelAt(position);
}

std::list<CString> CDlgPaneChannelGroup::GetGroupNames() {
  std::list<CString> names;
  for (HTREEITEM item = m_tree.GetRootItem(); item != nullptr; item = m_tree.GetNextSiblingItem(item)) {
    names.push_back(m_tree.GetItemText(item));
  }
  return names;
}

// Fills the drag block with either a group name or a DevChannel; the clipboard format tells the
// receiver which of the two it holds. Returns -1 when the item or block is null, the preview right
// is missing or the copy fails.
LRESULT CDlgPaneChannelGroup::OnTreeBeginDrag(WPARAM wParam, LPARAM lParam) {
  auto item = reinterpret_cast<HTREEITEM>(wParam);
  auto* drag = reinterpret_cast<TreeDragData*>(lParam);
  if (item == nullptr || drag == nullptr || !CheckVideoPreviewRight()) return -1;
  if (IsGroupItem(item)) {
    const CString text = m_tree.GetItemText(item);
    char full[256] = {};
    // The conversion returns 0 instead of a shortened text when the buffer is too small, so it
    // goes into a roomy one and is cut afterwards.
    const int length = WideCharToMultiByte(CP_ACP, 0, text, text.GetLength(), full, sizeof(full), nullptr, nullptr);
    char name[kGroupDragBytes] = {};
    // An explicit source length means no terminator is written. Copying at most kGroupDragBytes -
    // 1 bytes into the zeroed array keeps one behind the name: 5 converted bytes are followed by
    // zeros.
    std::memcpy(name, full, static_cast<size_t>(std::clamp(length, 0, kGroupDragBytes - 1)));
    drag->data = CopyDragBlock(name, sizeof(name));
    drag->bytes = sizeof(name);
    drag->format = RegisterClipboardFormatW(L"V_CHN_GROUP_DRAG");
  } else {
    const DevChannel channel = GetChannelOfItem(item);
    drag->data = CopyDragBlock(&channel, sizeof(channel));
    drag->bytes = sizeof(channel);
    drag->format = RegisterClipboardFormatW(L"V_DEV_CHN_DRAG");
  }
  CRect rect;
  if (m_tree.GetItemRect(item, &rect, FALSE)) m_tree.RedrawWindow(&rect);
  return drag->data != nullptr ? 0 : -1;
}

LRESULT CDlgPaneChannelGroup::OnTreeRightClick(WPARAM, LPARAM) {
  CMenu resource;
  if (!resource.LoadMenuW(kGroupMenu)) return 0;
  // The loaded submenu serves only as a container: its entries are removed and rebuilt to suit the
  // selection. It belongs to the loaded menu, which has to stay alive until tracking ends.
  CMenu* menu = resource.GetSubMenu(kGroupSubMenu);
  if (menu == nullptr) return 0;
  while (menu->GetMenuItemCount() > 0) menu->DeleteMenu(0, MF_BYPOSITION);
  menu->AppendMenu(MF_STRING, ID_GROUP_CONFIG, LangText(66005));
  const HTREEITEM item = m_tree.GetSelectedItem();
  if (IsGroupItem(item)) {
    menu->AppendMenu(MF_STRING, ID_DELETE_GROUP, LangText(66012));
    menu->AppendMenu(MF_SEPARATOR);
    CDlgPanePreview* preview = CDlgPanePreview::GetInstance();
    // The same command starts and stops polling, so its text follows the current state.
    // OnMenuPreviewPolling asks for that state again instead of relying on what the menu showed.
    const bool polled = preview != nullptr && preview->FindGroupCell(m_tree.GetItemText(item));
    menu->AppendMenu(MF_STRING, ID_PREVIEW_POLLING, LangText(polled ? 16010 : 16009));
  }
  CPoint point;
  GetCursorPos(&point);
  menu->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, this);
  return 0;
}

void CDlgPaneChannelGroup::OnTreeRClick(NMHDR*, LRESULT* pResult) { *pResult = 0; }

void CDlgPaneChannelGroup::OnTreeDblClk(NMHDR*, LRESULT* pResult) {
  *pResult = 0;
  const HTREEITEM item = m_tree.GetSelectedItem();
  if (item == nullptr || !CheckVideoPreviewRight()) return;
  if (IsGroupItem(item)) {
    OpenGroup(m_tree.GetItemText(item));
  } else {
    OpenChannel(GetChannelOfItem(item));
  }
}

// A channel that already has a window is not opened twice; the user is told which window shows it.
// If the preview cannot open it, the request goes on to CoverSelectedPreviewWindow.
void CDlgPaneChannelGroup::OpenChannel(const DevChannel& channel) {
  CDlgPanePreview* preview = CDlgPanePreview::GetInstance();
  if (preview == nullptr) return;
  int shownIn = 0;
  if (preview->FindChannelWindow(channel.nDevId, channel.nChannel, false, &shownIn)) {
    CString text;
    text.Format(LangText(16047), shownIn);
    ShowMsgTip(text, L"", 0);
    return;
  }
  if (preview->OpenChannel(channel.nDevId, channel.nChannel, false, 0, -1)) return;
  CoverSelectedPreviewWindow(channel.nDevId, channel.nChannel, false);
}

void CDlgPaneChannelGroup::OpenGroup(const CString& name) {
  ChannelGroup* group = CMgrChannelGroup::GetInstance()->FindGroup(name);
  CDlgPanePreview* preview = CDlgPanePreview::GetInstance();
  CDlgPaneView* view = preview != nullptr ? preview->GetCurrentPane() : nullptr;
  if (group == nullptr || group->IsEmpty() || view == nullptr || view->GetCount() == 0) return;
  std::vector<DevChannel> online;
  group->CollectOnlineChannels(online);
  const int shown = view->GetVisibleCount();
  // Counts the cells tried, not the channels opened, and runs on across channels. If the first
  // cell refuses a channel, that channel tries the second and the next channel starts at the
  // third.
  int i = 0;
  for (const DevChannel& channel : online) {
    if (i >= shown) break;
    int next = 0;
    if (view->FindChannelWindow(channel.nDevId, channel.nChannel, false, &next)) return;
    while (i < shown) {
      // The modulo wraps a page that runs past the last cell: with 10 cells, a page start of 9 and
      // 4 visible, the cells tried are 9, 0, 1 and 2.
      CPVFrameWnd* cell = view->GetCell((view->GetPageStart() + i) % view->GetCount());
      ++i;
      if (cell != nullptr && cell->PreviewVideo(channel.nDevId, channel.nChannel, false, 0)) break;
    }
  }
}

void CDlgPaneChannelGroup::OnDeleteGroup() {
  const HTREEITEM item = m_tree.GetSelectedItem();
  if (item == nullptr) {
    ShowMsgTipById(L"", 66011, 0);
    return;
  }
  if (!IsGroupItem(item)) return;
  const CString name = m_tree.GetItemText(item);
  if (!ConfirmDeleteGroup(name)) return;
  CMgrChannelGroup::GetInstance()->RemoveGroup(name);
  m_tree.DeleteItem(item);
}

// Shared with CDlgPaneChannelGroupAdd. It asks a different question for a polled group and, once
// confirmed, stops the polling, but leaves removing the group and its tree item to the caller. On
// refusal nothing is changed.
bool CDlgPaneChannelGroup::ConfirmDeleteGroup(const CString& name) {
  CDlgPanePreview* preview = CDlgPanePreview::GetInstance();
  const bool polled = preview != nullptr && preview->FindGroupCell(name);
  CString question;
  question.Format(LangText(polled ? 66014 : 66015), name.GetString());
  if (ShowMsgTip(question, L"", 1) != IDOK) return false;
  if (polled) preview->StopGroupPolling(name);
  return true;
}

void CDlgPaneChannelGroup::OnMenuPreviewPolling() {
  CLogWriter* log = CLogWriter::GetInstance();
  log->LogText(2, L"CDlgPaneChannelGroup::OnMenuPreviewPolling enter");
  const HTREEITEM item = m_tree.GetSelectedItem();
  CDlgPanePreview* preview = CDlgPanePreview::GetInstance();
  if (IsGroupItem(item) && preview != nullptr) {
    const CString name = m_tree.GetItemText(item);
    // Toggles polling: a group that has a cell is stopped, any other is started, and the tip
    // appears only when the start fails.
    if (preview->FindGroupCell(name)) {
      preview->StopGroupPolling(name);
    } else if (!preview->StartGroupPolling(name)) {
      ShowMsgTipById(L"", 66020, 0);
    }
  }
  log->LogText(2, L"CDlgPaneChannelGroup::OnMenuPreviewPolling leave");
}

void CDlgPaneChannelGroup::OnGroupConfig() {
  CDlgPaneEvent* events = CDlgPaneEvent::GetInstance();
  // The configuration dialog lists the vehicles, so it is not opened while their list is being
  // updated. Without an event pane there is nothing to wait for.
  if (events != nullptr && events->IsMonitorListBusy()) {
    ShowMessageBoxAsync(L"Vehicle information is updating, please try again later.");
    return;
  }
  CDlgPaneChannelGroupAdd dialog(this);
  dialog.DoModal();
  if (!dialog.IsChanged()) return;
  // The dialog edits the manager's groups directly, so this tree is stale until it is refilled.
  // Polling of groups deleted meanwhile is then ended in the preview.
  CMgrChannelGroup::GetInstance()->FillTree(&m_tree);
  Invalidate();
  if (CDlgPanePreview* preview = CDlgPanePreview::GetInstance()) preview->StopPollingOfDeletedGroups();
}

void CDlgPaneChannelGroup::OnSize(UINT nType, int cx, int cy) {
  CDialog::OnSize(nType, cx, cy);
  // WM_SIZE can arrive before OnInitDialog has subclassed the tree. The height leaves the header
  // above and one pixel below: cy = 300 gives 300 - 41 - 1 = 258, from 41 to 299.
  if (m_tree.GetSafeHwnd() != nullptr) m_tree.MoveWindow(1, kTreeTop, cx - 1, cy - kTreeTop - 1);
}

void CDlgPaneChannelGroup::OnPaint() {
  CPaintDC paint(this);
  CMemDCEx dc(&paint);
  CUIManager::Instance().DrawPaneChannelGroupBk(&dc, this);
}

HBRUSH CDlgPaneChannelGroup::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  // Static texts get a transparent background and a hollow brush, so the background drawn in
  // OnPaint stays visible behind them. Other controls keep the default colours.
  if (nCtlColor != CTLCOLOR_STATIC) return CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
  pDC->SetBkMode(TRANSPARENT);
  if (CConfigSelvoINI::GetInstance()->GetUIStyle() == 1) {
    pDC->SetTextColor(CUIManager::Instance().GetColor(L"m_dwRGBHeadCtrlTextColor", RGB(255, 255, 255)));
  }
  return static_cast<HBRUSH>(m_brushHollow.GetSafeHandle());
}

void CDlgPaneChannelGroup::OnDestroy() {
  m_brushHollow.DeleteObject();
  m_brushGrey.DeleteObject();
  CDialog::OnDestroy();
}
