/*
 * Shows a tree of alarm types grouped by subject, in which a tick means the alarm is shielded, and
 * sends the ticked types to the platform. BuildTree fills m_vecItems, the link between tree items
 * and type numbers that both the ticking and the collecting code walk. OnOK starts one
 * asynchronous request and keeps what it sent in m_vecSent and m_strSent. The reply comes through
 * a callback that posts it to the window, where OnShieldReply updates the local shield and ends
 * the dialog on success.
 */
#include "DlgAlarmShiledSet.h"

#include <set>

#include "ConfigSelvoINI.h"
#include "DlgPopupContain.h"
#include "Language.h"
#include "LayoutMgr.h"
#include "MgrDevIcon.h"
#include "MsgTip.h"
#include "PathManager.h"
#include "ProgramResources.h"
#include "SvrVersion.h"
#include "VMgrDeviceUserAlarmShield.h"
#include "wirox.h"

namespace {

// The macro shifts the index left by 12 bits, which gives 0x1000 and 0x2000. State image 0 means
// no image at all, so the unticked box has to be 1.
constexpr UINT kUncheckedState = INDEXTOSTATEIMAGEMASK(1);
constexpr UINT kCheckedState = INDEXTOSTATEIMAGEMASK(2);

}  // namespace

BEGIN_MESSAGE_MAP(CDlgAlarmShiledSet, CDialog)
ON_WM_DESTROY()
ON_WM_PAINT()
ON_WM_SIZE()
ON_MESSAGE(WM_SHIELD_SET_REPLY, OnShieldReply)
ON_MESSAGE(WM_SHIELD_SETS_CHANGED, OnShieldSetsChanged)
END_MESSAGE_MAP()

CDlgAlarmShiledSet::CDlgAlarmShiledSet(CWnd* pParent) : CDialog(IDD, pParent) { RegisterProgramResources(); }

CDlgAlarmShiledSet::~CDlgAlarmShiledSet() { ReleaseRequest(); }

// The factory gives back a page whose window already exists, or null. When Create fails the page
// is deleted here, because nobody else has its pointer yet.
void CDlgAlarmShiledSet::RegisterContainerContent() {
  CDlgPopupContain::RegisterContent(CDlgPopupContain::CONTENT_ALARM_SHIELD, [](CWnd* container) -> CDialog* {
    auto* page = new CDlgAlarmShiledSet(container);
    if (!page->Create(IDD, container)) {
      delete page;
      return nullptr;
    }
    return page;
  });
}

void CDlgAlarmShiledSet::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_TREE, m_Tree);
  DDX_Control(pDX, IDOK, m_btnOK);
  DDX_Control(pDX, IDCANCEL, m_btnCancel);
}

BOOL CDlgAlarmShiledSet::OnInitDialog() {
  CDialog::OnInitDialog();
  SetWindowText(LangText(69000));
  m_btnOK.SetWindowText(LangText(60007));
  m_btnCancel.SetWindowText(LangText(10002));
  m_btnOK.SetImages();
  m_btnCancel.SetImages();
  m_Images.Create(18, 16, ILC_COLOR24 | ILC_MASK, 8, 8);
  CMgrDevIcon::LoadTreeImages(&m_Images, CPathManager::GetInstance()->GetCommonFolder());
  m_Tree.SetImageList(&m_Images, TVSIL_NORMAL);
  m_StateImages.Create(139, 13, 1, RGB(255, 255, 255));
  m_Tree.SetImageList(&m_StateImages, TVSIL_STATE);
  // CheckShieldedItems walks m_vecItems, so the tree has to be built first.
  BuildTree();
  CheckShieldedItems();
  m_Tree.ModifyStyleEx(WS_EX_CLIENTEDGE, 0);
  m_Tree.ModifyStyle(WS_BORDER, WS_HSCROLL | WS_VSCROLL);
  return TRUE;
}

HTREEITEM CDlgAlarmShiledSet::AddGroup(int textId) {
  HTREEITEM group = m_Tree.InsertItem(LangText(textId), 1, 1);
  m_Tree.SetItemData(group, static_cast<DWORD_PTR>(textId));
  return group;
}

// type2 is a second type number shielded together with type1; 0 means there is none. The tree
// item's data holds the text id, so the type numbers are kept in m_vecItems instead.
void CDlgAlarmShiledSet::AddItem(HTREEITEM group, int textId, int type1, int type2) {
  HTREEITEM item = m_Tree.InsertItem(LangText(textId), 0, 0, group);
  m_Tree.SetItemData(item, static_cast<DWORD_PTR>(textId));
  m_vecItems.push_back(ShieldItem{item, type1, type2});
}

// Groups appear in the order of these calls. Layout 6 leaves just 30036, 62005 and 70217, whatever
// the client flags say.
void CDlgAlarmShiledSet::BuildTree() {
  CLayoutMgr* layout = CLayoutMgr::GetInstance();
  const bool f = layout->GetClientFuncFlag0() != 0;
  const bool g = layout->GetClientFuncFlag2() != 0;
  const bool notSix = layout->GetLayout() != 6;
  const bool insert = CConfigSelvoINI::GetInstance()->IsInsertAlarm() != 0;
  const bool v2 = CSvrVersion::IsVersion2();
  struct Item {
    int text;
    int type1;
    int type2;
  };
  auto group = [this](int text, std::initializer_list<Item> items) {
    HTREEITEM parent = AddGroup(text);
    for (const Item& item : items) AddItem(parent, item.text, item.type1, item.type2);
    m_Tree.Expand(parent, TVE_EXPAND);
  };
  if (f && notSix) group(30035, {{30035, 11, 61}, {31023, 14, 64}});
  if (notSix) group(30037, {{31024, 15, 65}, {31006, 4, 54}, {31007, 5, 55}});
  group(30036, {{30042, 39, 0}, {30041, 40, 0}, {31012, 10, 60}});
  if ((f || g) && notSix) group(30040, {{63008, 45, 85}, {31025, 18, 68}});
  if (notSix) {
    HTREEITEM parent = AddGroup(30039);
    AddItem(parent, 62035, 2, 52);
    if (f) AddItem(parent, 62037, 6, 56);
    m_Tree.Expand(parent, TVE_EXPAND);
  }
  if (f && notSix && insert) {
    HTREEITEM parent = AddGroup(30045);
    AddItem(parent, 30046, 46, 86);
    AddItem(parent, 30047, 47, 87);
    if (v2) AddItem(parent, 30051, 216, 266);
    m_Tree.Expand(parent, TVE_EXPAND);
  }
  if (f && notSix) {
    HTREEITEM parent = AddGroup(30038);
    AddItem(parent, 30017, 9, 59);
    if (insert) {
      AddItem(parent, 30048, 151, 152);
      AddItem(parent, 31072, 49, 99);
      AddItem(parent, 30049, 153, 154);
    }
    const Item rest[] = {{31166, 161, 256}, {31142, 155, 156}, {31165, 168, 169}, {31143, 157, 158},
                         {31144, 159, 160}, {31157, 162, 163}, {31159, 166, 167}, {62008, 16, 66},
                         {31005, 3, 53},    {31127, 20, 70},   {31167, 170, 171}, {84119, 219, 269}};
    for (const Item& item : rest) AddItem(parent, item.text, item.type1, item.type2);
    m_Tree.Expand(parent, TVE_EXPAND);
  }
  // Each child repeats one number as type1 and type2, so ticking 62003 sends 17 twice, while the
  // set built in OnShieldReply holds it once.
  group(62005, {{62003, 17, 17}, {62004, 67, 67}});
  group(70217, {{31027, 27, 77}, {31028, 28, 78}, {31029, 29, 79}, {31030, 30, 80},
                {31031, 31, 81}, {31032, 32, 82}, {31033, 33, 83}, {31034, 34, 84}});
}

// Both ways: an item shielded no more is unticked, so OK does not send it again.
void CDlgAlarmShiledSet::CheckShieldedItems() {
  CVMgrDeviceUserAlarmShield* shield = CVMgrDeviceUserAlarmShield::GetInstance();
  for (const ShieldItem& item : m_vecItems) {
    // One shielded type of a pair is enough for a tick. If just 61 is shielded, the item 11/61 is
    // ticked and the next OK sends both 11 and 61.
    const bool shielded = shield->IsShielded(item.type1) != 0 || (item.type2 != 0 && shield->IsShielded(item.type2) != 0);
    m_Tree.SetCheckState(item.item, shielded ? kCheckedState : kUncheckedState, TVIS_STATEIMAGEMASK, FALSE);
  }
}

bool CDlgAlarmShiledSet::IsMarked(HTREEITEM item) {
  return (m_Tree.GetItemState(item, TVIS_STATEIMAGEMASK) & TVIS_STATEIMAGEMASK) == kCheckedState;
}

// Types follow the tree order and a zero second type is left out: with 31023 and 30042 ticked the
// result is 14, 64, 39.
std::vector<int> CDlgAlarmShiledSet::GetMarkedTypes() {
  std::vector<int> types;
  for (const ShieldItem& item : m_vecItems) {
    if (!IsMarked(item.item)) continue;
    types.push_back(item.type1);
    if (item.type2 != 0) types.push_back(item.type2);
  }
  return types;
}

void CDlgAlarmShiledSet::SetOkIdle() {
  m_btnOK.SetWindowText(LangText(60007));
  m_btnOK.EnableWindow(TRUE);
}

void CDlgAlarmShiledSet::ReleaseRequest() {
  if (m_pRequest != nullptr) WIROX_MCReleaseHandle(m_pRequest);
  m_pRequest = nullptr;
}

void CDlgAlarmShiledSet::OnOK() {
  // A request that is still held is withdrawn and nothing new is sent; its late reply is then
  // recognised by the null m_pRequest.
  if (m_pRequest != nullptr) {
    ReleaseRequest();
    m_vecSent.clear();
    SetOkIdle();
    return;
  }
  // Kept in a member because the ticks may change before the reply arrives, and OnShieldReply has
  // to store what was really sent.
  m_vecSent = GetMarkedTypes();
  m_strSent.Empty();
  for (int type : m_vecSent) {
    CString number;
    number.Format(L"%d", type);
    // The comma goes in front of the second and later numbers, so 14 and 64 become "14,64".
    m_strSent += (m_strSent.IsEmpty() ? L"" : L",") + number;
  }
  m_btnOK.SetWindowText(LangText(60012));
  m_btnOK.EnableWindow(FALSE);
  const int count = static_cast<int>(m_vecSent.size());
  // A nonzero return means the request did not start. No reply is waited for, so the button is
  // restored here and the page stays open.
  if (WIROX_MCSetUsrAlarmShield(count > 0 ? m_vecSent.data() : nullptr, count, this, &OnShieldReplyCB, &m_pRequest) !=
      0) {
    ReleaseRequest();
    SetOkIdle();
    ShowTip(LangText(69002));
  }
}

void CDlgAlarmShiledSet::OnShieldReplyCB(void* message, void* user) {
  auto* page = static_cast<CDlgAlarmShiledSet*>(user);
  // Posting moves the reply to the window's own thread. Once posted, the message belongs to
  // OnShieldReply, which must release it; if posting fails nobody will receive it, so it is
  // released here.
  if (!::PostMessageW(page->GetSafeHwnd(), WM_SHIELD_SET_REPLY, reinterpret_cast<WPARAM>(message), 0)) {
    WIROX_MCReleaseMsg(message);
  }
}

LRESULT CDlgAlarmShiledSet::OnShieldReply(WPARAM wParam, LPARAM) {
  void* message = reinterpret_cast<void*>(wParam);
  if (message == nullptr) {
    NotifyParent();
    return 0;
  }
  // A reply to a request that was withdrawn meanwhile changes nothing.
  if (m_pRequest == nullptr) {
    WIROX_MCReleaseMsg(message);
    NotifyParent();
    return 0;
  }
  const int result = WIROX_MCMsgGetResult(message);
  WIROX_MCReleaseMsg(message);
  ReleaseRequest();
  SetOkIdle();
  if (result != 0) {
    ShowTip(LangText(69002));
  } else {
    // The platform holds the shield now; a local copy that could not be
    // written is told, and the page stays for another try.
    CVMgrDeviceUserAlarmShield* shield = CVMgrDeviceUserAlarmShield::GetInstance();
    shield->SetUserShield(std::set<int>(m_vecSent.begin(), m_vecSent.end()));
    // Nonzero counts as written, and only then does the page end.
    if (shield->SaveLocalShield(m_strSent) != 0) {
      ShowTip(LangText(69001));
      EndDialog(IDOK);
    } else {
      ShowTip(LangText(69002));
    }
  }
  NotifyParent();
  return 0;
}

LRESULT CDlgAlarmShiledSet::OnShieldSetsChanged(WPARAM, LPARAM) {
  CheckShieldedItems();
  return 0;
}

// Also called after a failed, empty or withdrawn reply, so the message does not prove that the
// shield changed. Without a parent it goes to the thread's queue with no window, where the message
// loop itself has to pick it up.
void CDlgAlarmShiledSet::NotifyParent() {
  CWnd* parent = GetParent();
  if (parent != nullptr) {
    parent->PostMessage(WM_SHIELD_PAGE_DONE, 0, 0);
  } else {
    PostThreadMessageW(GetCurrentThreadId(), WM_SHIELD_PAGE_DONE, 0, 0);
  }
}

int CDlgAlarmShiledSet::ShowTip(const CString& text) { return ShowMsgTip(text, L"", 0); }

void CDlgAlarmShiledSet::OnCancel() {
  EndDialog(IDCANCEL);
  NotifyParent();
}

void CDlgAlarmShiledSet::OnDestroy() {
  ReleaseRequest();
  m_vecSent.clear();
  CDialog::OnDestroy();
}

void CDlgAlarmShiledSet::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, RGB(255, 255, 255));
}

void CDlgAlarmShiledSet::OnSize(UINT nType, int cx, int cy) {
  CDialog::OnSize(nType, cx, cy);
  // WM_SIZE can arrive before DoDataExchange has attached the tree.
  if (m_Tree.GetSafeHwnd() == nullptr) return;
  CRect rect;
  m_Tree.GetWindowRect(&rect);
  ScreenToClient(&rect);
  m_Tree.MoveWindow(0, rect.top, cx, rect.Height());
}
