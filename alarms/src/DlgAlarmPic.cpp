/*
 * Shows one alarm in a popup: its vehicle, position, type, description and pictures. ShowAlarm
 * fills the texts and passes the picture names to SetPictureList, which builds matching lists of
 * URLs, local paths and downloaded flags; ShowCurrentPicture then loads the local file or starts a
 * download. The geocoder and the downloader answer through static callbacks that post messages, so
 * the controls are changed in the window's own handlers. While m_bDownloading is set, Previous,
 * Next and Refresh do nothing.
 */
#include "DlgAlarmPic.h"

#include <cstdint>
#include <cstring>
#include <memory>

#include "CommonUtility.h"
#include "DevBase.h"
#include "GPSAddreeParseManager.h"
#include "Language.h"
#include "LogUtility.h"
#include "LoginInfo.h"
#include "PluginAlarmEntity.h"
#include "PluginAlarmMgr.h"
#include "ProgramResources.h"
#include "TextHelpers.h"
#include "UnitText.h"
#include "VMgrDevice.h"

namespace {

constexpr int kAlarmTextChars = 260;

CString PlaceholderPicture() { return CString(GetModuleFolder()) + L"picture/loading.jpg"; }

}  // namespace

BEGIN_MESSAGE_MAP(CDlgAlarmPic, CDlgPopupBase)
ON_BN_CLICKED(IDC_PREV, OnBtnPrev)
ON_BN_CLICKED(IDC_REFRESH, OnBtnRefresh)
ON_WM_DESTROY()
ON_MESSAGE(WM_PIC_DOWNLOAD_STATUS, OnDownloadStatus)
ON_MESSAGE(WM_PIC_ADDRESS, OnAddress)
END_MESSAGE_MAP()

CDlgAlarmPic::CDlgAlarmPic(CWnd* pParent) : CDlgPopupBase(IDD, pParent) {
  RegisterProgramResources();
  m_strCounter.Format(L"%d/%d", 0, 0);
}

// The downloader keeps a raw pointer to this dialog from SetCallback, so it is stopped before the
// members go.
CDlgAlarmPic::~CDlgAlarmPic() { m_HttpDown.StopDown(); }

void CDlgAlarmPic::DoDataExchange(CDataExchange* pDX) {
  CDlgPopupBase::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_PICTURE, m_Picture);
  DDX_Control(pDX, IDC_PREV, m_btnPrev);
  DDX_Control(pDX, IDOK, m_btnNext);
  DDX_Control(pDX, IDC_REFRESH, m_btnRefresh);
  DDX_Control(pDX, IDCANCEL, m_btnClose);
  DDX_Text(pDX, IDC_COUNTER, m_strCounter);
}

BOOL CDlgAlarmPic::OnInitDialog() {
  CDlgPopupBase::OnInitDialog();
  InitTexts();
  for (CCxTextButton* button : {&m_btnPrev, &m_btnNext, &m_btnRefresh, &m_btnClose}) button->SetImages();
  EnableWindow(TRUE);
  m_Picture.SetFocus();
  // FALSE tells the dialog manager that the focus was already set here.
  return FALSE;
}

void CDlgAlarmPic::InitTexts() {
  SetWindowText(LangText(69519));
  SetDlgItemText(IDC_ZOOM_HINT, LangText(70223));
  SetDlgItemText(IDC_VEHICLE_LABEL, LangText(69518));
  SetDlgItemText(IDC_POSITION_LABEL, LangText(27020));
  SetDlgItemText(IDC_TYPE_LABEL, LangText(27014));
  SetDlgItemText(IDC_DESC_LABEL, LangText(20042));
  SetDlgItemText(IDC_COUNTER, m_strCounter);
  m_btnPrev.SetWindowText(LangText(39762));
  m_btnNext.SetWindowText(LangText(39763));
  m_btnRefresh.SetWindowText(LangText(39818));
  m_btnClose.SetWindowText(LangText(39713));
}

// Only the flags are reset, so each picture is downloaded again the next time it is shown.
void CDlgAlarmPic::ClearDownloaded() { std::fill(m_vecDownloaded.begin(), m_vecDownloaded.end(), 0); }

void CDlgAlarmPic::ShowAlarm(const _GPSVehicleAlarm& alarm) {
  std::memcpy(&m_Alarm, &alarm, sizeof(m_Alarm));
  // One byte longer than the field, so an IDNO that fills the whole field still ends in a zero.
  char idno[sizeof(m_Alarm.szDevIDNO) + 1] = {};
  std::memcpy(idno, m_Alarm.szDevIDNO, sizeof(m_Alarm.szDevIDNO));
  // A device the account does not know is named by its IDNO, never by the
  // vehicle of the alarm shown before.
  CDevBase* device = CVMgrDevice::GetInstance()->FindByIdno(idno);
  SetDlgItemText(IDC_VEHICLE, device != nullptr ? device->GetVehicleName() : AnsiToCString(idno));
  ShowPosition();

  // Both texts start empty: without a plugin for this alarm, the previous alarm's type and
  // description are wiped.
  wchar_t typeText[kAlarmTextChars] = {};
  wchar_t description[kAlarmTextChars] = {};
  CPluginAlarmEntity* plugin = CPluginAlarmMgr::GetInstance()->FindShowingPlugin(m_Alarm.szGuid);
  if (plugin != nullptr && plugin->PA_FormatAlarmString != nullptr) {
    plugin->PA_FormatAlarmString(m_Alarm.szGuid, -1, typeText, description, kAlarmTextChars);
    typeText[kAlarmTextChars - 1] = 0;
    description[kAlarmTextChars - 1] = 0;
  }
  SetDlgItemText(IDC_TYPE, typeText);
  SetDlgItemText(IDC_DESC, description);

  char files[sizeof(m_Alarm.szImgFile) + 1] = {};
  std::memcpy(files, m_Alarm.szImgFile, sizeof(m_Alarm.szImgFile));
  SetPictureList(files);
}

// The alarm's coordinates at once; its address when the geocoder finds one,
// from the geocoder's thread: the window never waits for the network.
void CDlgAlarmPic::ShowPosition() {
  _GPSVehicleState state{};
  std::memcpy(state.szDevIDNO, m_Alarm.szDevIDNO, sizeof(state.szDevIDNO));
  state.Gps = m_Alarm.Gps;
  SetDlgItemText(IDC_POSITION, GetPositionText(state));
  // The number travels with the request and comes back in OnAddress. If alarm A asked as 1 and
  // alarm B then asks as 2, the late answer 1 no longer matches and is dropped.
  ++m_nAddressRequest;
  CGPSAddreeParseManager::GetInstance()->ParseAddress(&CDlgAlarmPic::OnAddressCB, m_hWnd,
                                                      reinterpret_cast<void*>(m_nAddressRequest),
                                                      m_Alarm.Gps.nLongitude, m_Alarm.Gps.nLatitude);
}

void CDlgAlarmPic::OnAddressCB(int found, const wchar_t* address, int, void* user, void* context) {
  if (found == 0 || address == nullptr || *address == 0 || context == nullptr) return;
  // The heap copy travels with the message and belongs to OnAddress once posted. If posting fails,
  // nobody will receive it, so it is deleted here.
  auto* text = new CString(address);
  if (!::PostMessageW(static_cast<HWND>(context), WM_PIC_ADDRESS, reinterpret_cast<WPARAM>(text),
                      reinterpret_cast<LPARAM>(user))) {
    delete text;
  }
}

// An answer for an alarm shown before is dropped.
LRESULT CDlgAlarmPic::OnAddress(WPARAM wParam, LPARAM lParam) {
  // Takes ownership first, so the text is freed even when the answer is too old to show.
  std::unique_ptr<CString> address(reinterpret_cast<CString*>(wParam));
  if (address != nullptr && static_cast<intptr_t>(lParam) == m_nAddressRequest) SetDlgItemText(IDC_POSITION, *address);
  return 0;
}

// The previous alarm's pictures, counter and running download go first.
void CDlgAlarmPic::SetPictureList(const char* files) {
  if (m_bDownloading != 0) {
    m_HttpDown.StopDown();
    m_bDownloading = 0;
    // Its last notices, posted before it stopped, are not the next download's.
    MSG stale;
    while (::PeekMessageW(&stale, m_hWnd, WM_PIC_DOWNLOAD_STATUS, WM_PIC_DOWNLOAD_STATUS, PM_REMOVE)) {
    }
  }
  // The three lists share one index, so they are cleared and filled together.
  m_vecUrls.clear();
  m_vecFiles.clear();
  m_vecDownloaded.clear();
  m_nCurrent = 0;
  m_nCount = 0;
  m_Picture.Clear();
  m_strShownFile.Empty();
  std::vector<CString> pieces;
  if (files[0] != 0) SplitCString(AnsiToCString(files), L';', pieces);
  m_HttpDown.SetCallback(&CDlgAlarmPic::OnDownloadNotify, this);
  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  const CString base = CLoginInfo::GetInstance()->GetSecureWebBaseUrl();
  for (const CString& piece : pieces) {
    const int slash = piece.ReverseFind(L'/');
    // A piece without a slash is skipped. For "a/1.jpg;x;b/2.jpg" two entries remain and the
    // counter reads 1/2.
    if (slash < 0) continue;
    // The server names the file: it stays a plain name in the temporary folder.
    const CString name = GetSafeFileName(piece.Mid(slash + 1));
    if (name.IsEmpty() || name == L"." || name == L"..") continue;
    m_vecUrls.push_back(base + piece);
    m_vecFiles.push_back(CString(temp) + name);
    m_vecDownloaded.push_back(0);
  }
  m_nCount = static_cast<int>(m_vecUrls.size());
  m_strCounter.Format(L"%d/%d", m_nCount == 0 ? 0 : m_nCurrent + 1, m_nCount);
  UpdateData(FALSE);
  // Must come before ShowCurrentPicture, which disables these buttons again when it starts a
  // download.
  EnableNavigation();
  ShowCurrentPicture();
  m_Picture.SetFocus();
}

void CDlgAlarmPic::LoadPicture(const CString& path) {
  // A file that cannot be loaded leaves m_strShownFile naming the last one that could.
  if (m_Picture.LoadFromFile(path) == 0) return;
  m_strShownFile = path;
  m_Picture.Invalidate();
}

void CDlgAlarmPic::ShowCurrentPicture() {
  if (m_bDownloading != 0 || m_nCurrent < 0 || m_nCurrent >= m_nCount) return;
  const size_t at = static_cast<size_t>(m_nCurrent);
  LoadPicture(PlaceholderPicture());
  if (m_vecDownloaded[at] == 1) {
    LoadPicture(m_vecFiles[at]);
    return;
  }
  // If the download does not start, the placeholder stays and the buttons remain usable, so
  // Refresh can try again.
  if (m_HttpDown.StartDown(m_vecUrls[at], m_vecFiles[at]) == 0) return;
  for (CWnd* button : {static_cast<CWnd*>(&m_btnPrev), static_cast<CWnd*>(&m_btnNext),
                       static_cast<CWnd*>(&m_btnClose), static_cast<CWnd*>(&m_btnRefresh)}) {
    button->EnableWindow(FALSE);
  }
  m_bDownloading = 1;
}

// The downloader's thread only posts.
void CDlgAlarmPic::OnDownloadNotify(int event, int value, void* user) {
  auto* self = static_cast<CDlgAlarmPic*>(user);
  ::PostMessageW(self->GetSafeHwnd(), WM_PIC_DOWNLOAD_STATUS, static_cast<WPARAM>(event), static_cast<LPARAM>(value));
}

LRESULT CDlgAlarmPic::OnDownloadStatus(WPARAM wParam, LPARAM lParam) {
  // A notice that was still queued when the download was stopped must not touch the picture or the
  // buttons.
  if (m_bDownloading == 0) return 0;
  const int event = static_cast<int>(wParam);
  if (event == 0) {
    LoadPicture(PlaceholderPicture());
  } else if (event == 2) {
    LoadPicture(PlaceholderPicture());
    DebugTrace(L"PICTURE LENGTH");
  } else if (event == 1) {
    // Event 1 ends the download whatever its value; only value 2 marks the file as downloaded and
    // shows it.
    if (lParam == 2 && m_nCurrent >= 0 && m_nCurrent < m_nCount) {
      m_vecDownloaded[static_cast<size_t>(m_nCurrent)] = 1;
      LoadPicture(PlaceholderPicture());
      LoadPicture(m_vecFiles[static_cast<size_t>(m_nCurrent)]);
    }
    m_bDownloading = 0;
    m_HttpDown.StopDown();
    EnableNavigation();
  }
  return 0;
}

void CDlgAlarmPic::EnableNavigation() {
  m_btnPrev.EnableWindow(m_nCount > 1);
  m_btnNext.EnableWindow(m_nCount > 1);
  m_btnClose.EnableWindow(TRUE);
  m_btnRefresh.EnableWindow(TRUE);
}

// The Next button carries IDOK, so this moves on instead of closing the dialog. With three
// pictures, index 2 wraps to 0.
void CDlgAlarmPic::OnOK() {
  if (m_bDownloading != 0 || m_nCount == 0) return;
  m_nCurrent = m_nCurrent + 1 == m_nCount ? 0 : m_nCurrent + 1;
  OnBtnRefresh();
}

void CDlgAlarmPic::OnBtnPrev() {
  if (m_bDownloading != 0 || m_nCount == 0) return;
  // Going back from index 0 of three pictures gives index 2.
  m_nCurrent = m_nCurrent == 0 ? m_nCount - 1 : m_nCurrent - 1;
  OnBtnRefresh();
}

// Previous and Next also end here after moving m_nCurrent. A picture already downloaded is read
// from its local file; one that failed is requested again.
void CDlgAlarmPic::OnBtnRefresh() {
  if (m_bDownloading != 0 || m_nCount == 0) return;
  m_strCounter.Format(L"%d/%d", m_nCurrent + 1, m_nCount);
  UpdateData(FALSE);
  ShowCurrentPicture();
  m_Picture.SetFocus();
}

void CDlgAlarmPic::OnCancel() {
  CDlgPopupBase::OnCancel();
  // OnDestroy clears the flag, so this part runs only while the window still exists, and leaves
  // the buttons ready for use.
  if (m_bDownloading != 0) {
    m_HttpDown.StopDown();
    m_bDownloading = 0;
    EnableNavigation();
  }
}

void CDlgAlarmPic::OnDestroy() {
  // Stopped before the lists are cleared and while the window handle used by the callback is still
  // valid.
  m_HttpDown.StopDown();
  m_bDownloading = 0;
  m_vecUrls.clear();
  m_vecFiles.clear();
  m_vecDownloaded.clear();
  m_nCount = 0;
  CDlgPopupBase::OnDestroy();
}
