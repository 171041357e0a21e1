// The main window's media list and the alarm picture it fetches and shows.
#include "TrakonDlg.h"

#include <cstring>
#include <string>

#include "DevBase.h"
#include "DlgDownload.h"
#include "DlgMediaList.h"
#include "DlgMediaListLoad.h"
#include "DlgPaneAdas.h"
#include "DlgSnapshot.h"
#include "DownFile.h"
#include "GpsRecords.h"
#include "RecordedFileInfo.h"
#include "ShellOpen.h"
#include "VMgrDevice.h"

namespace {

// An alarm whose file lies here is not fetched as its picture.
constexpr int32_t kAlarmFileSourceSkipped = 2;

// A downloaded picture opens in the client's snapshot viewer; other media
// files go to the shell.
void OpenMediaFile(const CString& path, int fileType) {
  // Both the main window and its snapshot viewer may be absent here, and then even a picture goes
  // to the shell.
  CTrakonDlg* main = CTrakonDlg::GetMainDlg();
  CDlgSnapshot* viewer = main != nullptr ? main->GetSnapshotDlg() : nullptr;
  if (fileType != STRELL_FILE_PICTURE || viewer == nullptr) {
    ShellOpenOrTell(nullptr, L"open", path, nullptr, SW_SHOWNORMAL);
    return;
  }
  viewer->ShowSnapshot(path);
  viewer->ShowWindow(SW_SHOW);
}

}  // namespace

void CTrakonDlg::CreateMediaListDlg() {
  // Lets ShowMediaList call this on every showing: the dialog is built once and later calls leave
  // it alone.
  if (m_pMediaList != nullptr) return;
  m_pMediaList = new CDlgMediaList(this);
  m_pMediaList->Create(CDlgMediaList::IDD, this);
  m_pMediaList->ShowWindow(SW_HIDE);
  CDlgMediaListLoad::SetFileOpener(&OpenMediaFile);
}

void CTrakonDlg::ShowMediaList() {
  CreateMediaListDlg();
  m_pMediaList->CenterWindow();
  m_pMediaList->ShowWindow(SW_SHOW);
  m_pMediaList->SetForegroundWindow();
}

void CTrakonDlg::ShowAlarmPicture(const _GPSVehicleAlarm* alarm) {
  // Besides a null alarm, a zero in nParam[1] also ends the call before anything is described or
  // downloaded.
  if (alarm == nullptr || alarm->nParam[3] == kAlarmFileSourceSkipped || alarm->nParam[1] == 0) return;
  const RecordedFileInfo described = CDlgPaneAdas::DescribeAttachment(*alarm);
  // Download, frame conversion and viewer all work on this one path, so it is computed once.
  const CString localPath = CDlgPaneAdas::LocalPathOf(described);
  RecFileInfo file;
  static_assert(sizeof(file) == sizeof(described), "the media library takes the record as it stands");
  // The two record types are declared separately; the byte copy relies on the equal size checked
  // above and on both having the same layout.
  std::memcpy(&file, &described, sizeof(file));
  CDownFile download(STRELL_FILE_PICTURE);
  CDlgDownload progress(this);
  progress.SetDownFile(&download, file, localPath);
  // DoModal returns only when the dialog has ended, so the stack-held download outlives its use;
  // any result but IDOK shows no picture.
  if (progress.DoModal() != IDOK) return;
  CDlgPaneAdas::ConvertIFrame(localPath);
  CreateSnapshotDlg();
  // The id may fill its array with no terminating zero, so strnlen bounds the copy.
  const std::string idno(alarm->szDevIDNO, strnlen(alarm->szDevIDNO, sizeof(alarm->szDevIDNO)));
  // An unknown device only skips the channel setting; the picture is still shown.
  if (CDevBase* device = CVMgrDevice::GetInstance()->FindByIdno(idno.c_str())) {
    m_pSnapshot->SetChannel(device->GetDevId(), alarm->nParam[0]);
  }
  m_pSnapshot->ShowSnapshot(localPath);
  m_pSnapshot->ShowWindow(SW_SHOW);
}
