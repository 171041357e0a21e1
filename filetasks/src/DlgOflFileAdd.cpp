/*
 * Uploads one upgrade file, described by a version name, a version number, a module type and the
 * kind of the device. OnUpload checks the inputs, closes any earlier upload and locks the fields,
 * and StartUpload fills the description and starts the library. Reports come on a library thread
 * and are posted to OnUploadMsg, which shows the progress in the caption, unlocks the fields after
 * a failure or ends the dialog with IDOK on success. m_hUpload is null whenever no upload is open,
 * and late reports are recognised by that.
 */
#include "DlgOflFileAdd.h"

#include <cstring>
#include <string>

#include "DevBase.h"
#include "DevUpgradeFile.h"
#include "FileTaskText.h"
#include "FileTaskWindowHelpers.h"
#include "Language.h"
#include "MsgTip.h"
#include "OflFileRecords.h"
#include "ProgramResources.h"
#include "TimeHelpers.h"
#include "VMgrDevice.h"
#include "wirox.h"

BEGIN_MESSAGE_MAP(CDlgOflFileAdd, CDlgPopupBase)
ON_WM_DESTROY()
ON_MESSAGE(WM_OFL_FILE_UPLOAD_MSG, OnUploadMsg)
ON_MESSAGE(WM_BROWSE_DONE, OnBrowseDone)
END_MESSAGE_MAP()

CDlgOflFileAdd::CDlgOflFileAdd(CWnd* pParent) : CDlgPopupBase(IDD, pParent), m_dwLastProgress(GetTickCount()) {
  RegisterProgramResources();
}

CDlgOflFileAdd::~CDlgOflFileAdd() {
  // OnDestroy normally closes the upload and clears the handle, so this covers an object that goes
  // away without it.
  if (m_hUpload != nullptr) WIROX_ULCloseUpload(m_hUpload);
}

BOOL CDlgOflFileAdd::OnInitDialog() {
  CDlgPopupBase::OnInitDialog();
  m_strTitle = LangText(40118);
  SetWindowText(m_strTitle);
  SetDlgItemText(1549, LangText(40107));
  SetDlgItemText(1550, LangText(40108));
  SetDlgItemText(1553, LangText(40117));
  SetDlgItemText(1607, LangText(39943));
  m_edtPath.SubclassDlgItem(IDC_PATH, this);
  m_edtPath.SetFilter(m_strFilter);
  m_edtPath.EnableFileBrowseButton(nullptr, m_strFilter);
  m_edtPath.SetBrowseButtonImage(static_cast<HICON>(
      ::LoadImageW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDI_BROWSE), IMAGE_ICON, 16, 16, LR_DEFAULTCOLOR)));
  m_cbModule.SubclassDlgItem(IDC_MODULE, this);
  // Here the position stands for the type: StartUpload takes entry 0 as OFL_FILE_UPGRADE_A and
  // anything else as OFL_FILE_UPGRADE_B. The order of these two lines must match that.
  m_cbModule.AddString(LangText(39944));
  m_cbModule.AddString(LangText(39945));
  m_cbModule.SetCurSel(0);
  m_btnUpload.SubclassDlgItem(IDC_UPLOAD, this);
  m_btnClose.SubclassDlgItem(IDC_CLOSE, this);
  m_btnUpload.SetWindowText(LangText(10001));
  m_btnClose.SetWindowText(LangText(10003));
  m_btnUpload.SetImages();
  m_btnClose.SetImages();
  return TRUE;
}

BOOL CDlgOflFileAdd::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IDC_UPLOAD) {
    OnUpload();
    return TRUE;
  }
  if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IDC_CLOSE) {
    EndDialog(IDCANCEL);
    return TRUE;
  }
  return CDlgPopupBase::OnCommand(wParam, lParam);
}

void CDlgOflFileAdd::OnDestroy() {
  CloseUpload();
  CDlgPopupBase::OnDestroy();
}

void CDlgOflFileAdd::SetStatus(const CString& status) {
  CString title = LangText(40109);
  if (!status.IsEmpty()) title += L" - " + status;
  // Repeated reports of the same percentage leave the caption alone and cause no needless repaint.
  if (title == m_strTitle) return;
  m_strTitle = title;
  SetWindowText(title);
}

void CDlgOflFileAdd::EnableInputs(BOOL enable) {
  // The close button is not in this set, so the user can still leave during an upload. The
  // window's destruction then closes the upload.
  for (int id : {IDC_VERSION_NAME, IDC_VERSION_NUMBER, IDC_UPLOAD, IDC_PATH}) {
    if (CWnd* control = GetDlgItem(id)) control->EnableWindow(enable);
  }
}

void CDlgOflFileAdd::CloseUpload() {
  if (m_hUpload != nullptr) WIROX_ULCloseUpload(m_hUpload);
  m_hUpload = nullptr;
  if (GetSafeHwnd() == nullptr) return;
  // The inputs and the caption are reset here, so a caller that wants a message or locked fields
  // must set them after this call.
  EnableInputs(TRUE);
  SetStatus(CString());
}

LRESULT CDlgOflFileAdd::OnBrowseDone(WPARAM, LPARAM) {
  OnFileChosen();
  return 0;
}

void CDlgOflFileAdd::OnFileChosen() {
  CString path;
  m_edtPath.GetWindowText(path);
  CDevBase* device = CVMgrDevice::GetInstance()->FindByIdno(m_szDevIdno);
  if (device == nullptr) return;
  CString name, number;
  GetDlgItemText(IDC_VERSION_NAME, name);
  GetDlgItemText(IDC_VERSION_NUMBER, number);
  // Both version fields are read, passed to the check and written back, so any text it changes
  // appears in the dialog.
  GetDevUpgradeFileRecord().CheckDevUpgradeFile(device->GetProtocol(), device->GetFactoryType(), path, name, number,
                                                nullptr);
  SetDlgItemText(IDC_VERSION_NAME, name);
  SetDlgItemText(IDC_VERSION_NUMBER, number);
}

void CDlgOflFileAdd::OnUpload() {
  CString path, name, number;
  m_edtPath.GetWindowText(path);
  GetDlgItemText(IDC_VERSION_NAME, name);
  GetDlgItemText(IDC_VERSION_NUMBER, number);
  // Both parts are required, since they are stored together as one version text.
  if (name.IsEmpty() || number.IsEmpty()) {
    ShowMsgTip(LangText(40124), L"", 0);
    return;
  }
  CDevBase* device = CVMgrDevice::GetInstance()->FindByIdno(m_szDevIdno);
  if (device == nullptr) {
    // The description needs the device's kind.
    ShowMsgTip(LangText(40103), L"", 0);
    return;
  }
  // This must come before the next two lines, because it unlocks the inputs and clears the
  // caption.
  CloseUpload();
  SetStatus(L"...");
  EnableInputs(FALSE);
  if (!StartUpload(path, *device, name, number)) {
    // No report will come for an upload that never started.
    CloseUpload();
    // Set after CloseUpload, which would otherwise wipe the message.
    SetStatus(LangText(40103));
  }
}

bool CDlgOflFileAdd::StartUpload(const CString& path, CDevBase& device, const CString& name,
                                 const CString& number) {
  // If a later step fails, the opened handle stays in m_hUpload and OnUpload closes it.
  if (WIROX_ULOpenFile2SvrMD5Ex(&m_hUpload) != WIROX_OK || m_hUpload == nullptr) return false;
  OflFileInfo info{};
  const CStringA ansiPath(path);
  // The structure starts zeroed and the copy stops one byte short of the field, so a long path is
  // cut but still terminated.
  std::strncpy(info.szName, ansiPath, sizeof(info.szName) - 1);
  info.nFileType = m_cbModule.GetCurSel() == 0 ? OFL_FILE_UPGRADE_A : OFL_FILE_UPGRADE_B;
  info.ucProtocol = static_cast<uint8_t>(device.GetProtocol());
  info.ucFactoryType = static_cast<uint8_t>(device.GetFactoryType());
  info.ucDevType = static_cast<uint8_t>(device.GetDevType());
  info.ucDevSubType = static_cast<uint8_t>(device.GetDevSubType());
  // "core" and "1.2" become "core,1.2". The limit of one byte less than the field keeps the final
  // zero, which the memcpy below does not write.
  const std::string version = Utf8Cut(name + L"," + number, sizeof(info.szVersion) - 1);
  std::memcpy(info.szVersion, version.data(), version.size());
  // The steps run in this order and stop at the first failure. The callback is in place before the
  // start, so that no early report is lost.
  return WIROX_ULSetFileInfoMD5ExW(m_hUpload, path, &info) == WIROX_OK &&
         WIROX_ULSetUploadMsgCB(m_hUpload, this, &CDlgOflFileAdd::UploadCB) == WIROX_OK &&
         WIROX_ULStartUpload(m_hUpload) == WIROX_OK;
}

// On a thread of the library.
void CDlgOflFileAdd::UploadCB(int code, int parameter, void* user) {
  ::PostMessageW(static_cast<CDlgOflFileAdd*>(user)->GetSafeHwnd(), WM_OFL_FILE_UPLOAD_MSG, code, parameter);
}

LRESULT CDlgOflFileAdd::OnUploadMsg(WPARAM wParam, LPARAM lParam) {
  // A report posted before CloseUpload can still be in the queue afterwards. The null handle marks
  // it as out of date.
  if (m_hUpload == nullptr) {
    SetStatus(CString());
    return 0;
  }
  switch (wParam) {
    case 1:
      CloseUpload();
      SetStatus(LangText(40103));
      break;
    case 2:
      // The upload handle is still open here. OnDestroy closes it once the dialog ends.
      SetStatus(LangText(40102));
      EnableInputs(TRUE);
      EndDialog(IDOK);
      break;
    case 3:
      // Progress reports that follow the last shown one too closely are dropped, which keeps the
      // caption from flickering.
      if (IsTickElapsed(&m_dwLastProgress, kProgressGapMs)) {
        m_dwLastProgress = GetTickCount();
        CString percent;
        percent.Format(L"%d%%", static_cast<int>(lParam));
        SetStatus(percent);
      }
      break;
    default:
      break;
  }
  return 0;
}
