/*
 * Sends the ticked map areas to the ticked devices in two stages. StartRun writes the areas to an
 * XML file and uploads it to the server; when that is finished, OnServerUploadMsg notes the
 * server's file id and name, and NextDevice has the file sent to one device row after another. The
 * transfer callbacks only post messages, whose handlers move the run on. A non-null m_hUpload or
 * m_hDevice tells which stage is active, never both, and m_nCurRow is the row being served.
 */
#include "DlgAreaUpload.h"

#include <tinyxml.h>

#include <algorithm>
#include <map>
#include <vector>

#include "CmdWindowHelpers.h"
#include "CodeText.h"
#include "ConfigSelvoINI.h"
#include "DevBase.h"
#include "DevCtrlMgr.h"
#include "DevListCtrl.h"
#include "Language.h"
#include "MgrConfig.h"
#include "MgrDevIcon.h"
#include "MsgTip.h"
#include "MyMapInfo.h"
#include "PathManager.h"
#include "ServerText.h"
#include "ShellOpen.h"
#include "SvrVersion.h"
#include "TextHelpers.h"
#include "VMgrDevice.h"
#include "VMgrGroup.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"
#include "wirox.h"

namespace {

// Written to the zero-width DONE column and compared by IsRowDone. It is not a display text, so it
// must not be translated.
const wchar_t kRowDone[] = L"SUCCESS";
const wchar_t kAreaFileName[] = L"dev_areas.xml";
// The kind of file the server sends on to a device: an area file.
constexpr int kAreaFileKind = 102;
// Counts the closing zero, so a name has at most 259 bytes.
constexpr int kDestNameBytes = 260;
constexpr int kIdnoChars = 259;
// Areas come on model 7 devices speaking protocol 1: every state, type and fee
// (one nibble per device type, 17 would take types 1 and 3 only).
enum { kAnyStateMask = 17, kAnyTypeMask = 4369, kAnyFeeMask = 17 };

enum {
  kTextTitle = 40400,
  kTextWaiting = 40401,
  kTextStart = 40402,
  kTextStop = 40403,
  kTextSending = 40404,
  kTextProgress = 40405,
  kTextTransferBusy = 40406,
  kTextNoDevice = 40407,
  kTextAskStopTransfer = 40408,
  kTextUploadStopped = 40409,
  kTextNoArea = 40410,
  kTextFinished = 39901,
  kTextAskStopDevice = 39918,
  kTextUploadState = 39920,
  kTextAskStopUpload = 39922,
  kTextUploadFailed = 39923,
  kTextInProgress = 39934,
  kTextDeviceOffline = 10544,
  kTextNoFile = 27114,
  kTextSucceeded = 82509,
  kTextInvert = 40203,
};

// The last upload progress shown, for the whole process.
int g_nLastProgress = -1;

CString Text(int id) { return LangText(id); }

void ShowTip(const CString& text) { ShowMsgTip(text, L"", 0); }

// True only for OK; any other way of closing the question counts as no.
bool Ask(int textId) { return ShowMsgTip(Text(textId), L"", 1) == IDOK; }

CStringA FormatFloat(float value) {
  CStringA text;
  text.Format("%.6f", static_cast<double>(value));
  return text;
}

void AddTextElement(TiXmlElement* parent, const char* name, const char* text) {
  TiXmlElement element(name);
  // TinyXML inserts a copy of the element, so it must be complete before it goes into its parent;
  // what is added to the local element afterwards would not reach the document.
  element.InsertEndChild(TiXmlText(text));
  parent->InsertEndChild(element);
}

// One area as the devices read it: fixed time window, speed and overspeed
// time; the points latitude first, as the store holds them.
void AppendArea(TiXmlElement* root, const _tagMyMapInfo& area) {
  TiXmlElement poly("RpPoly_s");
  // The zero-filled extra byte ends a name that uses the whole field.
  char name[sizeof(area.Info.szName) + 1] = {};
  std::copy_n(area.Info.szName, sizeof(area.Info.szName), name);
  CStringA number;
  AddTextElement(&poly, "name", name);
  number.Format("%d", area.Info.nId);
  AddTextElement(&poly, "id", number);
  AddTextElement(&poly, "attr", "0");
  AddTextElement(&poly, "btime", "0,0,0,0,0,0");
  AddTextElement(&poly, "etime", "0,0,0,0,0,0");
  AddTextElement(&poly, "maxspd", "80");
  AddTextElement(&poly, "ostime", "30");
  // The count written ahead of the points equals the number of RpPoint_s elements that follow.
  number.Format("%d", static_cast<int>(area.Points.size()));
  AddTextElement(&poly, "num", number);
  for (const std::pair<float, float>& point : area.Points) {
    TiXmlElement element("RpPoint_s");
    AddTextElement(&element, "Lat", FormatFloat(point.second));
    AddTextElement(&element, "Long", FormatFloat(point.first));
    poly.InsertEndChild(element);
  }
  root->InsertEndChild(poly);
}

// Replaces an existing file. A write that stores fewer bytes than asked counts as failed.
bool WriteWholeFile(const CString& path, const std::string& bytes) {
  HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
  return ok && written == bytes.size();
}

}  // namespace

BEGIN_MESSAGE_MAP(CDlgAreaUpload, CDlgDevDropBase)
ON_BN_CLICKED(IDOK, OnUpload)
ON_BN_CLICKED(CDlgAreaUpload::IDC_INVERT_AREAS, OnInvertAreas)
ON_BN_CLICKED(CDlgAreaUpload::IDC_INVERT_DEVICES, OnInvertDevices)
ON_BN_CLICKED(CDlgAreaUpload::IDC_WRITE_FILE, OnWriteFile)
ON_BN_CLICKED(CDlgAreaUpload::IDC_SHOW_FILE, OnShowFile)
ON_WM_DESTROY()
ON_NOTIFY(NM_CLICK, CDlgAreaUpload::IDC_AREA_LIST, OnClickAreaList)
ON_NOTIFY(NM_RCLICK, CDlgAreaUpload::IDC_DEVICE_LIST, OnRClickDeviceList)
ON_COMMAND(CmdWindow::ID_DELETE_SELECTED, OnDeleteSelected)
ON_COMMAND(CmdWindow::ID_DELETE_ALL, OnDeleteAll)
ON_MESSAGE(WM_UPLOAD_MSG, OnServerUploadMsg)
ON_MESSAGE(WM_DEVICE_UPLOAD_MSG, OnDeviceUploadMsg)
END_MESSAGE_MAP()

CDlgAreaUpload::CDlgAreaUpload(CWnd* pParent) : CDlgDevDropBase(IDD, pParent) {}

CDlgAreaUpload::~CDlgAreaUpload() {
  // Both calls do nothing if OnDestroy has already closed the transfers.
  CloseUpload();
  CloseDeviceTransfer();
}

void CDlgAreaUpload::DoDataExchange(CDataExchange* pDX) {
  CDlgDevDropBase::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_AREA_LIST, m_lstArea);
  DDX_Control(pDX, IDC_DEVICE_LIST, m_lstDevice);
  DDX_Control(pDX, IDC_INVERT_AREAS, m_btnInvertAreas);
  DDX_Control(pDX, IDC_INVERT_DEVICES, m_btnInvertDevices);
  DDX_Control(pDX, IDOK, m_btnStart);
  DDX_Control(pDX, IDCANCEL, m_btnClose);
  DDX_Control(pDX, IDC_WRITE_FILE, m_btnWriteFile);
  DDX_Control(pDX, IDC_SHOW_FILE, m_btnShowFile);
}

BOOL CDlgAreaUpload::OnInitDialog() {
  CDlgDevDropBase::OnInitDialog();
  // The transfer callbacks post to this stored handle, so it has to be set before the first
  // transfer starts.
  m_hNotify = GetSafeHwnd();
  SetWindowText(Text(kTextTitle));
  for (CCxTextButton* button :
       {&m_btnInvertAreas, &m_btnInvertDevices, &m_btnStart, &m_btnClose, &m_btnWriteFile, &m_btnShowFile}) {
    button->SetImages(nullptr, nullptr, nullptr, nullptr);
  }
  m_btnInvertAreas.SetText(Text(kTextInvert));
  m_btnInvertDevices.SetText(Text(kTextInvert));
  m_btnStart.SetText(Text(kTextStart));
  m_btnClose.SetText(Text(10002));
  m_btnWriteFile.SetText(L"XML");
  InitColumns();
  m_imgList.Create(18, 16, ILC_COLOR24 | ILC_MASK, 32, 32);
  CMgrDevIcon::LoadTreeImages(&m_imgList, CPathManager::GetInstance()->GetCommonFolder());
  m_lstDevice.SetImageList(&m_imgList, LVSIL_SMALL);
  // OnDestroy takes the list out of the manager again by its address.
  CDevCtrlMgr::GetInstance()->AppendCtrl(new CDevListCtrl(&m_lstDevice, this));
  RegisterDropTarget();
  // Comes after InitColumns, because the rows write their texts into columns that must exist.
  FillAreaList();
  return TRUE;
}

void CDlgAreaUpload::InitColumns() {
  m_lstArea.SetExtendedStyle(m_lstArea.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES |
                             LVS_EX_GRIDLINES);
  m_lstArea.InsertColumn(COL_NAME, Text(69101), LVCFMT_LEFT, 95);
  m_lstArea.InsertColumn(COL_CATEGORY, Text(69102), LVCFMT_LEFT, 90);
  m_lstArea.InsertColumn(COL_TEXT, Text(82503), LVCFMT_LEFT, 87);
  // The columns of width 0 are not visible.
  m_lstArea.InsertColumn(COL_KEY, L"", LVCFMT_LEFT, 0);
  m_lstArea.InsertColumn(COL_STATUS, L"", LVCFMT_LEFT, 0);
  m_lstDevice.SetExtendedStyle(m_lstDevice.GetExtendedStyle() | LVS_EX_ONECLICKACTIVATE | LVS_EX_FULLROWSELECT |
                               LVS_EX_CHECKBOXES | LVS_EX_SUBITEMIMAGES | LVS_EX_GRIDLINES);
  CRect client;
  m_lstDevice.GetClientRect(&client);
  m_lstDevice.InsertColumn(DEV_COL_VEHICLE, Text(39907), LVCFMT_LEFT, 110);
  m_lstDevice.InsertColumn(DEV_COL_KIND, Text(39904), LVCFMT_LEFT, 110);
  m_lstDevice.InsertColumn(DEV_COL_PROGRESS, Text(39908), LVCFMT_LEFT, 70);
  // Takes what the other columns, 110 + 110 + 70 = 290, leave over, but at least 80: a client
  // width of 500 gives 210, one of 350 gives 80.
  m_lstDevice.InsertColumn(DEV_COL_STATE, Text(39909), LVCFMT_LEFT, std::max(client.Width() - 290, 80));
  m_lstDevice.InsertColumn(DEV_COL_DONE, L"", LVCFMT_LEFT, 0);
}

void CDlgAreaUpload::OnDestroy() {
  CDevCtrlMgr::GetInstance()->RemoveCtrl(&m_lstDevice);
  m_imgList.DeleteImageList();
  // Closed while the window still exists, since the callbacks post to it.
  CloseUpload();
  CloseDeviceTransfer();
  CDlgDevDropBase::OnDestroy();
}

// ---------------------------------------------------------------------------
// Area rows

void CDlgAreaUpload::FillAreaList() {
  std::vector<_tagMyMapInfo> areas;
  CVMgrMyMapInfomation::GetInstance()->GetAreaList(areas);
  // The setting for showing map markers also decides whether the areas start out ticked.
  const BOOL tick = CConfigSelvoINI::GetInstance()->IsShowMapMarker() ? TRUE : FALSE;
  for (const _tagMyMapInfo& area : areas) {
    AppendAreaRow(area);
    // AppendAreaRow adds at the end, so the new row is the last one.
    m_lstArea.SetCheck(m_lstArea.GetItemCount() - 1, tick);
  }
}

void CDlgAreaUpload::AppendAreaRow(const _tagMyMapInfo& area) {
  const int row = m_lstArea.InsertItem(m_lstArea.GetItemCount(), L"");
  SetAreaRow(row, area);
}

// An area that is not listed is ignored; no row is added for it.
void CDlgAreaUpload::UpdateAreaRow(const _tagMyMapInfo& area) {
  for (int row = 0; row < m_lstArea.GetItemCount(); ++row) {
    if (static_cast<int>(m_lstArea.GetItemData(row)) == area.Info.nId) return SetAreaRow(row, area);
  }
}

void CDlgAreaUpload::SetAreaRow(int row, const _tagMyMapInfo& area) {
  // Covers the -1 that InsertItem returns on failure.
  if (row < 0) return;
  const tagMyMapRecord& info = area.Info;
  // As in AppendArea, the extra zero byte ends a text that fills its whole field.
  char name[sizeof(info.szName) + 1] = {};
  char desc[sizeof(info.szDesc) + 1] = {};
  std::copy_n(info.szName, sizeof(info.szName), name);
  std::copy_n(info.szDesc, sizeof(info.szDesc), desc);
  m_lstArea.SetItemText(row, COL_NAME, AnsiToCString(name));
  m_lstArea.SetItemText(row, COL_CATEGORY, GetAreaTypeName(info.nAreaType));
  m_lstArea.SetItemText(row, COL_TEXT, AnsiToCString(desc));
  // The area id links the row to the store: UpdateAreaRow finds the row by it, and WriteAreaFile
  // the area.
  m_lstArea.SetItemData(row, static_cast<DWORD_PTR>(info.nId));
}

void CDlgAreaUpload::OnClickAreaList(NMHDR* pNMHDR, LRESULT* pResult) {
  *pResult = 0;
  const auto* item = reinterpret_cast<NMITEMACTIVATE*>(pNMHDR);
  // Only a click on the name toggles the tick; the other columns and the empty space below the
  // rows do not.
  if (item->iItem < 0 || item->iSubItem != COL_NAME) return;
  LVHITTESTINFO hit{};
  hit.pt = item->ptAction;
  // Fills hit.flags, which tell a click on the check box from one on the text.
  m_lstArea.SubItemHitTest(&hit);
  // A click on the box itself toggles already.
  if ((hit.flags & LVHT_ONITEMSTATEICON) != 0) return;
  m_lstArea.SetCheck(item->iItem, !m_lstArea.GetCheck(item->iItem));
}

void CDlgAreaUpload::OnInvertAreas() {
  for (int row = 0; row < m_lstArea.GetItemCount(); ++row) m_lstArea.SetCheck(row, !m_lstArea.GetCheck(row));
}

void CDlgAreaUpload::OnInvertDevices() {
  for (int row = 0; row < m_lstDevice.GetItemCount(); ++row) m_lstDevice.SetCheck(row, !m_lstDevice.GetCheck(row));
}

// ---------------------------------------------------------------------------
// The area file

CString CDlgAreaUpload::GetAreaFilePath() const {
  return CMgrConfig::GetInstance()->GetUserFolder() + L"\\" + kAreaFileName;
}

// Returns 1 only when the file was written with at least one area. With nothing ticked, the old
// file stays untouched. If the ticked areas are all gone from the store, a file without areas is
// written and the result is still 0.
int CDlgAreaUpload::WriteAreaFile() {
  TiXmlDocument document;
  // The document keeps its own copy of the element; root points to that copy and must not be used
  // after the document is gone.
  TiXmlElement* root = document.InsertEndChild(TiXmlElement("Areas"))->ToElement();
  int written = 0;
  bool anyTicked = false;
  for (int row = 0; row < m_lstArea.GetItemCount(); ++row) {
    if (!m_lstArea.GetCheck(row)) continue;
    anyTicked = true;
    _tagMyMapInfo area;
    // The area is read from the store at this moment, so the file gets its current points, and an
    // area deleted since the list was filled is left out.
    if (!CVMgrMyMapInfomation::GetInstance()->FindArea(static_cast<int>(m_lstArea.GetItemData(row)), area)) continue;
    AppendArea(root, area);
    ++written;
  }
  if (!anyTicked) return 0;
  // StartRun uploads the file from this path.
  m_strFilePath = GetAreaFilePath();
  TiXmlPrinter printer;
  printer.SetIndent("    ");
  document.Accept(&printer);
  if (!WriteWholeFile(m_strFilePath, printer.Str())) return 0;
  return written > 0 ? 1 : 0;
}

void CDlgAreaUpload::OnWriteFile() { WriteAreaFile(); }

void CDlgAreaUpload::OnShowFile() {
  const CString path = GetAreaFilePath();
  if (GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES) return ShowTip(Text(kTextNoFile));
  // The select switch makes Explorer open the folder with the file highlighted.
  ShellOpenOrTell(GetSafeHwnd(), L"open", L"Explorer.exe", L" /select," + path, SW_SHOWNORMAL);
}

// ---------------------------------------------------------------------------
// Devices

void CDlgAreaUpload::AddDevices(int kind, int id, BOOL clear) {
  CWaitCursor wait;
  if (clear) m_lstDevice.DeleteAllItems();
  // All three kinds end in AddDevice, which does the final checks, so the wider lists collected
  // below may hold devices that do not qualify.
  if (kind == CmdWindow::KIND_DEVICE) return AddDevice(id);
  if (kind == CmdWindow::KIND_ALL) {
    std::map<int, CDevBase*> devices;
    CVMgrDevice::GetInstance()->CopyFiltered(devices, kAnyStateMask, kAnyTypeMask, kAnyFeeMask);
    for (const auto& entry : devices) AddDevice(entry.first);
    return;
  }
  if (kind != CmdWindow::KIND_GROUP) return;
  _GPSGroupInfo group{};
  std::map<int, _GPSGroupInfo> parents;
  std::map<int, _GPSGroupInfo> groups;
  // An unknown group adds nothing, but the list has already been emptied if clear was set.
  if (!CVMgrGroup::GetInstance()->GetGroupTree(id, group, parents, groups)) return;
  CVMgrVehicle::VehicleMap vehicles;
  CVMgrVehicle::GetInstance()->CopyFilteredInGroups(id, groups, vehicles, 1, kAnyTypeMask, kAnyFeeMask);
  for (const auto& entry : vehicles) {
    CVehicleBase::DeviceList devices;
    entry.second->CopyDeviceList(devices);
    for (CDevBase* device : devices) AddDevice(device->GetDevId());
  }
}

void CDlgAreaUpload::AddDevice(int devId) {
  CDevBase* device = CVMgrDevice::GetInstance()->FindById(devId);
  // Only an online device of the special model gets a row, once per device id, and only if a
  // vehicle owns it.
  if (device == nullptr || !device->IsSpecialModel() || !device->IsOnline()) return;
  for (int row = 0; row < m_lstDevice.GetItemCount(); ++row) {
    if (static_cast<int>(m_lstDevice.GetItemData(row)) == devId) return;
  }
  CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindOwner(&devId);
  if (vehicle == nullptr) return;
  CString name = vehicle->GetName();
  // With a version 2 server, the device number follows the vehicle name in brackets, as in
  // "name(number)".
  if (CSvrVersion::IsVersion2()) name.Format(L"%s(%s)", vehicle->GetName().GetString(), device->GetIdnoText().GetString());
  const int row = m_lstDevice.InsertItem(m_lstDevice.GetItemCount(), name, CMgrDevIcon::GetVehicleImage(vehicle));
  m_lstDevice.SetItemText(row, DEV_COL_KIND, L"Device");
  // NextDevice finds the device again by this id, so no device pointer is kept in the list.
  m_lstDevice.SetItemData(row, static_cast<DWORD_PTR>(devId));
}

BOOL CDlgAreaUpload::OnDrop(COleDataObject* pDataObject, DROPEFFECT dropEffect, CPoint point) {
  // A run addresses its rows by index, so devices must not be dropped onto the list until it has
  // ended.
  if (IsBusy()) return FALSE;
  return CDlgDevDropBase::OnDrop(pDataObject, dropEffect, point);
}

void CDlgAreaUpload::OnRClickDeviceList(NMHDR*, LRESULT* pResult) {
  *pResult = 0;
  // EnableLists switches this button together with the lists, so its state tells whether rows may
  // be deleted now.
  if (m_btnInvertAreas.IsWindowEnabled()) CmdWindow::ShowListMenu(m_lstDevice, this);
}

void CDlgAreaUpload::OnDeleteSelected() { CmdWindow::DeleteSelectedRows(m_lstDevice); }

void CDlgAreaUpload::OnDeleteAll() { m_lstDevice.DeleteAllItems(); }

// ---------------------------------------------------------------------------
// The run

BOOL CDlgAreaUpload::IsBusy() {
  // Besides answering, this tells the user which stage is in the way.
  if (m_hDevice != nullptr) {
    ShowTip(Text(kTextTransferBusy));
    return TRUE;
  }
  if (m_hUpload != nullptr) {
    ShowTip(Text(kTextInProgress));
    return TRUE;
  }
  return FALSE;
}

// The one button both starts and stops a run. Stopping the device stage asks first; stopping the
// server upload does not. In either case this click only stops, and another one is needed to start
// again.
void CDlgAreaUpload::OnUpload() {
  bool anyDevice = false;
  for (int row = 0; row < m_lstDevice.GetItemCount() && !anyDevice; ++row) anyDevice = m_lstDevice.GetCheck(row) != 0;
  if (!anyDevice) return ShowTip(Text(kTextNoDevice));
  if (m_hDevice != nullptr) {
    if (!Ask(kTextAskStopTransfer)) return;
    CloseDeviceTransfer();
    EnableLists(TRUE);
    SetCaption(kTextStart);
    // m_nCurRow may lie outside the list, as it does before the first device and after the last.
    if (m_nCurRow >= 0 && m_nCurRow < m_lstDevice.GetItemCount()) {
      m_lstDevice.SetItemText(m_nCurRow, DEV_COL_STATE, Text(kTextStop));
    }
    return;
  }
  if (m_hUpload != nullptr) {
    CloseUpload();
    EnableLists(TRUE);
    SetCaption(kTextStart);
    SetStatus(Text(kTextProgress) + Text(kTextUploadStopped));
    return;
  }
  StartRun();
}

void CDlgAreaUpload::StartRun() {
  // Done before the file is written, so the ticked rows show as waiting even if the run then ends
  // for lack of an area.
  MarkRowsForRun();
  if (!WriteAreaFile()) return ShowTip(Text(kTextNoArea));
  const CStringA path = CStringWToA(m_strFilePath);
  const int result = WIROX_ULOpenDevParamFile(&m_hUpload, path);
  // The handle decides whether the open worked; the result only supplies the error text.
  if (m_hUpload == nullptr) return SetStatus(Text(kTextUploadState) + GetErrorCodeText(result));
  // Set before the start, so the first messages are not missed.
  WIROX_ULSetUploadMsgCB(m_hUpload, this, &CDlgAreaUpload::OnUploadMsgCB);
  WIROX_ULStartUpload(m_hUpload);
  EnableLists(FALSE);
  SetCaption(kTextStop);
}

// Ticked rows are served (again); the others count as done.
void CDlgAreaUpload::MarkRowsForRun() {
  for (int row = 0; row < m_lstDevice.GetItemCount(); ++row) {
    if (m_lstDevice.GetCheck(row)) {
      m_lstDevice.SetItemText(row, DEV_COL_PROGRESS, L"");
      m_lstDevice.SetItemText(row, DEV_COL_STATE, Text(kTextWaiting));
      m_lstDevice.SetItemText(row, DEV_COL_DONE, L"");
    } else {
      m_lstDevice.SetItemText(row, DEV_COL_DONE, kRowDone);
    }
  }
}

// Does nothing but post, so the controls and handles are changed only by the message handlers in
// the window's own thread.
void CDlgAreaUpload::OnUploadMsgCB(int code, int parameter, void* user) {
  const auto* window = static_cast<const CDlgAreaUpload*>(user);
  if (window != nullptr) ::PostMessageW(window->m_hNotify, WM_UPLOAD_MSG, code, parameter);
}

void CDlgAreaUpload::OnDeviceMsgCB(int code, int parameter, void* user) {
  const auto* window = static_cast<const CDlgAreaUpload*>(user);
  if (window != nullptr) ::PostMessageW(window->m_hNotify, WM_DEVICE_UPLOAD_MSG, code, parameter);
}

LRESULT CDlgAreaUpload::OnServerUploadMsg(WPARAM wParam, LPARAM lParam) {
  // Drops a message that was still queued when the upload was closed.
  if (m_hUpload == nullptr) return 0;
  const int parameter = static_cast<int>(lParam);
  switch (static_cast<int>(wParam)) {
    case WIROX_TRANSFER_FAILED:
      CloseUpload();
      EnableLists(TRUE);
      SetCaption(kTextStart);
      // Code 2 is shown as a tip, the other errors only in the status line.
      if (parameter == 2) {
        ShowTip(Text(kTextUploadFailed) + GetErrorCodeText(2));
      } else {
        SetStatus(Text(kTextUploadState) + GetErrorCodeText(parameter));
      }
      break;
    case WIROX_TRANSFER_FINISHED:
      ShowProgress(100);
      SetCaption(kTextStop);
      // The order matters: the file id and name are read through the upload handle, so CloseUpload
      // has to wait, and NextDevice moves on before it looks, so -1 makes it begin with row 0.
      ReadDestFile();
      CloseUpload();
      m_nCurRow = -1;
      NextDevice();
      break;
    case WIROX_TRANSFER_PROGRESS:
      ShowProgress(parameter);
      break;
    default:
      break;
  }
  return 0;
}

void CDlgAreaUpload::ShowProgress(int percent) {
  // A repeated percentage is not drawn again, except 100: of 40, 40, 41, 100, 100 the second 40
  // alone is skipped. The last value is shared by the whole process.
  if (percent > 100 || (percent == g_nLastProgress && percent != 100)) return;
  g_nLastProgress = percent;
  CString text;
  text.Format(L"%s%d%%", Text(kTextProgress).GetString(), percent);
  SetStatus(text);
}

void CDlgAreaUpload::ReadDestFile() {
  char name[kDestNameBytes] = {};
  // Cleared so that an id from an earlier run cannot linger.
  m_nDestFileId = 0;
  WIROX_ULGetDestFileName(m_hUpload, &m_nDestFileId, name);
  // Ends the name inside the buffer even if it was filled to the last byte.
  name[kDestNameBytes - 1] = '\0';
  m_strDestFileName = ServerText::Decode(name, CP_ACP, kDestNameBytes - 1);
}

bool CDlgAreaUpload::IsRowDone(int row) { return m_lstDevice.GetItemText(row, DEV_COL_DONE) == kRowDone; }

// Looks for the next row to serve, starting after m_nCurRow, and returns once a transfer is begun.
// With row 0 done, row 1 offline and row 2 online, a call at -1 labels row 1 offline and starts
// row 2. When no row is left, the run is finished.
void CDlgAreaUpload::NextDevice() {
  for (++m_nCurRow; m_nCurRow < m_lstDevice.GetItemCount(); ++m_nCurRow) {
    if (IsRowDone(m_nCurRow)) continue;
    CDevBase* device = CVMgrDevice::GetInstance()->FindById(static_cast<int>(m_lstDevice.GetItemData(m_nCurRow)));
    // m_nCurRow stays on this row, and OnDeviceUploadMsg writes progress and result there.
    if (device != nullptr && device->IsOnline()) return StartDeviceUpload(m_nCurRow, CStringA(device->GetIdno()));
    m_lstDevice.SetItemText(m_nCurRow, DEV_COL_STATE, Text(kTextDeviceOffline));
  }
  FinishRun();
}

void CDlgAreaUpload::StartDeviceUpload(int row, const CStringA& idno) {
  EnableLists(FALSE);
  SetCaption(kTextStop);
  m_lstDevice.SetItemText(row, DEV_COL_STATE, Text(kTextSending));
  // Turned back into the code page it was decoded from in ReadDestFile, with the same limit of 259
  // bytes.
  const std::string destName = ServerText::Encode(m_strDestFileName, CP_ACP, kDestNameBytes - 1);
  // The file is named by its id and name on the server; the local XML file is no longer needed at
  // this stage.
  const int result = WIROX_DUOpenDevUploadFile(&m_hDevice, idno.Left(kIdnoChars), kAreaFileKind, 0, m_nDestFileId,
                                               destName.c_str());
  if (m_hDevice == nullptr) {
    m_lstDevice.SetItemText(row, DEV_COL_STATE, GetErrorCodeText(result));
    // A device whose transfer cannot be opened does not end the run. The two methods call each
    // other here, which comes to an end because m_nCurRow grows with every call of NextDevice.
    return NextDevice();
  }
  WIROX_DUSetDevUploadFileMsgCB(m_hDevice, this, &CDlgAreaUpload::OnDeviceMsgCB);
  WIROX_DUStartDevUploadFile(m_hDevice);
}

void CDlgAreaUpload::FinishRun() {
  CWnd* main = AfxGetMainWnd();
  // Minimised windows are restored first, so that the closing tip is not missed.
  if (main != nullptr && main != this && main->GetSafeHwnd() != nullptr && main->IsIconic()) {
    main->ShowWindow(SW_RESTORE);
  }
  if (IsIconic()) ShowWindow(SW_RESTORE);
  CloseDeviceTransfer();
  EnableLists(TRUE);
  SetCaption(kTextStart);
  ShowTip(Text(kTextFinished));
}

LRESULT CDlgAreaUpload::OnDeviceUploadMsg(WPARAM wParam, LPARAM lParam) {
  // Drops messages left over from a closed transfer, and guards the row index used below.
  if (m_hDevice == nullptr || m_nCurRow < 0 || m_nCurRow >= m_lstDevice.GetItemCount()) return 0;
  const int parameter = static_cast<int>(lParam);
  switch (static_cast<int>(wParam)) {
    case WIROX_TRANSFER_FAILED:
      // Must come before NextDevice, which may store the next device's handle in m_hDevice.
      CloseDeviceTransfer();
      // Code 2 ends the whole run; with any other error only this row fails and the next device
      // follows.
      if (parameter == 2) {
        EnableLists(TRUE);
        SetCaption(kTextStart);
        ShowTip(Text(kTextUploadFailed) + GetErrorCodeText(2));
        break;
      }
      m_lstDevice.SetItemText(m_nCurRow, DEV_COL_STATE, GetErrorCodeText(parameter));
      NextDevice();
      break;
    case WIROX_TRANSFER_FINISHED:
      m_lstDevice.SetItemText(m_nCurRow, DEV_COL_PROGRESS, L"100%");
      m_lstDevice.SetItemText(m_nCurRow, DEV_COL_STATE, Text(kTextSucceeded));
      m_lstDevice.SetItemText(m_nCurRow, DEV_COL_DONE, kRowDone);
      // The tick is removed, so the next run passes this device over unless the user ticks it
      // again.
      m_lstDevice.SetCheck(m_nCurRow, FALSE);
      CloseDeviceTransfer();
      NextDevice();
      break;
    case WIROX_TRANSFER_PROGRESS: {
      CString percent;
      percent.Format(L"%d%%", parameter);
      m_lstDevice.SetItemText(m_nCurRow, DEV_COL_PROGRESS, percent);
      // Written again with each progress message, replacing the sending text set at the start.
      m_lstDevice.SetItemText(m_nCurRow, DEV_COL_STATE, Text(kTextInProgress));
      break;
    }
    default:
      break;
  }
  return 0;
}

// Hides the window instead of destroying it, so the lists keep their rows. Answering no leaves the
// transfer running and the window open.
void CDlgAreaUpload::OnCancel() {
  if (m_hUpload != nullptr) {
    if (!Ask(kTextAskStopUpload)) return;
    CloseUpload();
  } else if (m_hDevice != nullptr) {
    if (!Ask(kTextAskStopDevice)) return;
    CloseDeviceTransfer();
  }
  ShowWindow(SW_HIDE);
  // Unlocks the lists and resets the button, so the window is ready for a new run when it is shown
  // again.
  EnableLists(TRUE);
  SetCaption(kTextStart);
}

// Stops before it closes, then clears the handle; null is what the other methods take as no upload
// running, and it makes a second call harmless.
void CDlgAreaUpload::CloseUpload() {
  if (m_hUpload == nullptr) return;
  WIROX_ULStopUpload(m_hUpload);
  WIROX_ULCloseUpload(m_hUpload);
  m_hUpload = nullptr;
}

void CDlgAreaUpload::CloseDeviceTransfer() {
  if (m_hDevice == nullptr) return;
  WIROX_DUStopDevUgprade(m_hDevice);
  WIROX_DUCloseDevUpgrade(m_hDevice);
  m_hDevice = nullptr;
}

void CDlgAreaUpload::EnableLists(BOOL enable) {
  // The lists may have no window, before the dialog is created or after it is destroyed.
  if (m_lstArea.GetSafeHwnd() == nullptr) return;
  m_lstArea.EnableWindow(enable);
  m_lstDevice.EnableWindow(enable);
  m_btnInvertAreas.EnableWindow(enable);
  // The start button is left out, because it has to work as the stop button during a run.
  m_btnInvertDevices.EnableWindow(enable);
}

void CDlgAreaUpload::SetCaption(int textId) {
  if (m_btnStart.GetSafeHwnd() != nullptr) m_btnStart.SetText(Text(textId));
}

void CDlgAreaUpload::SetStatus(const CString& text) {
  // Kept even when there is no window to show it in.
  m_strStatus = text;
  if (GetSafeHwnd() != nullptr) SetDlgItemText(IDC_STATUS, text);
}
