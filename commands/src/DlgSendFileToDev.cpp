/*
 * Sends a chosen file to the devices in a list. Vehicles dropped on the window become rows through
 * AddDevices and AddVehicle, and OnBrowse sets m_strFilePath. OnStart checks the file and leaves
 * the run to StartOrStop of the base class; OpenUpload, ServeDevice and CloseDeviceSession hold
 * the steps that open the file, start one device and end its session. m_hUpload belongs to the
 * file and m_hDevice to the device being served.
 */
#include "DlgSendFileToDev.h"

#include <afxcmn.h>
#include <afxdlgs.h>

#include <memory>
#include <string>

#include "CmdWindowHelpers.h"
#include "ConfigSelvoINI.h"
#include "DevBase.h"
#include "ImgBase.h"
#include "ServerText.h"
#include "SvrVersion.h"
#include "VMgrGroup.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"
#include "wirox.h"

namespace {

const CDlgDevTransferBase::Texts kSendFileTexts = {40050, 25031, 40045, 40051, 40058, 40052, 40054,
                                                   40055, 40056, 40049, 40049, 40047, 40048};
const CDlgDevTransferBase::Columns kSendFileColumns = {CDlgSendFileToDev::COL_PROGRESS, CDlgSendFileToDev::COL_STATE,
                                                       CDlgSendFileToDev::COL_DONE};
enum { kProgramIcon = 128, kDestNameBytes = 260, kOnlineMask = 0x1, kTypes13Mask = 0x11 };

const wchar_t kPictureFilter[] = L"file (*.jpg;*.png;*.bmp)|*.jpg;*.png;*.bmp||";
const wchar_t kAnyFilter[] = L"All file(*.*)|*.*||";
const wchar_t kBothFilter[] = L"file (*.jpg;*.png;*.bmp)|*.jpg;*.png;*.bmp|All file(*.*)|*.*||";

// Lets CheckFile hand the image back through ReleaseImage, instead of delete, on whichever path it
// returns.
struct ImageDeleter {
  void operator()(CImgBase* image) const { ReleaseImage(image); }
};

}  // namespace

BEGIN_MESSAGE_MAP(CDlgSendFileToDev, CDlgDevTransferBase)
ON_BN_CLICKED(CDlgDevTransferBase::IDC_BROWSE, OnBrowse)
ON_BN_CLICKED(IDOK, OnStart)
ON_NOTIFY(NM_RCLICK, CDlgSendFileToDev::IDC_DEVICES, OnRClickList)
ON_WM_QUERYDRAGICON()
END_MESSAGE_MAP()

CDlgSendFileToDev::CDlgSendFileToDev(CWnd* pParent)
    : CDlgDevTransferBase(IDD, pParent, kSendFileTexts, kSendFileColumns, IDC_DEVICES, IDOK) {
  if (AfxGetApp() != nullptr) m_hIcon = AfxGetApp()->LoadIcon(kProgramIcon);
}

void CDlgSendFileToDev::DoDataExchange(CDataExchange* pDX) {
  CDlgDevTransferBase::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_FILE_KIND, m_cmbFileKind);
}

BOOL CDlgSendFileToDev::OnInitDialog() {
  CDlgDevTransferBase::OnInitDialog();
  SetWindowText(Text(40043));
  SetDlgItemText(IDC_KIND_LABEL, Text(27064));
  SetDlgItemText(IDC_NOTE, Text(35018) + Text(40061));
  // The kind is stored as item data, so SelectedFileKind does not depend on the order of the
  // entries.
  m_cmbFileKind.SetItemData(m_cmbFileKind.AddString(Text(27065)), FILE_PICTURE);
  m_cmbFileKind.SetItemData(m_cmbFileKind.AddString(Text(82507)), FILE_OTHER);
  m_cmbFileKind.SetCurSel(0);
  CRect client;
  m_lstDevice.GetClientRect(&client);
  m_lstDevice.InsertColumn(COL_NAME, Text(39907), LVCFMT_LEFT, 90);
  m_lstDevice.InsertColumn(COL_PROGRESS, Text(40046), LVCFMT_LEFT, 70);
  // The state column takes what the first two leave: 90 + 70 = 160.
  m_lstDevice.InsertColumn(COL_STATE, Text(39909), LVCFMT_LEFT, client.Width() - 160);
  m_lstDevice.InsertColumn(COL_DONE, L"", LVCFMT_LEFT, 0);
  return TRUE;
}

HCURSOR CDlgSendFileToDev::OnQueryDragIcon() { return static_cast<HCURSOR>(m_hIcon); }

// With a file chosen only vehicles of the required device type are taken;
// nothing sets that type, so then none is.
void CDlgSendFileToDev::AddDevices(int kind, int id) {
  CWaitCursor wait;
  const bool fileChosen = !m_strFilePath.IsEmpty();
  CVMgrVehicle::VehicleMap vehicles;
  // A group is read through its tree and the filter masks, unlike the whole fleet, which comes
  // from CollectVehicles.
  if (kind == CmdWindow::KIND_GROUP) {
    _GPSGroupInfo group{};
    std::map<int, _GPSGroupInfo> parents;
    std::map<int, _GPSGroupInfo> groups;
    if (!CVMgrGroup::GetInstance()->GetGroupTree(id, group, parents, groups)) return;
    CVMgrVehicle::GetInstance()->CopyFilteredInGroups(id, groups, vehicles, kOnlineMask, kTypes13Mask,
                                                      CmdWindow::kFeeDueMask);
  } else if (kind == CmdWindow::KIND_ALL || (kind == CmdWindow::KIND_DEVICE && fileChosen)) {
    // A single vehicle with a file chosen also gathers the whole fleet, since the loop below then
    // finds it by id and compares its type.
    CmdWindow::CollectVehicles(CmdWindow::KIND_ALL, 0, vehicles);
  } else if (kind == CmdWindow::KIND_DEVICE) {
    AddVehicle(id);
    return;
  } else {
    return;
  }
  for (const auto& entry : vehicles) {
    CVehicleBase* vehicle = entry.second;
    CDevBase* main = vehicle->GetMainDevice();
    if (main == nullptr) continue;
    if (kind == CmdWindow::KIND_DEVICE) {
      if (vehicle->GetId() == id && vehicle->GetDevType() == m_nRequiredDevType) AddVehicle(vehicle->GetMainDevId());
      continue;
    }
    if (fileChosen && main->GetDevType() != m_nRequiredDevType) continue;
    // Without a chosen file this call goes straight on to AddVehicle.
    AddDevices(CmdWindow::KIND_DEVICE, main->GetDevId());
  }
}

void CDlgSendFileToDev::AddVehicle(int devId) {
  // devId goes in by address, so AppendRow gets whatever value it holds after the call.
  CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindOwner(&devId);
  if (vehicle == nullptr) return;
  const int row = AppendRow(vehicle, vehicle->GetName(), devId);
  if (row >= 0) m_lstDevice.SetItemText(row, COL_STATE, Text(40045));
}

// Gives -1 with nothing selected: OnBrowse then offers both filters and CheckFile refuses to go
// on.
int CDlgSendFileToDev::SelectedFileKind() {
  const int selected = m_cmbFileKind.GetCurSel();
  return selected < 0 ? -1 : static_cast<int>(m_cmbFileKind.GetItemData(selected));
}

void CDlgSendFileToDev::OnBrowse() {
  // Emptied before the dialog opens, so cancelling leaves no file chosen rather than the earlier
  // one.
  m_strFilePath.Empty();
  UpdateData(FALSE);
  m_fileInfo = DevUpgradeFileInfo{};
  const int kind = SelectedFileKind();
  const wchar_t* filter = kind == FILE_PICTURE ? kPictureFilter : kind == FILE_OTHER ? kAnyFilter : kBothFilter;
  CFileDialog dialog(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST, filter, this);
  // Among the operator's own files, not wherever the program runs: pictures
  // where the client keeps its captures, other files where it downloads.
  CConfigSelvoINI* config = CConfigSelvoINI::GetInstance();
  const CString folder = kind == FILE_PICTURE ? config->GetImgPath() : config->GetDownPath();
  // lpstrInitialDir keeps only a pointer, so folder has to live until DoModal returns.
  dialog.m_ofn.lpstrInitialDir = folder;
  if (dialog.DoModal() != IDOK) return;
  ChooseFile(dialog.GetPathName());
}

void CDlgSendFileToDev::ChooseFile(const CString& path) {
  m_strFilePath = path;
  UpdateData(FALSE);
  // A new file starts the work over, so each listed device goes back to the state text of a new
  // row with its progress cleared.
  for (int row = 0; row < m_lstDevice.GetItemCount(); ++row) {
    m_lstDevice.SetItemText(row, COL_PROGRESS, L"");
    m_lstDevice.SetItemText(row, COL_STATE, Text(40045));
    m_lstDevice.SetItemText(row, COL_DONE, Text(40045));
  }
}

// Pictures alone are decoded; other kinds pass as soon as a kind is selected.
bool CDlgSendFileToDev::CheckFile() {
  const int kind = SelectedFileKind();
  if (kind < 0) {
    ShowTip(40059);
    return false;
  }
  if (kind != FILE_PICTURE) return true;
  std::unique_ptr<CImgBase, ImageDeleter> image(CreateImage(IMAGE_KIND_GDIPLUS));
  if (!image) return false;
  image->LoadFromFile(m_strFilePath.GetString());
  if (!image->IsValid()) {
    ShowTip(40060);
    return false;
  }
  const UINT width = image->GetWidth();
  const UINT height = image->GetHeight();
  // Both limits are inclusive: a picture of exactly kMaxPictureWidth by kMaxPictureHeight passes,
  // and a side of 0 fails.
  if (width < 1 || width > kMaxPictureWidth || height < 1 || height > kMaxPictureHeight) {
    ShowTip(40061);
    return false;
  }
  return true;
}

void CDlgSendFileToDev::OnStart() {
  if (!CheckFile()) return;
  StartOrStop();
}

// A restart reuses the route and the file details settled at the first opening; only a fresh start
// asks for the server version again and rereads the details.
int CDlgSendFileToDev::OpenUpload(bool restart) {
  if (!restart) {
    m_bAsUpgradeFile = CSvrVersion::IsVersion2();
    m_fileInfo = DevUpgradeFileInfo{};
    if (m_bAsUpgradeFile) WIROX_GetDevUpgradeFileInfoW(m_strFilePath.GetString(), &m_fileInfo);
  }
  if (m_bAsUpgradeFile) return WIROX_ULOpenDevUpgradeFileW(&m_hUpload, &m_fileInfo, m_strFilePath.GetString());
  return WIROX_ULOpenDevParamFileW(&m_hUpload, m_strFilePath.GetString());
}

void CDlgSendFileToDev::ServeDevice(CDevBase* device, bool) {
  // The file must not be exchanged while a device is receiving it.
  EnableBrowse(FALSE);
  const std::string destName = ServerText::Encode(m_strDestFileName, CP_ACP, kDestNameBytes - 1);
  const int result =
      WIROX_DUOpenDevUploadFile(&m_hDevice, device->GetIdno(), SelectedFileKind(), 0, m_nDestFileId, destName.c_str());
  if (m_hDevice == nullptr) return SkipDevice(result);
  m_lstDevice.SetItemText(m_nCurRow, COL_STATE, Text(40051));
  // Set before the start so that the first messages already find their callback.
  WIROX_DUSetDevUploadFileMsgCB(m_hDevice, this, &CDlgDevTransferBase::OnDeviceMsgCB);
  WIROX_DUStartDevUploadFile(m_hDevice);
}

// Stops before closing, and the null handle makes a repeated call do nothing.
void CDlgSendFileToDev::CloseDeviceSession() {
  if (m_hDevice == nullptr) return;
  WIROX_DUStopDevUploadFile(m_hDevice);
  WIROX_DUCloseDevUploadFile(m_hDevice);
  m_hDevice = nullptr;
}

void CDlgSendFileToDev::Reset() {
  m_nRequiredDevType = -1;
  ResetTransfer();
}

void ResetSendFileDlg(CDlgSendFileToDev* window) {
  // Reset is for a window that exists; a dialog not yet created or already destroyed is left
  // alone.
  if (window == nullptr || window->GetSafeHwnd() == nullptr) return;
  window->Reset();
}
