// The device tree pane's context menu: built anew for the selected node on
// every right click, tracked with the pane as owner, and the media commands
// chosen from it.
#include <afxwin.h>
#include <shellapi.h>

#include "ConfigSelvoINI.h"
#include "DevBase.h"
#include "DevCtrlMgr.h"
#include "DlgPaneDev.h"
#include "DlgVoIP.h"
#include "Language.h"
#include "LayoutMgr.h"
#include "MenuCommandIds.h"
#include "MenuManager.h"
#include "MsgTip.h"
#include "ShellOpen.h"
#include "SnapshotQueue.h"
#include "SvrVersion.h"
#include "TextHelpers.h"
#include "TrakonDlg.h"
#include "UserPrivilegeManger.h"
#include "VehicleBase.h"
#include "VideoRecord.h"
#include "VoiceMonitor.h"
#include "volmo.h"

namespace {

// Turns the selected tree node into a context menu and runs the snapshot, voice and recording
// commands chosen from it. ShowContextMenu has BuildContextMenu refill a loaded menu and shows it
// only if something was inserted. While it is open, OnInitMenuPopup notes which device pop-up was
// opened last in m_nMenuDevice, and command handlers read that index afterwards. Handlers look up
// the selection again through GetSelectedVehicle and do not keep the vehicle found while building.
// Local recordings are kept in one folder per device, which is created when first browsed.
constexpr UINT kDevMenuId = 135;
// Channel value for a vehicle node, where no single channel is chosen.
constexpr int kDefaultChannel = -1;
// Serves both as the test in IsRecordingLimitReached and as the number in its message.
constexpr int kMaxManualRecordings = 64;

bool Right(int right) { return CUserPrivilegeManger::GetInstance()->HasPrivilege(right) != 0; }

}  // namespace

// Resolves the selection for the commands: a vehicle node gives its vehicle and channel -1, a
// channel node gives its parent's vehicle and its own number, any other node gives null. The
// channel pointer is written at once and must not be null.
CVehicleBase* CDlgPaneDev::GetSelectedVehicle(int* channel) {
  *channel = kDefaultChannel;
  const HTREEITEM item = m_Tree.GetSelectedItem();
  if (item == nullptr) return nullptr;
  if (IsVehicleItem(item)) return VehicleOf(item);
  int image = -1, selected = -1;
  m_Tree.GetItemImage(item, image, selected);
  // Both the normal and the selected image must be channel images; only then may the item data be
  // read as a channel number.
  if (!CDevCtrlMgr::IsChannelImage(image) || !CDevCtrlMgr::IsChannelImage(selected)) return nullptr;
  *channel = static_cast<int>(m_Tree.GetItemData(item));
  const HTREEITEM parent = m_Tree.GetParentItem(item);
  // The channel has already been written here although null is returned, so callers must judge by
  // the vehicle pointer and not by the channel.
  if (parent == nullptr || parent == m_Tree.GetRootItem()) return nullptr;
  return VehicleOf(parent);
}

// ---- Building and showing the menu -------------------------------------------------------------

void CDlgPaneDev::ShowContextMenu() {
  if (m_Tree.GetSelectedItem() == nullptr) return;
  CMenu loaded;
  if (!loaded.LoadMenu(kDevMenuId)) return;
  CMenu* popup = loaded.GetSubMenu(0);
  // A count of 0 means nothing applies to the node, as for an expired vehicle or an offline
  // channel, and no empty menu is shown.
  if (popup != nullptr && BuildContextMenu(popup) > 0) {
    CPoint cursor;
    GetCursorPos(&cursor);
    // The pane is the owner, so the menu's messages come to it; without that OnInitMenuPopup could
    // not tell the device pop-ups apart.
    popup->TrackPopupMenu(TPM_RIGHTBUTTON, cursor.x, cursor.y, this);
  }
  // Destroys the device pop-ups inserted in the menu as well. Their handles in m_hDevMenu are dead
  // from here until the next build clears them, and m_nMenuDevice is kept for the chosen command.
  loaded.DestroyMenu();
}

int CDlgPaneDev::BuildContextMenu(CMenu* menu) {
  // Empties the menu that came from the resource. Deleting position 0 moves the rest up, and the
  // call fails once nothing is left, which ends the loop.
  while (menu->DeleteMenu(0, MF_BYPOSITION)) {
  }
  // Clears what the last menu left. Without this a choice made in an earlier second pop-up would
  // send a one-device vehicle's command to position 2.
  m_hDevMenu[0] = m_hDevMenu[1] = nullptr;
  m_nMenuDevice = 0;
  // Both the place of the next item and the count returned; the helpers take it by reference and
  // move it on.
  int pos = 0;
  const HTREEITEM item = m_Tree.GetSelectedItem();
  if (item == nullptr) return pos;
  int image = -1, selected = -1;
  m_Tree.GetItemImage(item, image, selected);
  if (CDevCtrlMgr::IsVehicleImage(image)) {
    if (CVehicleBase* vehicle = VehicleOf(item)) AddVehicleMenu(menu, pos, vehicle);
  } else if (CDevCtrlMgr::IsChannelImage(image) && CDevCtrlMgr::IsChannelImage(selected)) {
    int channel = kDefaultChannel;
    CVehicleBase* vehicle = GetSelectedVehicle(&channel);
    // The vehicle may be null here; AddChannelMenu checks it and adds nothing.
    AddChannelMenu(menu, pos, vehicle, channel);
  } else {
    CMenuManager::GetInstance()->AddSmsItem(menu, pos);
    CMenuManager::GetInstance()->AddFeeStatisticsItem(menu, pos);
    CMenuManager::GetInstance()->AddAreaUploadItem(menu, pos);
  }
  return pos;
}

void CDlgPaneDev::AddVehicleMenu(CMenu* menu, int& pos, CVehicleBase* vehicle) {
  // Leaves pos at 0, so an expired vehicle gets no menu at all.
  if (vehicle->IsPayExpired()) return;
  CMenuManager* menus = CMenuManager::GetInstance();
  CConfigSelvoINI* config = CConfigSelvoINI::GetInstance();
  menus->AddVehicleAvItems(menu, pos, vehicle);
  // One device has its items directly in the menu and keeps m_nMenuDevice at 0. Two devices get a
  // pop-up each, and opening one sets the index. Any other count adds no device items.
  switch (vehicle->GetDeviceCount()) {
    case 1:
      if (CDevBase* device = vehicle->GetMainDevice()) {
        menus->AddDeviceMenu(menu, pos, device);
        if (device->HasVideo() && config->IsShowMenuBrowseRecFile() != 0) {
          CMenuManager::InsertItem(menu, pos, ID_DEV_BROWSE_REC_FILES, LangText(16077));
        }
      }
      break;
    case 2:
      // Positions count from 1 and pop-up slots from 0; handlers make up the difference by adding
      // 1 to m_nMenuDevice.
      AddDevicePopup(menu, pos, vehicle->GetDeviceAt(1), 0);
      AddDevicePopup(menu, pos, vehicle->GetDeviceAt(2), 1);
      break;
    default:
      break;
  }
  if (CSvrVersion::IsVersion2() && config->GetEventMenu() != 0) menus->AddPlatformItems(menu, pos, vehicle);
}

// The pop-up goes with the menu it is inserted in; the pane keeps only its
// handle to tell which device's pop-up opens.
void CDlgPaneDev::AddDevicePopup(CMenu* menu, int& pos, CDevBase* device, int index) {
  // A missing device leaves its slot null and pos unchanged, so no gap appears in the menu.
  if (device == nullptr) return;
  CMenu popup;
  popup.CreatePopupMenu();
  int popupPos = 0;
  CMenuManager::GetInstance()->AddDeviceMenu(&popup, popupPos, device);
  const CString text = LangText(device->HasVideo() ? 84304 : 84305);
  menu->InsertMenu(static_cast<UINT>(pos), MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(popup.m_hMenu), text);
  // Detach must come before popup goes out of scope, because the CMenu destructor would destroy a
  // menu that the parent already shows.
  m_hDevMenu[index] = popup.Detach();
  ++pos;
}

void CDlgPaneDev::AddChannelMenu(CMenu* menu, int& pos, CVehicleBase* vehicle, int channel) {
  if (vehicle == nullptr) return;
  CDevBase* device = vehicle->FindDeviceByChannel(channel);
  // An offline or expired device gets no items, so right-clicking its channel shows no menu.
  if (device == nullptr || device->IsPayExpired() || !device->IsOnline()) return;
  CMenuManager* menus = CMenuManager::GetInstance();
  CConfigSelvoINI* config = CConfigSelvoINI::GetInstance();
  // The blocks from here on are independent: each tests its own right, module or setting and
  // inserts at the current pos, so their order in the code is their order on screen.
  if (Right(PRIV_VIDEO) && device->CheckVideoAllowed(nullptr)) AddStreamItems(menu, pos, vehicle, device, channel);
  if (Right(PRIV_DEV_SNAPSHOT) && device->HasModule5()) {
    CMenuManager::InsertItem(menu, pos, ID_DEV_SNAPSHOT, LangText(33031));
    if (config->IsSnapshotEnable() != 0) CMenuManager::InsertItem(menu, pos, ID_DEV_SNAPSHOT_MULTIPLE, LangText(33115));
  }
  if (CLayoutMgr::GetInstance()->IsMonitorEnabled() && device->HasModule6()) {
    menus->AddMonitorItem(menu, pos, device, channel);
  }
  if (device->IsOnline() && device->HasVideo()) {
    menus->AddRecordItem(menu, pos, channel, device);
    // The browse item needs a recording file name for this very channel, while AddVehicleMenu asks
    // only for a device with video.
    if (!RecordFileName(vehicle->GetMainDevId(), channel).IsEmpty() && config->IsShowMenuBrowseRecFile() != 0) {
      CMenuManager::InsertItem(menu, pos, ID_DEV_BROWSE_REC_FILES, LangText(16077));
    }
  }
  // This test and the next read the vehicle's main device, not the device found for the channel.
  if (vehicle->GetMainDevProtocol() == 1) menus->AddMotionDetectItem(menu, pos, device);
  if (vehicle->GetMainDevFactoryType() == 4) {
    CMenuManager::InsertItem(menu, pos, ID_DEV_RECORDING_START, LangText(64102));
    CMenuManager::InsertItem(menu, pos, ID_DEV_RECORDING_STOP, LangText(64103));
  }
}

// A stream already shown in the current view offers its stop item.
void CDlgPaneDev::AddStreamItems(CMenu* menu, int& pos, CVehicleBase* vehicle, CDevBase* device, int channel) {
  CMenuManager* menus = CMenuManager::GetInstance();
  const int devId = vehicle->GetMainDevId();
  // The last argument picks the stream, 1 for main and 0 for sub. The results are stored in
  // members and show the state at the moment the menu was built.
  m_bMainStreamOpen = FindShownChannelWindow(devId, channel, 1) != 0 ? 1 : 0;
  m_bSubStreamOpen = FindShownChannelWindow(devId, channel, 0) != 0 ? 1 : 0;
  m_nViewDataType = ShownChannelDataType(devId, channel);
  if (m_bMainStreamOpen) {
    menus->AddMainStreamItem2(menu, pos);
  } else {
    menus->AddMainStreamItem(menu, pos, device);
  }
  if (m_bSubStreamOpen) {
    menus->AddSubStreamItem2(menu, pos);
  } else {
    menus->AddSubStreamItem(menu, pos, device);
  }
  // The stream items above do not depend on this setting; the property and data items below do.
  if (CConfigSelvoINI::GetInstance()->IsOpenDbMenu() == 0) return;
  CString property;
  // Joins two texts into one caption, the second in brackets.
  property.Format(L"%s(%s)", LangText(83046).GetString(), LangText(69310).GetString());
  CMenuManager::InsertItem(menu, pos, ID_DEV_AV_PROPERTY, property);
  CMenuManager::InsertItem(menu, pos, ID_DEV_DATA_TRANS, LangText(83047));
}

// Runs for each pop-up as it opens, including the outer menu, whose handle matches neither slot.
// If the user opens the second pop-up and then the first, the index ends at 0.
void CDlgPaneDev::OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu) {
  CDlgSkinPane::OnInitMenuPopup(popup, index, sysMenu);
  const HMENU opening = CMenu::SafeHmenuOf(popup);
  // Needed because unused slots are null too: with a one-device vehicle a null handle would equal
  // both slots and set the index to 1.
  if (opening == nullptr) return;
  if (opening == m_hDevMenu[0]) m_nMenuDevice = 0;
  if (opening == m_hDevMenu[1]) m_nMenuDevice = 1;
}

// ---- Media commands ----------------------------------------------------------------------------

void CDlgPaneDev::OnDevSnapshot() {
  int channel = kDefaultChannel;
  CVehicleBase* vehicle = GetSelectedVehicle(&channel);
  CTrakonDlg* main = CTrakonDlg::GetMainDlg();
  if (vehicle == nullptr || main == nullptr) return;
  // Set before the call, so code running inside StartDevSnapshot already sees it.
  g_bSnapshotByUser = 1;
  main->StartDevSnapshot(vehicle->GetMainDevId(), channel);
}

void CDlgPaneDev::OnDevSnapshotMultiple() {
  int channel = kDefaultChannel;
  CVehicleBase* vehicle = GetSelectedVehicle(&channel);
  CTrakonDlg* main = CTrakonDlg::GetMainDlg();
  if (vehicle == nullptr || main == nullptr) return;
  g_bSnapshotByUser = 1;
  CConfigSelvoINI* config = CConfigSelvoINI::GetInstance();
  // Times, interval and upload mode are read from the configuration when the command runs, not
  // when the menu was built.
  main->StartDevSnapshotMultiple(vehicle->GetMainDevId(), channel, config->GetSnapshotStartTime(),
                                 config->GetSnapshotStopTime(), config->GetSnapshotInterval(),
                                 config->GetSnapshotUploadMode());
}

// Devices with the second talk-back module talk through their own window.
// ---- Talk-back and listening, run by the voice pane of the camera pane ---------------------------

namespace {
// Asks the main window to show the voice pane, for stop commands as well as start commands. Null
// means there is no pane to work with.
CDlgVoIP* ShowVoicePane() {
  CTrakonDlg* main = CTrakonDlg::GetMainDlg();
  return main != nullptr ? main->ShowVoicePane() : nullptr;
}
}  // namespace

// Talk-back and listening go to the vehicle's last device, whereas snapshots and recordings use
// the main device's id. The channel is passed through for the caller.
CDevBase* CDlgPaneDev::GetSelectedLastDevice(int* channel) {
  *channel = kDefaultChannel;
  CVehicleBase* vehicle = GetSelectedVehicle(channel);
  return vehicle != nullptr ? vehicle->GetLastDevice() : nullptr;
}

void CDlgPaneDev::OnStartTalkback() {
  int channel = kDefaultChannel;
  CDevBase* device = GetSelectedLastDevice(&channel);
  if (device == nullptr) return;
  if (device->HasModule4()) {
    if (CTrakonDlg* main = CTrakonDlg::GetMainDlg()) main->ShowZephTalkBackDlg();
  } else if (CDlgVoIP* voice = ShowVoicePane()) {
    // Talk-back passes the default audio even when a channel node is selected; only OnStartMonitor
    // uses the channel.
    voice->StartVoice(device->GetDevId(), CDlgVoIP::KIND_TALKBACK, CVoiceMonitor::kDefaultAudio);
  }
}

void CDlgPaneDev::OnStopTalkback() {
  int channel = kDefaultChannel;
  CDevBase* device = GetSelectedLastDevice(&channel);
  // Such a device talks in its own window, so the voice pane is neither shown nor stopped for it.
  if (device == nullptr || device->HasModule4()) return;
  if (CDlgVoIP* voice = ShowVoicePane()) voice->OnBtnStop();
}

void CDlgPaneDev::OnStartMonitor() {
  int channel = kDefaultChannel;
  CDevBase* device = GetSelectedLastDevice(&channel);
  if (device == nullptr) return;
  if (CDlgVoIP* voice = ShowVoicePane()) {
    voice->StartVoice(device->GetDevId(), CDlgVoIP::KIND_MONITOR,
                      channel == kDefaultChannel ? CVoiceMonitor::kDefaultAudio : channel);
  }
}

void CDlgPaneDev::OnStopMonitor() {
  int channel = kDefaultChannel;
  // The device only proves that a vehicle is selected; OnBtnStop is not told which one. There is
  // no HasModule4 test, since OnStartMonitor uses the voice pane for any device.
  if (GetSelectedLastDevice(&channel) == nullptr) return;
  if (CDlgVoIP* voice = ShowVoicePane()) voice->OnBtnStop();
}

// ---- Local recordings ----------------------------------------------------------------------------

// Tells the user when no further manual recording may start.
bool CDlgPaneDev::IsRecordingLimitReached() {
  // With 63 recordings one more may start; with 64 the command is refused.
  if (CVideoRecord::GetInstance()->GetCount() < kMaxManualRecordings) return false;
  CString text;
  text.Format(LangText(39704), kMaxManualRecordings);
  ShowMsgTip(text, CString(), 0);
  return true;
}

void CDlgPaneDev::OnStartRecord() {
  int channel = kDefaultChannel;
  CVehicleBase* vehicle = GetSelectedVehicle(&channel);
  // The limit test comes last because it shows a tip; without a vehicle or a channel the command
  // ends silently.
  if (vehicle == nullptr || channel == kDefaultChannel || IsRecordingLimitReached()) return;
  CVideoRecord::GetInstance()->StartRecord(vehicle->GetMainDevId(), channel,
                                           CConfigSelvoINI::GetInstance()->GetDragMainStream(), 0, -1);
}

void CDlgPaneDev::OnStopRecord() {
  int channel = kDefaultChannel;
  CVehicleBase* vehicle = GetSelectedVehicle(&channel);
  if (vehicle == nullptr || channel == kDefaultChannel) return;
  CVideoRecord::GetInstance()->StopRecord(vehicle->GetMainDevId(), channel);
  // Runs the pane's own status handler for the vehicle, after the recorder has been told to stop.
  OnVehicleStatusChanged(vehicle);
}

void CDlgPaneDev::OnStartRecordAll() {
  int channel = kDefaultChannel;
  CVehicleBase* vehicle = GetSelectedVehicle(&channel);
  if (vehicle == nullptr || IsRecordingLimitReached()) return;
  const int mainStream = CConfigSelvoINI::GetInstance()->GetDragMainStream();
  // Covers channels 0 to count - 1 of the vehicle, whether the vehicle node or one of its channels
  // is selected.
  for (int c = 0; c < vehicle->GetChannelCount(); ++c) {
    CVideoRecord::GetInstance()->StartRecord(vehicle->GetMainDevId(), c, mainStream, 0, -1);
  }
}

void CDlgPaneDev::OnStopRecordAll() {
  int channel = kDefaultChannel;
  CVehicleBase* vehicle = GetSelectedVehicle(&channel);
  if (vehicle == nullptr) return;
  // Each channel is told to stop without asking first whether it is recording.
  for (int c = 0; c < vehicle->GetChannelCount(); ++c) CVideoRecord::GetInstance()->StopRecord(vehicle->GetMainDevId(), c);
}

// The recordings of a channel are kept under the IDNO of the device that
// streams it. The IDNO comes from the server and names a folder: it is made a
// single plain folder name.
void CDlgPaneDev::OnBrowseRecFiles() {
  int channel = kDefaultChannel;
  CVehicleBase* vehicle = GetSelectedVehicle(&channel);
  // On a vehicle node the main device's folder opens; on a channel node it is that of the device
  // owning the channel, which may be the second one.
  CDevBase* device = vehicle == nullptr               ? nullptr
                     : channel == kDefaultChannel ? vehicle->GetMainDevice()
                                                  : vehicle->FindDeviceByChannel(channel);
  if (device == nullptr) return;
  int disk = 0;
  // The disk used last goes in and the disk to use comes out; it is remembered for the next call.
  VOLMO_GetValidDisk(VOLMO_DISK_RECORD, m_nRecordDisk, &disk);
  m_nRecordDisk = disk;
  CString path;
  // The disk is a character code: 68 gives a path starting with "D:\gStorage\RECORD_FILE\". The
  // closing backslash is removed again by the two folder functions below.
  path.Format(L"%c:\\%s\\%s\\%s\\", static_cast<wchar_t>(disk & 0xFFFF), L"gStorage", L"RECORD_FILE",
              MakeSafePathComponent(device->GetIdnoText()).GetString());
  // Created on demand, so that Explorer has a folder to open even before the first recording.
  if (!IsFolderExist(path)) CreateFolderTree(path);
  ShellOpenOrTell(nullptr, L"open", L"Explorer.exe", path, SW_SHOWDEFAULT);
}

// Takes the path by value because it edits it. The closing backslash must go, since FindFirstFileW
// fails on a path that ends in one.
bool CDlgPaneDev::IsFolderExist(CString path) {
  if (path.Right(1) == L"\\") path.Delete(path.GetLength() - 1);
  // A bare drive cannot be searched for by name, so "D:" becomes "D:\*" and its contents are
  // searched.
  if (path.GetLength() == 2 && path[1] == L':') path += L"\\*";
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileW(path, &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  FindClose(search);
  // A plain file of that name does not count as a folder.
  return (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Creates missing parents first, since CreateDirectoryW makes only the last level. For
// "D:\gStorage\RECORD_FILE\X\" it climbs until a parent exists or only the drive is left, then
// creates each level on the way back.
void CDlgPaneDev::CreateFolderTree(const CString& path) {
  CString folder = path;
  if (folder.Right(1) == L"\\") folder.Delete(folder.GetLength() - 1);
  const int slash = folder.ReverseFind(L'\\');
  // Ends the climb: "D:" has no backslash, so the result is -1 and there is nothing to create.
  if (slash <= 0) return;
  const CString parent = folder.Left(slash);
  if (!IsFolderExist(parent)) CreateFolderTree(parent);
  // The result is not looked at, so a folder that exists by now and a failed creation both pass
  // silently.
  CreateDirectoryW(folder, nullptr);
}
