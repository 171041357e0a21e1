/*
 * Lets the operator choose a firmware file, checks it against the first listed device and upgrades
 * the listed devices with it. ChooseFile fills the file record and decides which rows need the
 * upgrade; OnStart adds the module and hands over to the base class. This class supplies the steps
 * specific to firmware: opening the upload, testing whether a device suits the file, and opening
 * and closing the device's session. The extended flag set in ChooseFile selects the record and the
 * library calls in all of them.
 */
#include "DlgEquipmentPromote.h"

#include <afxcmn.h>
#include <afxdlgs.h>

#include <algorithm>
#include <map>
#include <string>

#include "CmdWindowHelpers.h"
#include "ConfigSelvoINI.h"
#include "DevBase.h"
#include "MsgTip.h"
#include "ServerText.h"
#include "SvrVersion.h"
#include "VMgrDevice.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"
#include "wirox.h"

namespace {

// Both tables are filled by position, so their order must follow the member order of the base
// class's structures.
const CDlgDevTransferBase::Texts kPromoteTexts = {39908, 39919, 39906, 39936, 39935, 39920, 39924,
                                                  39923, 39901, 39918, 39922, 39916, 39917};
const CDlgDevTransferBase::Columns kPromoteColumns = {CDlgEquipmentPromote::COL_PROGRESS,
                                                      CDlgEquipmentPromote::COL_STATE, CDlgEquipmentPromote::COL_DONE};
enum { kIdnoBytes = 260, kModuleMain = 1, kModuleExpansion = 3, kTextStop = 39919 };
// Device types 1 and 3, online or not, fee normal or due soon.
enum { kTypes13Mask = 0x11 };

// The last upload percentage shown, one for the whole process.
int g_lastPromotePercent = -1;

// An empty name means the type cannot be upgraded here: ChooseFile then refuses the file.
CString TypeName(int devType) {
  switch (devType) {
    case 1:
      return L"MDVR";
    case 2:
      return L"MOBILE";
    case 3:
      return L"DVR";
    default:
      return L"";
  }
}

// Without a separator both searches give -1, so Mid(0) keeps the whole text. ChooseFile uses only
// the length of the result.
CString FileNameOf(const CString& path) {
  const int slash = std::max(path.ReverseFind(L'\\'), path.ReverseFind(L'/'));
  return path.Mid(slash + 1);
}

}  // namespace

BEGIN_MESSAGE_MAP(CDlgEquipmentPromote, CDlgDevTransferBase)
ON_BN_CLICKED(CDlgDevTransferBase::IDC_BROWSE, OnBrowse)
ON_BN_CLICKED(CDlgEquipmentPromote::IDC_START, OnStart)
ON_NOTIFY(NM_RCLICK, CDlgEquipmentPromote::IDC_DEVICES, OnRClickList)
END_MESSAGE_MAP()

CDlgEquipmentPromote::CDlgEquipmentPromote(CWnd* pParent)
    : CDlgDevTransferBase(IDD, pParent, kPromoteTexts, kPromoteColumns, IDC_DEVICES, IDC_START) {}

void CDlgEquipmentPromote::DoDataExchange(CDataExchange* pDX) {
  CDlgDevTransferBase::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_MODULE, m_cmbModule);
  DDX_Text(pDX, IDC_FILE_DESC, m_strFileDesc);
  DDX_Text(pDX, IDC_EXTRA, m_strExtra);
}

BOOL CDlgEquipmentPromote::OnInitDialog() {
  CDlgDevTransferBase::OnInitDialog();
  SetWindowText(Text(39900));
  SetDlgItemText(IDC_FILE_LABEL, Text(39910));
  SetDlgItemText(IDC_MODULE_LABEL, Text(39943));
  m_cmbModule.AddString(Text(39944));
  m_cmbModule.AddString(Text(39945));
  m_cmbModule.SetCurSel(0);
  CRect client;
  m_lstDevice.GetClientRect(&client);
  m_lstDevice.InsertColumn(COL_NAME, Text(39907), LVCFMT_LEFT, 90);
  m_lstDevice.InsertColumn(COL_KIND, Text(39904), LVCFMT_LEFT, 110);
  m_lstDevice.InsertColumn(COL_PROGRESS, Text(39908), LVCFMT_LEFT, 70);
  m_lstDevice.InsertColumn(COL_STATE, Text(39909), LVCFMT_LEFT, client.Width() - 270);
  m_lstDevice.InsertColumn(COL_DONE, L"", LVCFMT_LEFT, 0);
  return TRUE;
}

void CDlgEquipmentPromote::AddDevices(int kind, int id) {
  CWaitCursor wait;
  // Once a file is chosen, only devices of the type it was checked for may join; before that the
  // type is open.
  const bool fileChosen = !m_strFilePath.IsEmpty();
  if (kind == CmdWindow::KIND_ALL) {
    std::map<int, CDevBase*> devices;
    CVMgrDevice::GetInstance()->CopyFiltered(devices, CmdWindow::kEveryStateMask, kTypes13Mask,
                                             CmdWindow::kFeeDueMask);
    for (const auto& entry : devices) {
      if (fileChosen && entry.second->GetDevType() != m_nFileDevType) continue;
      AddDevices(CmdWindow::KIND_DEVICE, entry.first);
    }
  } else if (kind == CmdWindow::KIND_GROUP) {
    std::map<int, CDevBase*> devices;
    CmdWindow::CollectGroupDevices(id, devices);
    for (const auto& entry : devices) {
      if (fileChosen && entry.second->GetDevType() != m_nFileDevType) continue;
      AddDevices(CmdWindow::KIND_DEVICE, entry.first);
    }
  } else if (kind == CmdWindow::KIND_DEVICE) {
    if (fileChosen) {
      std::map<int, CDevBase*> devices;
      CVMgrDevice::GetInstance()->CopyFiltered(devices, CmdWindow::kEveryStateMask, CmdWindow::kEveryTypeMask,
                                               CmdWindow::kFeeDueMask);
      const auto found = devices.find(id);
      // A single device is checked here as well, since it can be added directly without passing
      // the group or fleet loop.
      if (found == devices.end() || found->second->GetDevType() != m_nFileDevType) return;
    }
    AddDevice(id);
  }
}

// Unknown, already listed and offline devices, and those without a vehicle, are passed over
// silently.
void CDlgEquipmentPromote::AddDevice(int devId) {
  CDevBase* device = CVMgrDevice::GetInstance()->FindById(devId);
  if (device == nullptr || IsListed(devId) || !device->IsOnline()) return;
  CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindByDevIdno(device->GetIdno());
  if (vehicle == nullptr) return;
  CString name = vehicle->GetName();
  if (CSvrVersion::IsVersion2()) name.Format(L"%s(%s)", vehicle->GetName().GetString(), device->GetIdnoText().GetString());
  const int row = AppendRow(vehicle, name, device->GetDevId());
  // A negative row means that no row was added, so there is no cell to fill.
  if (row >= 0) m_lstDevice.SetItemText(row, COL_KIND, L"Device");
}

void CDlgEquipmentPromote::OnBrowse() {
  // The file filter depends on the protocol and factory type of the first row's device, so with an
  // empty list there is nothing to browse for.
  if (m_lstDevice.GetItemCount() == 0) return;
  CDevBase* first = CVMgrDevice::GetInstance()->FindById(static_cast<int>(m_lstDevice.GetItemData(0)));
  if (first == nullptr) return;
  m_fileInfo = DevUpgradeFileRecord{};
  CString filter;
  GetUpgradeFileFilter(filter, first->GetProtocol(), first->GetFactoryType());
  CFileDialog dialog(TRUE, nullptr, nullptr, OFN_READONLY | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST, filter, this);
  // Upgrade files come with the operator's downloads, not the program's folder.
  const CString folder = CConfigSelvoINI::GetInstance()->GetDownPath();
  // Only the pointer is stored, so folder must outlive the dialog.
  dialog.m_ofn.lpstrInitialDir = folder;
  if (dialog.DoModal() != IDOK) return;
  ChooseFile(dialog.GetPathName());
}

void CDlgEquipmentPromote::ForgetFile() {
  m_strFilePath.Empty();
  m_strFileDesc.Empty();
  m_strExtra.Empty();
}

// Takes the first row's device as the model for the check. A refused file leaves the path empty,
// which lets AddDevices accept any type again. An accepted file fixes the type, updates the rows
// and builds the description.
void CDlgEquipmentPromote::ChooseFile(const CString& path) {
  if (m_lstDevice.GetItemCount() == 0) return;
  CDevBase* first = CVMgrDevice::GetInstance()->FindById(static_cast<int>(m_lstDevice.GetItemData(0)));
  if (first == nullptr) return;
  const int devType = first->GetDevType();
  // The description is emptied here because it is built up by appending at the end.
  ForgetFile();
  m_strFilePath = path;
  CString versionName;
  CString versionNumber;
  // The length of the bare name, without its folder, chooses the record format: a name of exactly
  // kExtendedNameLength characters already counts as extended.
  m_bExtended = FileNameOf(path).GetLength() >= kExtendedNameLength ? 1 : 0;
  const int accepted =
      m_bExtended ? m_fileInfo.CheckDevUpgradeFileEx(first->GetProtocol(), first->GetFactoryType(), path, versionName,
                                                     versionNumber, &m_fileInfo.InfoEx)
                  : m_fileInfo.CheckDevUpgradeFile(first->GetProtocol(), first->GetFactoryType(), path, versionName,
                                                   versionNumber, &m_fileInfo.Info);
  if (!accepted) {
    ForgetFile();
    UpdateData(FALSE);
    ShowTip(39905);
    return;
  }
  m_strVersionNumber = versionNumber;
  const CString typeName = TypeName(devType);
  if (typeName.IsEmpty()) {
    m_strFileDesc.Format(L"%s:%s", Text(39904).GetString(), Text(31001).GetString());
    // A type without a name ends the whole selection: the rows go, and the version and type are
    // forgotten so that nothing of this file is compared with the next.
    m_lstDevice.DeleteAllItems();
    m_strVersionNumber.Empty();
    m_strPrevVersionNumber.Empty();
    m_nFileDevType = -1;
    UpdateData(FALSE);
    ShowMsgTip(Text(39933), Text(39932), 0);
    return;
  }
  // The type and the version number must be known before the rows are updated: the version decides
  // there which rows keep their mark.
  m_nFileDevType = devType;
  UpdateRowsForFile(typeName);
  m_strFileDesc += Text(39903) + m_strVersionNumber + L"," + Text(39904) + L":" + typeName;
  UpdateData(FALSE);
}

// The same file kind and version keeps the rows already upgraded; any other
// file upgrades every row again: a row's mark names the firmware it got.
void CDlgEquipmentPromote::UpdateRowsForFile(const CString& typeName) {
  if (typeName == m_strPrevTypeName && m_strVersionNumber == m_strPrevVersionNumber) {
    for (int row = 0; row < m_lstDevice.GetItemCount(); ++row) {
      // A finished row keeps its texts; the others lose what an earlier, incomplete run left in
      // them.
      if (IsRowDone(row)) continue;
      m_lstDevice.SetItemText(row, COL_PROGRESS, L"");
      m_lstDevice.SetItemText(row, COL_STATE, L"");
    }
    return;
  }
  for (int row = 0; row < m_lstDevice.GetItemCount(); ++row) {
    m_lstDevice.SetItemText(row, COL_PROGRESS, L"");
    m_lstDevice.SetItemText(row, COL_STATE, Text(39906));
    // Overwrites the mark in the hidden column, so a row finished with other firmware is no longer
    // taken as done.
    m_lstDevice.SetItemText(row, COL_DONE, Text(39906));
  }
  // Stored only on this path; in the branch above the values are already equal.
  m_strPrevVersionNumber = m_strVersionNumber;
  m_strPrevTypeName = typeName;
}

// The first entry of the list gives module 1, any other selection 3. Both records receive it,
// because m_bExtended decides only later which one is used, and it has to be there before
// StartOrStop begins the transfer.
void CDlgEquipmentPromote::OnStart() {
  const int module = m_cmbModule.GetCurSel() == 0 ? kModuleMain : kModuleExpansion;
  m_fileInfo.Info.nModule = module;
  m_fileInfo.InfoEx.nModule = module;
  StartOrStop();
}

// The argument is not used: the upload opens the same way for either value.
int CDlgEquipmentPromote::OpenUpload(bool) {
  return m_bExtended ? WIROX_ULOpenDevUpgradeFileExW(&m_hUpload, &m_fileInfo.InfoEx, m_strFilePath.GetString())
                     : WIROX_ULOpenDevUpgradeFileW(&m_hUpload, &m_fileInfo.Info, m_strFilePath.GetString());
}

// Drops repeated values and those above 100, but 100 passes even when repeated, so completion is
// not swallowed by a value left from an earlier run. The sequence 42, 42, 43, 100, 100 is shown as
// 42, 43, 100, 100.
void CDlgEquipmentPromote::ShowUploadProgress(int percent) {
  if (percent != 100 && (percent == g_lastPromotePercent || percent > 100)) return;
  g_lastPromotePercent = percent;
  CDlgDevTransferBase::ShowUploadProgress(percent);
}

// The plain run names the device by its IDNO text in UTF-8, a resumed run by
// the IDNO its record holds.
void CDlgEquipmentPromote::ServeDevice(CDevBase* device, bool resume) {
  EnableBrowse(FALSE);
  m_lstDevice.SetItemText(m_nCurRow, COL_STATE, Text(39936));
  const std::string idno =
      resume ? std::string(device->GetIdno()) : ServerText::Encode(device->GetIdnoText(), CP_UTF8, kIdnoBytes - 1);
  // The encoded texts are kept in named strings so that the pointers passed to the library stay
  // valid during the call.
  const std::string destName = ServerText::Encode(m_strDestFileName, CP_ACP, kIdnoBytes - 1);
  const int result = m_bExtended ? WIROX_DUOpenDevUpgradeEx(&m_hDevice, idno.c_str(), &m_fileInfo.InfoEx,
                                                            m_nDestFileId, destName.c_str())
                                 : WIROX_DUOpenDevUpgrade(&m_hDevice, idno.c_str(), &m_fileInfo.Info, m_nDestFileId,
                                                          destName.c_str());
  // As with the upload, the handle tells success, and the code is passed on as the reason for
  // skipping the device.
  if (m_hDevice == nullptr) return SkipDevice(result);
  // Set before the start, so that the session's first message is not missed.
  WIROX_DUSetDevUpMsgCB(m_hDevice, this, &CDlgDevTransferBase::OnDeviceMsgCB);
  WIROX_DUStartDevUpgrade(m_hDevice);
}

// The file was checked for the first row's device: every other row's device
// must be of the same type and take the file by its own rule.
bool CDlgEquipmentPromote::SuitsDevice(CDevBase* device) {
  if (device->GetDevType() != m_nFileDevType) return false;
  // The check writes into the record and the info it is given. Local ones are used so that
  // m_fileInfo, which the running transfer still needs, keeps the values of the chosen file.
  DevUpgradeFileRecord check{};
  DevUpgradeFileInfo info{};
  DevUpgradeFileInfoEx infoEx{};
  CString versionName;
  CString versionNumber;
  const int protocol = device->GetProtocol();
  const int factoryType = device->GetFactoryType();
  return (m_bExtended ? check.CheckDevUpgradeFileEx(protocol, factoryType, m_strFilePath, versionName, versionNumber,
                                                    &infoEx)
                      : check.CheckDevUpgradeFile(protocol, factoryType, m_strFilePath, versionName, versionNumber,
                                                  &info)) != 0;
}

// Stops, closes and then clears the handle; a null handle means that no session is open, and a
// repeated call returns at once.
void CDlgEquipmentPromote::CloseDeviceSession() {
  if (m_hDevice == nullptr) return;
  WIROX_DUStopDevUgprade(m_hDevice);
  WIROX_DUCloseDevUpgrade(m_hDevice);
  m_hDevice = nullptr;
}

void CDlgEquipmentPromote::BeforeClose() {
  SetCaption(39908);
  // The current row may be unset or beyond the end of the list, so it is checked before its state
  // is marked as stopped.
  if (m_nCurRow >= 0 && m_nCurRow < m_lstDevice.GetItemCount()) {
    m_lstDevice.SetItemText(m_nCurRow, COL_STATE, Text(kTextStop));
  }
}

// Forgets the file, its version and its type, so any device type may join again, and leaves the
// rest to the base class.
void CDlgEquipmentPromote::Reset() {
  ForgetFile();
  m_strVersionNumber.Empty();
  m_nFileDevType = -1;
  ResetTransfer();
}

void ResetEquipmentPromoteDlg(CDlgEquipmentPromote* window) {
  // A window that was never created has no controls to reset.
  if (window == nullptr || window->GetSafeHwnd() == nullptr) return;
  window->Reset();
}
