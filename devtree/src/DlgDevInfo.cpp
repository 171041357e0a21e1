/*
 * Shows one device with the data of its vehicle and the status the device reports on request.
 * Choosing a device fills the vehicle fields, sends a status request and clears the previous
 * results. The library's callback only posts the reply to the window, so decoding and drawing
 * happen in the window's own message handling. A reply is shown only if its idno matches the
 * current one and it is long enough for a status record. Whoever holds the reply message last has
 * to release it.
 */
#include "DlgDevInfo.h"

#include <cstring>
#include <iterator>

#include "CmdWindowHelpers.h"
#include "CodeText.h"
#include "DevBase.h"
#include "DeviceTypeName.h"
#include "Language.h"
#include "ProgramResources.h"
#include "SvrVersion.h"
#include "UIManager.h"
#include "VMgrDevice.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"
#include "wirox.h"

namespace {

constexpr COLORREF kDefaultHeadText = 0xFFFFFF;
constexpr int kMaxDisks = 8;
constexpr int kMaskBits = 16;
enum {
  TEXT_QUERYING = 39803,
  TEXT_DONE = 39804,
  TEXT_FAILED = 39805,
  TEXT_AVAILABLE = 39824,
  TEXT_NONE = 39825,
  TEXT_YES = 39820,
  TEXT_NO = 39821
};
enum { IDC_WIRELESS_TYPE = 1001, IDC_WIRELESS_ADDRESS = 1000, IDC_WIFI_ADDRESS = 1002, IDC_DISK_COUNT = 1173 };
enum { IDC_VERSION = 1169, IDC_TRANSFERS = 1005, IDC_KIND = 1164, IDC_CHANNEL_COUNT = 1166 };
enum { IDC_WIRELESS = 1189, IDC_WIFI = 1190, IDC_WIRELESS_CHECK = 1178, IDC_WIFI_CHECK = 1180 };

struct ControlText {
  int control;
  int text;
};
const ControlText kTexts[] = {
    {1193, 39806}, {1194, 39807}, {1150, 39783}, {1132, 39785}, {1137, 39786}, {1141, 39788}, {1143, 39789},
    {1145, 39790}, {1147, 39791}, {1159, 39792}, {1163, 39794}, {1165, 39795}, {1171, 39819}, {1172, 39808},
    {1183, 39817}, {1174, 39809}, {1179, 39811}, {1176, 39812}, {1175, 39813}, {1177, 39812}, {1178, 39810},
    {1180, 39810}, {1184, 39815}, {1185, 39816}, {1004, 39818},
};
// DoDataExchange binds these by position to m_frames, so that array needs at least as many
// elements as this one.
const int kFrames[] = {1193, 1194, 1174, 1175, 1184, 1185};
// Refresh blanks these fields. IDC_KIND is not among them because FillVehicle writes it.
const int kStatusEdits[] = {IDC_WIRELESS_TYPE, IDC_WIRELESS_ADDRESS, IDC_WIFI_ADDRESS, IDC_DISK_COUNT,
                            IDC_VERSION,       IDC_TRANSFERS,        IDC_CHANNEL_COUNT};
// The position is the reported wireless type, so the order must not change: type 3 reads
// "TD-WCDMA". ShowStatus leaves the field blank for a type outside 0 to 5.
const wchar_t* const kModuleTypes[] = {L"2G", L"3G-EVDO", L"3G-WCDMA", L"TD-WCDMA", L"TD-LTE", L"FDD"};

using VehicleText = CString (CVehicleBase::*)();
struct VehicleField {
  int control;
  VehicleText value;
};
const VehicleField kVehicleFields[] = {
    {1149, &CVehicleBase::GetName},         {1136, &CVehicleBase::GetMainDevSimText},
    {1138, &CVehicleBase::GetVehicleBand},  {1142, &CVehicleBase::GetVehicleType},
    {1144, &CVehicleBase::GetVehicleCompany}, {1146, &CVehicleBase::GetDriverName},
    {1148, &CVehicleBase::GetDriverPhone},  {1160, &CVehicleBase::GetVehicleUse},
};

// ANSI text of a fixed field that may lack its terminator.
CString FieldText(const char* field, size_t size) { return CString(CStringA(field, static_cast<int>(strnlen(field, size)))); }

void CALLBACK OnStatusReplyCB(void* message, void* user) {
  auto* window = static_cast<HWND>(user);
  // A successful post hands the message to OnStatusReply, which releases it. If the post fails,
  // for instance because the window is gone, nobody else will, so it is released here.
  if (!::PostMessageW(window, WM_DEV_STATUS_REPLY, reinterpret_cast<WPARAM>(message), 0)) WIROX_MCReleaseMsg(message);
}

// The storage the device reports: its kind, and for a disk the sub-kind of its record.
CString StorageKindText(int kind, CDevBase* device) {
  if (kind == 2) return LangText(69429);
  if (kind != 1) return CString();
  // For kind 1 the sub-kind picks the text: 2 gives 63028, 3 gives 63034, and everything else
  // gives 63033, including a null device, which counts as sub-kind 0.
  const int subKind = device != nullptr ? device->GetSubKind() : 0;
  return LangText(subKind == 2 ? 63028 : subKind == 3 ? 63034 : 63033);
}

// The device's type, with the storage of its reply when there is one.
CString DeviceTypeText(CDevBase* device, int storageKind) {
  CString text = DeviceTypeName(device);
  const CString storage = StorageKindText(storageKind, device);
  if (storage.IsEmpty()) return text;
  // With both parts present a recorder reads "MDVR (storage)"; with one missing, the other stands
  // alone without brackets.
  return text.IsEmpty() ? storage : text + L" (" + storage + L")";
}

}  // namespace

BEGIN_MESSAGE_MAP(CDlgDevInfo, CDlgDevDropBase)
ON_BN_CLICKED(IDC_REFRESH, Refresh)
ON_MESSAGE(WM_DEV_STATUS_REPLY, OnStatusReply)
END_MESSAGE_MAP()

CDlgDevInfo::CDlgDevInfo(CWnd* pParent) : CDlgDevDropBase(IDD, pParent) { RegisterProgramResources(); }

CDlgDevInfo::~CDlgDevInfo() = default;

void CDlgDevInfo::DoDataExchange(CDataExchange* pDX) {
  CDlgDevDropBase::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_CHANNELS, m_lstChannels);
  DDX_Control(pDX, IDC_DISKS, m_lstDisks);
  DDX_Control(pDX, IDC_REFRESH, m_btnRefresh);
  for (size_t i = 0; i < std::size(kFrames); ++i) DDX_Control(pDX, kFrames[i], m_frames[i]);
}

BOOL CDlgDevInfo::OnInitDialog() {
  CDialog::OnInitDialog();
  RegisterDropTarget();
  SetWindowTextW(LangText(39781));
  SetDlgItemTextW(1129, LangText(CSvrVersion::IsVersion2() ? 1001 : 39782));
  for (const ControlText& entry : kTexts) SetDlgItemTextW(entry.control, LangText(entry.text));
  m_btnRefresh.SetImages();
  SetupLists();
  CUIManager& ui = CUIManager::Instance();
  for (CXGroupBox& frame : m_frames) {
    frame.SetBackgroundColor(ui.GetGroupBkColor());
    frame.SetCaptionColor(ui.GetColor(L"m_dwRGBHeadCtrlTextColor", kDefaultHeadText));
    frame.SetBorderColor(ui.GetRecSearchBkColor());
    frame.Invalidate();
  }
  SetDlgItemTextW(IDC_WIRELESS, LangText(TEXT_NONE));
  SetDlgItemTextW(IDC_WIFI, LangText(TEXT_NONE));
  return TRUE;
}

void CDlgDevInfo::SetupLists() {
  for (CXListCtrl* list : {&m_lstChannels, &m_lstDisks}) {
    list->SetExtendedStyle(list->GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  }
  // The last column of each list takes the width the fixed ones leave. The channel list uses 90 +
  // 80 = 170, so a client width of 400 leaves 230; the disk list uses 50 + 88 + 50 = 188. Changing
  // a fixed width means changing the matching sum.
  CRect client;
  m_lstChannels.GetClientRect(&client);
  m_lstChannels.InsertColumn(0, LangText(39797), LVCFMT_LEFT, 90);
  m_lstChannels.InsertColumn(1, LangText(39822), LVCFMT_LEFT, 80);
  m_lstChannels.InsertColumn(2, LangText(39823), LVCFMT_LEFT, client.Width() - 170);
  m_lstDisks.GetClientRect(&client);
  m_lstDisks.InsertColumn(0, LangText(39798), LVCFMT_LEFT, 50);
  m_lstDisks.InsertColumn(1, LangText(39799), LVCFMT_LEFT, 88);
  m_lstDisks.InsertColumn(2, LangText(39800), LVCFMT_LEFT, 50);
  m_lstDisks.InsertColumn(3, LangText(39850), LVCFMT_LEFT, client.Width() - 188);
}

void CDlgDevInfo::OnSizeClient(UINT, int, int) {}

// Neither Esc nor Enter closes the window.
BOOL CDlgDevInfo::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN && (msg->wParam == VK_ESCAPE || msg->wParam == VK_RETURN)) return FALSE;
  return CDlgDevDropBase::PreTranslateMessage(msg);
}

void CDlgDevInfo::AddDevices(int kind, int id) {
  // Nodes of another kind are ignored, in line with OnDragOver, which offers a copy for device
  // nodes only.
  if (kind == CmdWindow::KIND_DEVICE) SetDevice(id);
}

DROPEFFECT CDlgDevInfo::OnDragOver(COleDataObject* pDataObject, DWORD, CPoint) {
  int kind = 0;
  int id = 0;
  return CmdWindow::ReadDevNode(pDataObject, &kind, &id) && kind == CmdWindow::KIND_DEVICE ? DROPEFFECT_COPY
                                                                                          : DROPEFFECT_NONE;
}

void CDlgDevInfo::SetDevice(int devId) {
  m_nDevId = devId;
  Refresh();
}

void CDlgDevInfo::FillVehicle() {
  CDevBase* device = CVMgrDevice::GetInstance()->FindById(m_nDevId);
  CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindOwner(&m_nDevId);
  if (device == nullptr || vehicle == nullptr) return;
  const CStringA idno(device->GetIdnoText());
  // Zeroing the buffer and copying at most one byte less than its size keeps it terminated; a
  // longer idno is cut. OnStatusReply compares replies with this copy.
  memset(m_szDevIdno, 0, sizeof(m_szDevIdno));
  strncpy(m_szDevIdno, idno.GetString(), sizeof(m_szDevIdno) - 1);
  SetDlgItemTextW(1134, device->GetIdnoText());
  SetDlgItemTextW(IDC_KIND, DeviceTypeName(device));
  for (const VehicleField& field : kVehicleFields) SetDlgItemTextW(field.control, (vehicle->*field.value)());
}

// Starts a new query and then clears the old results. That order works because the reply comes as
// a posted message: it is handled only after this method has returned, so the clearing below
// cannot wipe it.
void CDlgDevInfo::Refresh() {
  FillVehicle();
  const int result = WIROX_MCReadDevStatus(m_szDevIdno, m_hWnd, OnStatusReplyCB);
  if (result == 0) {
    SetDlgItemTextW(IDC_STATUS, LangText(TEXT_QUERYING));
  } else {
    // A nonzero result means the request was not accepted, so the error replaces the "querying"
    // text at once.
    ShowFailure(result);
  }
  m_lstChannels.DeleteAllItems();
  m_lstDisks.DeleteAllItems();
  CheckDlgButton(IDC_WIRELESS_CHECK, BST_UNCHECKED);
  CheckDlgButton(IDC_WIFI_CHECK, BST_UNCHECKED);
  for (int control : kStatusEdits) SetDlgItemTextW(control, L"");
}

void CDlgDevInfo::ShowFailure(int code) { SetDlgItemTextW(IDC_STATUS, LangText(TEXT_FAILED) + GetErrorCodeText(code)); }

LRESULT CDlgDevInfo::OnStatusReply(WPARAM wParam, LPARAM) {
  void* message = reinterpret_cast<void*>(wParam);
  const char* idno = WIROX_MCMsgGetIdno(message);
  // A reply to an earlier query can arrive after another device has been chosen. Its idno then
  // differs, and it is released without touching the display.
  if (idno == nullptr || strncmp(idno, m_szDevIdno, sizeof(m_szDevIdno)) != 0) {
    WIROX_MCReleaseMsg(message);
    return 0;
  }
  const int result = WIROX_MCMsgGetResult(message);
  int length = 0;
  const void* data = WIROX_MCMsgGetData(message, &length);
  if (result != 0) {
    ShowFailure(result);
  } else if (data == nullptr || length < static_cast<int>(sizeof(DevStatusRecord))) {
    // A reply too short for a status record is no status: say so, show nothing.
    ShowFailure(WIROX_ERR_ARGUMENT);
  } else {
    // The copy is made before the message is released, so m_Status does not depend on the reply's
    // memory. A reply longer than the record is accepted, and only its leading part is used.
    memcpy(&m_Status, data, sizeof(m_Status));
    ShowStatus(m_Status);
  }
  WIROX_MCReleaseMsg(message);
  return 0;
}

void CDlgDevInfo::ShowStatus(const DevStatusRecord& record) {
  SetDlgItemTextW(IDC_STATUS, LangText(TEXT_DONE));
  SetDlgItemTextW(IDC_VERSION, FieldText(record.szVersion, sizeof(record.szVersion)));
  // Replaces the plain type from FillVehicle with one that also names the reported storage.
  SetDlgItemTextW(IDC_KIND, DeviceTypeText(CVMgrDevice::GetInstance()->FindById(m_nDevId), record.usDevKind));
  CString number;
  number.Format(L"%d", record.cChannelCount);
  SetDlgItemTextW(IDC_CHANNEL_COUNT, number);
  if (record.nWirelessPresent != 0) {
    SetDlgItemTextW(IDC_WIRELESS, LangText(TEXT_AVAILABLE));
    const int type = record.nWirelessType;
    // The range check comes first because the type is taken straight from the reply and used as an
    // index.
    SetDlgItemTextW(IDC_WIRELESS_TYPE, type >= 0 && type < static_cast<int>(std::size(kModuleTypes)) ? kModuleTypes[type] : L"");
    SetDlgItemTextW(IDC_WIRELESS_ADDRESS, FieldText(record.szWirelessAddress, sizeof(record.szWirelessAddress)));
  } else {
    SetDlgItemTextW(IDC_WIRELESS, LangText(TEXT_NONE));
  }
  if (record.nWifiPresent != 0) {
    SetDlgItemTextW(IDC_WIFI, LangText(TEXT_AVAILABLE));
    SetDlgItemTextW(IDC_WIFI_ADDRESS, FieldText(record.szWifiAddress, sizeof(record.szWifiAddress)));
  } else {
    SetDlgItemTextW(IDC_WIFI, LangText(TEXT_NONE));
  }
  number.Format(L"%d", record.nTransferCount);
  SetDlgItemTextW(IDC_TRANSFERS, number);
  ShowDisks(record);
  ShowChannels(record);
}

// Returns the n-th name, counted from 1, of a list joined by bars. In "A|B|C", n = 2 finds bars at
// 1 and 3 and returns "B"; n = 3 finds no further bar and returns the rest, "C". With n = 4 the
// text runs out one step early and the result is empty, as it is for n = 0.
CString CDlgDevInfo::DiskName(const char* names, int n) {
  // The parameter is a bare pointer, so the size comes from the record's member; names must
  // therefore point to a field of that size.
  const CString text = FieldText(names, sizeof(DevStatusRecord::szDiskNames));
  int start = 0;
  for (int step = 1; step <= n; ++step) {
    const int bar = text.Find(L'|', start);
    if (bar < 0) return step == n ? text.Mid(start) : CString();
    if (step == n) return text.Mid(start, bar - start);
    start = bar + 1;
  }
  return CString();
}

void CDlgDevInfo::ShowDisks(const DevStatusRecord& record) {
  m_lstDisks.DeleteAllItems();
  // The count comes from the device and is capped before it indexes the record: 12 is read as 8.
  // Zero or less skips the loop.
  const int count = record.cDiskCount > kMaxDisks ? kMaxDisks : record.cDiskCount;
  int shown = 0;
  for (int i = 0; i < count; ++i) {
    // The size is the low 24 bits, sign-extended.
    const int total = static_cast<int32_t>(static_cast<uint32_t>(record.disks[i].nTotal) << 8) >> 8;
    // A raw 0x01000064 loses its top byte and gives 100, shown as 1.00. A raw 0x00FFFFFF gives -1,
    // so that entry is skipped like an empty one.
    if (total <= 0) continue;
    CString cell;
    // Numbers the visible rows without gaps, while the name below goes by the position in the
    // record. If the first entry is skipped, the second is shown as number 1 but keeps the second
    // name.
    cell.Format(L"%d", ++shown);
    const int row = m_lstDisks.InsertItem(m_lstDisks.GetItemCount(), cell);
    cell.Format(L"%.2f", static_cast<double>(static_cast<float>(total) / 100.0f));
    m_lstDisks.SetItemText(row, 1, cell);
    cell.Format(L"%.2f", static_cast<double>(static_cast<float>(record.disks[i].nFree) / 100.0f));
    m_lstDisks.SetItemText(row, 2, cell);
    m_lstDisks.SetItemText(row, 3, DiskName(record.szDiskNames, i + 1));
  }
  CString count_text;
  // With no disk shown the field stays blank instead of reading 0.
  if (shown > 0) count_text.Format(L"%d", shown);
  SetDlgItemTextW(IDC_DISK_COUNT, count_text);
}

// Works in two passes: the vehicle supplies one row per channel with its name, then the two masks
// of the reply fill the other columns. If no vehicle has this idno, the list stays empty and the
// second pass has nothing to do.
void CDlgDevInfo::ShowChannels(const DevStatusRecord& record) {
  m_lstChannels.DeleteAllItems();
  if (CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindByDevIdno(m_szDevIdno)) {
    for (int channel = 0; channel < vehicle->GetChannelCount(); ++channel) {
      m_lstChannels.InsertItem(channel, vehicle->GetChannelName(channel));
    }
  }
  const CString yes = LangText(TEXT_YES);
  const CString no = LangText(TEXT_NO);
  for (int row = 0; row < m_lstChannels.GetItemCount(); ++row) {
    // The row number is the bit number: a mask of 0x0005 gives "yes" for rows 0 and 2. Rows from
    // 16 on have no bit in the masks and read "no"; testing this first also keeps the shift within
    // range.
    const bool inMask = row < kMaskBits;
    m_lstChannels.SetItemText(row, 1, inMask && (record.usChannelMask1 >> row) & 1 ? yes : no);
    m_lstChannels.SetItemText(row, 2, inMask && (record.usChannelMask2 >> row) & 1 ? yes : no);
  }
}
