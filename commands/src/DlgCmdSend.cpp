/*
 * Runs the window that sends a typed text to the devices in its list and records what was sent and
 * answered. SetMsgType picks the sender and must run after the window exists, since it sets up
 * controls and hands over the window handle. OnOK checks the input and passes the list to the
 * sender; replies come back as WM_SEND_RESULT and end as lines in the record pane. Serial-port
 * data also lock the buttons until a reply or the timer releases them. Closing only hides and
 * empties the window, so it can be shown again.
 */
#include "DlgCmdSend.h"

#include <map>
#include <string>

#include "CmdWindowHelpers.h"
#include "ConfigSelvoINI.h"
#include "DevBase.h"
#include "DevCtrlMgr.h"
#include "DevListCtrl.h"
#include "DlgPaneDev.h"
#include "DlgSetTtsText.h"
#include "Language.h"
#include "MgrDevIcon.h"
#include "MsgTip.h"
#include "PathManager.h"
#include "ProgramResources.h"
#include "SendMsg.h"
#include "ServerText.h"
#include "SvrVersion.h"
#include "TimeHelpers.h"
#include "VMgrDevice.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"
#include "wirox.h"

namespace {

enum { MENU_DEVICE = 135, SUBMENU_PRESETS = 28 };
// A tree item keeps its state image index in bits 12 to 15; index 2, the ticked box, is therefore
// 0x2000.
constexpr UINT kTickedState = 0x2000;
constexpr UINT kStateImageMask = 0xF000;

void EmptyMenu(CMenu* menu) {
  while (menu->GetMenuItemCount() > 0) menu->DeleteMenu(0, MF_BYPOSITION);
}

}  // namespace

// The preset range includes both ends, so ID_PRESET_SETTINGS has to lie above the ids of all
// slots.
BEGIN_MESSAGE_MAP(CDlgCmdSend, CDlgDevDropBase)
ON_WM_DESTROY()
ON_WM_TIMER()
ON_MESSAGE(WM_SEND_RESULT, OnSendResult)
ON_MESSAGE(WM_SEND_ENTER, OnSendEnter)
ON_NOTIFY(NM_RCLICK, CDlgCmdSend::IDC_DEVICES, OnRClickDevices)
ON_BN_CLICKED(CDlgCmdSend::IDC_PRESET, OnPresetDropDown)
ON_COMMAND(CDlgCmdSend::ID_DELETE_SELECTED, OnDeleteSelected)
ON_COMMAND(CDlgCmdSend::ID_DELETE_ALL, OnDeleteAll)
ON_COMMAND_RANGE(CDlgCmdSend::ID_PRESET_FIRST, CDlgCmdSend::ID_PRESET_SETTINGS, OnPresetCommand)
END_MESSAGE_MAP()

CDlgCmdSend::CDlgCmdSend(CWnd* pParent) : CDlgDevDropBase(IDD, pParent) { RegisterProgramResources(); }

CDlgCmdSend::~CDlgCmdSend() = default;

void CDlgCmdSend::DoDataExchange(CDataExchange* pDX) {
  CDlgDevDropBase::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_SEND_TEXT, m_edtSend);
  DDX_Control(pDX, IDC_RECORD, m_edtRecord);
  DDX_Control(pDX, IDC_DEVICES, m_lstDevice);
  DDX_Control(pDX, IDOK, m_btnOK);
  DDX_Control(pDX, IDCANCEL, m_btnCancel);
  DDX_Control(pDX, IDC_PRESET, m_btnPreset);
}

BOOL CDlgCmdSend::OnInitDialog() {
  CDlgDevDropBase::OnInitDialog();
  m_imgList.Create(18, 16, ILC_COLOR24 | ILC_MASK, 32, 32);
  // AddDevice takes its row icons from this list by index, so it is filled and attached before the
  // first row.
  CMgrDevIcon::LoadTreeImages(&m_imgList, CPathManager::GetInstance()->GetCommonFolder());
  m_lstDevice.SetImageList(&m_imgList, LVSIL_SMALL);
  // Makes the list known to the control manager; OnDestroy takes it out again by the list's
  // address.
  CDevCtrlMgr::GetInstance()->AppendCtrl(new CDevListCtrl(&m_lstDevice, this));
  SetDlgItemText(IDC_RECORD_LABEL, LangText(39719));
  SetDlgItemText(IDC_SEND_LABEL, LangText(39720));
  m_btnOK.SetWindowText(LangText(39712));
  m_btnCancel.SetWindowText(LangText(39713));
  m_lstDevice.SetExtendedStyle(m_lstDevice.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  m_lstDevice.InsertColumn(0, LangText(39718), LVCFMT_LEFT, 120);
  FitListLastColumn(&m_lstDevice, 0);
  m_btnCancel.SetImages(nullptr, nullptr, nullptr, nullptr);
  m_edtSend.SetLimitText(static_cast<UINT>(m_nTextLimit));
  m_edtSend.SetFocus();
  // FALSE keeps the focus just set; with TRUE the dialog would move it to its first control.
  return FALSE;
}

void CDlgCmdSend::SetMsgType(int type) {
  // An unknown type leaves the sender null: OnOK then still checks the input but sends nothing. A
  // sender set earlier is destroyed here.
  m_pSender.reset(CSendMsg::Create(type));
  if (type == MSG_TTS_TEXT && ServerText::IsLongTextAllowed()) {
    m_nTextLimit = kLongTextLimit;
    m_edtSend.SetLimitText(kLongTextLimit);
  }
  m_nMsgType = type;
  // From here on replies arrive in OnSendResult; without the window handle the sender would have
  // nowhere to post them.
  if (m_pSender) m_pSender->SetNotify(GetSafeHwnd(), WM_SEND_RESULT);
  if (type == MSG_TTS_TEXT) {
    const CString theme = CPathManager::GetInstance()->GetThemeFolder();
    const CString split = theme + L"btn_split_bk.jpg";
    const CString splitOver = theme + L"btn_split_bk_over.jpg";
    const CString drop = theme + L"btn_drop_bk.jpg";
    const CString dropOver = theme + L"btn_drop_bk_over.jpg";
    m_btnOK.SetImages(split, splitOver, splitOver, theme + L"btn_split_bk_unable.jpg");
    m_btnPreset.SetImages(drop, dropOver, dropOver, theme + L"btn_drop_bk_unable.jpg");
    CRect ok;
    m_btnOK.GetWindowRect(&ok);
    // GetWindowRect gives screen coordinates, while a child control is placed in those of its
    // parent. The preset button ends up touching the right edge of the send button, as its
    // drop-down half.
    ScreenToClient(&ok);
    MoveCtrl(ok.right, ok.top, &m_btnPreset);
    m_btnPreset.ShowWindow(SW_SHOW);
    SetWindowText(LangText(16076));
    RegisterDropTarget();
  } else {
    m_btnOK.SetImages(nullptr, nullptr, nullptr, nullptr);
    SetWindowText(LangText(16124));
  }
}

void CDlgCmdSend::OnOK() {
  CString text;
  m_edtSend.GetWindowText(text);
  if (text.IsEmpty()) {
    ShowMsgTip(LangText(39714), L"", 0);
  } else if (text.GetLength() > m_nTextLimit) {
    CString tip;
    tip.Format(LangText(39716), m_nTextLimit);
    ShowMsgTip(tip, L"", 0);
  } else if (m_lstDevice.GetItemCount() == 0) {
    ShowMsgTip(LangText(39715), L"", 0);
  } else if (m_nMsgType == MSG_TRANSPARENT_SERIAL && m_pSender) {
    SendPortData(text);
  } else if (m_pSender) {
    // These types do not wait: the text is recorded as sent at once, and replies add their own
    // lines later while the user can go on sending.
    m_pSender->SetText(text);
    m_pSender->Send(&m_lstDevice);
    m_edtSend.SetWindowText(L"");
    AddRecord(text);
  }
  m_edtSend.SetFocus();
}

// Port data go to one device and wait for its answer, for a while: data that
// went nowhere stay in the send box, and a device that never answers does
// not keep the window locked.
void CDlgCmdSend::SendPortData(const CString& text) {
  m_pSender->SetText(text);
  m_pSender->Send(&m_lstDevice);
  // No request handle means that nothing went out, so the window is not locked and no timer
  // starts.
  if (m_pSender->GetRequestHandle() == nullptr) {
    ShowMsgTip(LangText(39741), L"", 0);
    return;
  }
  m_edtSend.SetWindowText(L"");
  AddRecord(text);
  // Enter is locked out too, because PreTranslateMessage looks at the send button. OnSendResult
  // and OnTimer are the two places that unlock.
  EnableSending(FALSE);
  SetTimer(TIMER_PORT_REPLY, kPortReplyTimeoutMs, nullptr);
}

void CDlgCmdSend::EnableSending(BOOL enable) {
  m_btnOK.EnableWindow(enable);
  m_btnCancel.EnableWindow(enable);
}

void CDlgCmdSend::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != TIMER_PORT_REPLY) {
    CDlgDevDropBase::OnTimer(nIDEvent);
    return;
  }
  // A window timer repeats until it is killed; one shot is wanted.
  KillTimer(TIMER_PORT_REPLY);
  // Without a request there is nothing to withdraw or to report as unanswered.
  if (m_pSender == nullptr || m_pSender->GetRequestHandle() == nullptr) return;
  // The request is withdrawn: a late answer finds none and records nothing.
  m_pSender->ReleaseHandle();
  AddRecord(LangText(10554));
  EnableSending(TRUE);
}

// The send box keeps the focus for the next showing: a Close button that kept
// it would take the first typed space as a click.
void CDlgCmdSend::OnCancel() {
  m_edtRecord.SetWindowText(L"");
  m_edtSend.SetWindowText(L"");
  m_lstDevice.DeleteAllItems();
  GotoDlgCtrl(&m_edtSend);
  ShowWindow(SW_HIDE);
}

void CDlgCmdSend::OnDestroy() {
  // Taken out while the list still exists, so the manager is not left with a pointer to a dead
  // control.
  CDevCtrlMgr::GetInstance()->RemoveCtrl(&m_lstDevice);
  // Dropping the sender before the window goes lets the reply callback free late messages instead
  // of posting them here.
  m_pSender.reset();
  CDlgDevDropBase::OnDestroy();
}

// Enter sends (at most once in 500 ms) instead of closing the window or
// breaking the line; every message of the key is eaten.
BOOL CDlgCmdSend::PreTranslateMessage(MSG* pMsg) {
  const bool keyMessage = pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST;
  if (keyMessage && pMsg->wParam == VK_RETURN && (pMsg->hwnd == m_hWnd || ::IsChild(m_hWnd, pMsg->hwnd))) {
    // One press passes here as key down, character and key up. The first posts and notes the time,
    // and the others normally fall within the gap. A key held down sends again after each gap.
    if (IsTickElapsed(&m_dwLastEnter, kEnterGapMs) && m_btnOK.IsWindowEnabled()) {
      // Posted rather than called, so that a tip shown by OnOK does not run inside the filtering
      // of this key message.
      PostMessage(WM_SEND_ENTER, 0, 0);
      m_dwLastEnter = ::GetTickCount();
    }
    return TRUE;
  }
  return CDlgDevDropBase::PreTranslateMessage(pMsg);
}

LRESULT CDlgCmdSend::OnSendEnter(WPARAM, LPARAM) {
  OnOK();
  return 0;
}

LRESULT CDlgCmdSend::OnSendResult(WPARAM wParam, LPARAM lParam) {
  if (m_pSender) {
    // GetResultText frees the message, so it must not be released again here; an empty result adds
    // no line.
    AddRecord(m_pSender->GetResultText(wParam, lParam));
  } else if (lParam != 0) {
    // With the sender gone, nobody else would free the message.
    WIROX_MCReleaseMsg(reinterpret_cast<void*>(lParam));
  }
  // Done for every type; where no timer runs and nothing is locked, it changes nothing.
  KillTimer(TIMER_PORT_REPLY);
  EnableSending(TRUE);
  return 0;
}

void CDlgCmdSend::AddRecord(const CString& text) { CmdWindow::AddRecord(m_edtRecord, text); }

void CDlgCmdSend::ShowAlarmText(int devId, const CString& text) {
  CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindOwner(&devId);
  // A text for a device that is no longer known, or has no vehicle, is dropped without a line.
  if (vehicle == nullptr || CVMgrDevice::GetInstance()->FindById(devId) == nullptr) return;
  CString entry;
  entry.Format(L"[%s] %s", vehicle->GetName().GetString(), text.GetString());
  AddRecord(entry);
}

void CDlgCmdSend::AddDevices(int kind, int id) {
  // The new choice replaces the list. A single device is added whether ticked in the tree or not;
  // for a group or all vehicles, only ticked ones are taken.
  m_lstDevice.DeleteAllItems();
  CWaitCursor wait;
  if (kind == CmdWindow::KIND_DEVICE) return AddDevice(id, FALSE);
  CVMgrVehicle::VehicleMap vehicles;
  CmdWindow::CollectVehicles(kind, id, vehicles);
  for (const auto& entry : vehicles) {
    CVehicleBase::DeviceList devices;
    entry.second->CopyDeviceList(devices);
    for (CDevBase* device : devices) AddDevice(device->GetDevId(), TRUE);
  }
}

void CDlgCmdSend::AddDevice(int devId, BOOL treeCheck) {
  CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindOwner(&devId);
  if (vehicle == nullptr) return;
  LVFINDINFO find = {};
  find.flags = LVFI_PARAM;
  find.lParam = devId;
  // The item data of a row is its device id, so this search keeps a device from being listed
  // twice.
  if (m_lstDevice.FindItem(&find) >= 0) return;
  if (!vehicle->HasModule3()) return;
  CDevBase* device = CVMgrDevice::GetInstance()->FindById(devId);
  if (device == nullptr) return;
  if (treeCheck && !IsTickedInTree(vehicle->GetId())) return;
  if (!device->IsOnline()) return;
  CString name = vehicle->GetName();
  // Under version 2 the row also names the device: vehicle "Bus" with device "123" shows as
  // "Bus(123)".
  if (CSvrVersion::IsVersion2()) {
    name.Format(L"%s(%s)", vehicle->GetName().GetString(), device->GetIdnoText().GetString());
  }
  const int row = m_lstDevice.InsertItem(m_lstDevice.GetItemCount(), name, CMgrDevIcon::GetVehicleImage(vehicle));
  // The row index comes from InsertItem, as a sorted list may place the row elsewhere than at the
  // end.
  m_lstDevice.SetItemData(row, static_cast<DWORD_PTR>(device->GetDevId()));
}

BOOL CDlgCmdSend::IsTickedInTree(int vehicleId) {
  CDlgPaneDev* pane = CDlgPaneDev::GetInstance();
  // While the tree pane does not exist every vehicle counts as unticked, so adding a group then
  // lists nothing.
  if (pane == nullptr || pane->GetSafeHwnd() == nullptr) return FALSE;
  CWndTree& tree = pane->GetTree();
  const HTREEITEM item = CDevCtrlMgr::GetInstance()->FindTreeItem(&tree, vehicleId);
  return item != nullptr && (tree.GetItemState(item, kStateImageMask) & kStateImageMask) == kTickedState;
}

void CDlgCmdSend::OnRClickDevices(NMHDR*, LRESULT* pResult) {
  *pResult = 0;
  CmdWindow::ShowListMenu(m_lstDevice, this);
}

void CDlgCmdSend::OnDeleteSelected() { CmdWindow::DeleteSelectedRows(m_lstDevice); }

void CDlgCmdSend::OnDeleteAll() { m_lstDevice.DeleteAllItems(); }

void CDlgCmdSend::OnPresetDropDown() {
  if (!m_pSender) return;
  CMenu menu;
  if (!menu.LoadMenu(MENU_DEVICE)) return;
  CMenu* popup = menu.GetSubMenu(SUBMENU_PRESETS);
  if (popup == nullptr) return;
  // Only the shell of the submenu is used; its items are rebuilt at each opening, so edited
  // presets show at once.
  EmptyMenu(popup);
  CmdWindow::AppendPresetItems(popup);
  CRect button;
  m_btnPreset.GetWindowRect(&button);
  // Screen coordinates are right here, unlike for placing a control. The choice comes back to this
  // window as a command in OnPresetCommand.
  popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_TOPALIGN, button.left, button.bottom, this);
}

void CDlgCmdSend::OnPresetCommand(UINT nID) {
  if (nID == ID_PRESET_SETTINGS) {
    CDlgSetTtsText presets(this);
    presets.DoModal();
    return;
  }
  // A preset replaces whatever was typed and is sent at once, through the same checks as a typed
  // text: one that is empty by now or too long ends in a tip.
  m_edtSend.SetWindowText(CConfigSelvoINI::GetInstance()->GetTtsText(static_cast<int>(nID) - ID_PRESET_FIRST));
  OnOK();
}
