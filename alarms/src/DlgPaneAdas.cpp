/*
 * Keeps the latest ADAS alarms and shows those that have a picture in a fixed column of frames.
 * Records enter through HandOff, which copies them into tasks for the UI thread. There an ordinary
 * alarm goes to the front of the list, while an attachment record is downloaded, turned into a
 * JPEG if it holds a key frame, and matched to listed alarms by nAttachKey. The frames are then
 * refilled from the newest alarm down. The list has no lock, so it must be touched on the UI
 * thread alone.
 */
#include "DlgPaneAdas.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "ConfigSelvoINI.h"
#include "DevBase.h"
#include "DlgAdasFram.h"
#include "FleetTextHelpers.h"
#include "MyTask.h"
#include "PictureHelpers.h"
#include "PluginAlarmEntity.h"
#include "PluginAlarmMgr.h"
#include "ProgramResources.h"
#include "TextHelpers.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"
#include "jobhive.h"

namespace {

constexpr int16_t kAdasAttachmentType = 130;
constexpr size_t kMaxLocalPathChars = 255;

// Set in OnCreate and cleared in OnDestroy, so a task that runs outside that span finds null and
// drops its record.
CDlgPaneAdas* g_pAdasPane = nullptr;

// While this holds no function, AddAdasAlarm ignores attachments.
CDlgPaneAdas::Downloader& AdasDownloader() {
  static CDlgPaneAdas::Downloader downloader;
  return downloader;
}

// Record fields are fixed arrays that may be filled to the last byte without a terminator, so the
// length is bounded by the array size.
std::string AdasFieldText(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

// A copy of an ADAS record on its way to the pane on the UI thread.
class AdasRecordTask : public TMyTask<AdasRecordTask, 10, 1000> {
 public:
  void Run() override {
    CDlgPaneAdas* pane = CDlgPaneAdas::GetInstance();
    if (pane == nullptr) return;
    // An attachment is not listed itself; it supplies the picture for alarms listed earlier with
    // the same key.
    if (m_Record.sAlarmType == kAdasAttachmentType) {
      pane->AddAdasAlarm(&m_Record);
    } else {
      pane->AddToList(&m_Record);
    }
  }
  _GPSVehicleAlarm m_Record;
};

}  // namespace

BEGIN_MESSAGE_MAP(CDlgPaneAdas, CDialog)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_VSCROLL()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CDlgPaneAdas::CDlgPaneAdas(CWnd* pParent) : CDialog(IDD, pParent) { RegisterProgramResources(); }

CDlgPaneAdas::~CDlgPaneAdas() {
  // The frames live until here, as OnDestroy leaves them alone. The alarm loop finds an empty list
  // when OnDestroy has already run.
  for (CDlgAdasFram* frame : m_pFrames) delete frame;
  for (_GPSVehicleAlarm* alarm : m_lstAlarms) delete alarm;
  if (g_pAdasPane == this) g_pAdasPane = nullptr;
}

CDlgPaneAdas* CDlgPaneAdas::GetInstance() { return g_pAdasPane; }

void CDlgPaneAdas::SetDownloader(Downloader downloader) { AdasDownloader() = std::move(downloader); }

// The record is copied before the return, so the caller keeps its own. It is dropped when the pool
// has no task or the queue refuses it; a refused task has to be released here.
void CDlgPaneAdas::HandOff(const _GPSVehicleAlarm* record) {
  if (record == nullptr) return;
  AdasRecordTask* task = AdasRecordTask::Pool()->Get();
  if (task == nullptr) return;
  std::memcpy(&task->m_Record, record, sizeof(task->m_Record));
  if (JOBHIVE_AddMainThreadTask(task, 127) == 0) task->Release();
}

BOOL CDlgPaneAdas::OnInitDialog() { return CDialog::OnInitDialog(); }

int CDlgPaneAdas::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CDialog::OnCreate(lpCreateStruct) == -1) return -1;
  for (int k = 0; k < kFrameCount; ++k) {
    m_pFrames[k] = new CDlgAdasFram(this);
    m_pFrames[k]->Create(CDlgAdasFram::IDD, this);
    CString number;
    number.Format(L"%d", k + 1);
    m_pFrames[k]->SetDlgItemText(CDlgAdasFram::IDC_NUMBER, number);
  }
  // Published last, so no task reaches the pane before its frames exist.
  g_pAdasPane = this;
  return 0;
}

// Index 0 is the newest alarm, since AddToList pushes to the front. The pointer stays the list's
// and ends when the alarm is pushed out.
const _GPSVehicleAlarm* CDlgPaneAdas::GetAlarm(int n) const {
  if (n < 0 || n >= GetAlarmCount()) return nullptr;
  auto at = m_lstAlarms.begin();
  std::advance(at, n);
  return *at;
}

void CDlgPaneAdas::AddToList(const _GPSVehicleAlarm* alarm) {
  if (alarm == nullptr) return;
  if (GetAlarmCount() >= kMaxAlarms) {
    delete m_lstAlarms.back();
    m_lstAlarms.pop_back();
  }
  auto* copy = new _GPSVehicleAlarm;
  std::memcpy(copy, alarm, sizeof(*copy));
  m_lstAlarms.push_front(copy);
}

RecordedFileInfo CDlgPaneAdas::DescribeAttachment(const _GPSVehicleAlarm& attachment) {
  RecordedFileInfo file;
  // Zeroed first, because strncpy adds no terminator to a text that reaches its limit of 242 or
  // 31.
  std::memset(&file, 0, sizeof(file));
  const std::string path = AdasFieldText(attachment.szImgFile, sizeof(attachment.szImgFile));
  std::strncpy(file.szFile, path.c_str(), 242);
  const tagPackedTime& time = attachment.FileTime;
  // The packed year counts from 2000: a field of 24 gives 2024.
  file.nYear = static_cast<int32_t>(time.YearField() + 2000);
  file.nMonth = static_cast<int32_t>(time.Month());
  file.nDay = static_cast<int32_t>(time.Day());
  // Seconds since midnight: 01:02:03 gives 3600 + 120 + 3 = 3723.
  file.nBeginSecond = static_cast<int32_t>(time.Hour() * 3600 + time.Minute() * 60 + time.Second());
  std::strncpy(file.szDevIDNO, AdasFieldText(attachment.szDevIDNO, sizeof(attachment.szDevIDNO)).c_str(), 31);
  file.nChannel = attachment.nParam[0];
  file.nFileSize = attachment.nParam[1];
  file.nFileType = attachment.nParam[2];
  file.nLocation = attachment.nParam[3];
  // Widened to 32 bits and copied byte for byte into the first four bytes of ucReserve.
  const int32_t info = attachment.sAlarmInfo;
  std::memcpy(file.ucReserve, &info, sizeof(info));
  return file;
}

CString CDlgPaneAdas::LocalPathOf(const RecordedFileInfo& file) {
  CString name = AnsiToCString(file.szFile);
  // Whichever separator comes last counts: in a/b\c.jpg they stand at 1 and 3, so c.jpg remains.
  // With neither, both searches give -1 and Mid(0) keeps the whole name.
  const int slash = std::max(name.ReverseFind(L'\\'), name.ReverseFind(L'/'));
  name = GetSafeFileName(name.Mid(slash + 1));
  return MakeVehicleDateFolder(CConfigSelvoINI::GetInstance()->GetDownPath(), file) + name;
}

// A file that holds a video key frame becomes the JPEG of that frame.
bool CDlgPaneAdas::ConvertIFrame(const CString& path) {
  FILE* file = _wfopen(path, L"rb");
  if (file == nullptr) return false;
  std::wstring jpeg;
  const bool converted = IFrameFileToJpeg(file, jpeg);
  // Closed before the copy below, which overwrites this same path.
  fclose(file);
  return converted && CopyFileW(jpeg.c_str(), path, FALSE) != FALSE;
}

void CDlgPaneAdas::AddAdasAlarm(const _GPSVehicleAlarm* attachment) {
  if (attachment == nullptr) return;
  const RecordedFileInfo file = DescribeAttachment(*attachment);
  const CString localPath = LocalPathOf(file);
  const Downloader& download = AdasDownloader();
  // The file must be complete when the downloader returns IDOK, because the next step opens it.
  if (!download || download(file, localPath) != IDOK) return;
  // The result is ignored: on false the frames are still given localPath.
  ConvertIFrame(localPath);
  RefreshFrames(*attachment, localPath);
}

void CDlgPaneAdas::RefreshFrames(const _GPSVehicleAlarm& attachment, const CString& localPath) {
  const CStringA ansiPath = CStringWToA(localPath);
  int frame = 0;
  // Goes from the newest alarm to older ones. An alarm without a picture uses up no frame: if only
  // the second and fourth have a path, they fill frames 0 and 1.
  for (_GPSVehicleAlarm* alarm : m_lstAlarms) {
    if (alarm->nAttachKey == attachment.nAttachKey) {
      std::memset(alarm->szImgFile, 0, sizeof(alarm->szImgFile));
      std::strncpy(alarm->szImgFile, ansiPath.GetString(), kMaxLocalPathChars);
    }
    const CString path = AnsiToCString(AdasFieldText(alarm->szImgFile, sizeof(alarm->szImgFile)).c_str());
    if (AdasFieldText(alarm->szImgFile, sizeof(alarm->szImgFile)).empty()) continue;
    if (frame >= kFrameCount) break;
    FillFrame(m_pFrames[frame++], *alarm, path);
  }
}

void CDlgPaneAdas::FillFrame(CDlgAdasFram* frame, const _GPSVehicleAlarm& alarm, const CString& path) {
  if (frame == nullptr) return;
  const std::string idno = AdasFieldText(alarm.szDevIDNO, sizeof(alarm.szDevIDNO));
  CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindByIdno(idno.c_str());
  // Both texts stay all zero, and so show as blank, when no plugin formats the alarm.
  wchar_t alarmText[262] = {};
  wchar_t description[260] = {};
  CPluginAlarmEntity* plugin = CPluginAlarmMgr::GetInstance()->FindShowingPlugin(alarm.szGuid);
  if (plugin != nullptr && plugin->PA_FormatAlarmString != nullptr) {
    CDevBase* device = vehicle != nullptr ? vehicle->GetMainDevice() : nullptr;
    plugin->PA_FormatAlarmString(alarm.szGuid, device != nullptr ? device->GetDevId() : -1, alarmText, description, 260);
    // The last element of each buffer is forced to zero, so a text that fills it still ends.
    alarmText[261] = 0;
    description[259] = 0;
  }
  CString time;
  time.Format(L"%4d-%02d-%02d %02d:%02d:%02d", alarm.AlarmTime.YearField() + 2000, alarm.AlarmTime.Month(),
              alarm.AlarmTime.Day(), alarm.AlarmTime.Hour(), alarm.AlarmTime.Minute(), alarm.AlarmTime.Second());
  frame->SetValue(CDlgAdasFram::IDC_VEHICLE, vehicle != nullptr ? vehicle->GetName() : CString());
  frame->SetValue(CDlgAdasFram::IDC_IDNO, AnsiToCString(idno.c_str()));
  frame->SetValue(CDlgAdasFram::IDC_TIME, time);
  frame->SetValue(CDlgAdasFram::IDC_ALARM, alarmText);
  frame->SetValue(CDlgAdasFram::IDC_DESC, description);
  frame->SetValue(CDlgAdasFram::IDC_POSITION, vehicle != nullptr ? vehicle->GetPositionText() : CString());
  frame->ShowPicture(path);
}

void CDlgPaneAdas::OnSize(UINT nType, int cx, int cy) {
  CDialog::OnSize(nType, cx, cy);
  CRect client;
  GetClientRect(&client);
  int height = 0;
  // A size message may come before the frames exist; the height then stays 0 and the loop below
  // skips them.
  if (m_pFrames[0] != nullptr && m_pFrames[0]->GetSafeHwnd() != nullptr) {
    CRect frame;
    m_pFrames[0]->GetClientRect(&frame);
    height = frame.Height();
  }
  m_nColumnHeight = client.bottom;
  for (int k = 0; k < kFrameCount; ++k) {
    if (m_pFrames[k] == nullptr || m_pFrames[k]->GetSafeHwnd() == nullptr) continue;
    // Frames are stacked at full width: with a height of 100 and client.top at 0, frame 2 starts
    // at 200 and brings m_nColumnHeight to 300.
    m_pFrames[k]->MoveWindow(client.left, client.top + k * height, client.Width(), height);
    m_pFrames[k]->ShowWindow(SW_SHOW);
    m_nColumnHeight = client.top + (k + 1) * height;
  }
  // Goes through OnVScroll so that the scroll range and page follow the new column height.
  SendMessage(WM_VSCROLL, SB_TOP, 0);
}

void CDlgPaneAdas::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
  CRect client;
  GetClientRect(&client);
  SCROLLINFO info = {};
  info.cbSize = sizeof(info);
  info.fMask = SIF_RANGE | SIF_PAGE;
  info.nMin = 0;
  info.nMax = m_nColumnHeight;
  info.nPage = static_cast<UINT>(client.Height());
  SetScrollInfo(SB_VERT, &info, TRUE);
  const int position = GetScrollPos(SB_VERT);
  int minimum = 0;
  int maximum = 0;
  GetScrollRange(SB_VERT, &minimum, &maximum);
  int moved = position;
  switch (nSBCode) {
    case SB_LINEUP:
      moved = std::max(minimum, position - 1);
      if (moved != position) ::ScrollWindow(m_hWnd, 0, 10, nullptr, nullptr);
      break;
    case SB_PAGEDOWN:
      moved = std::min(maximum, position + 5);
      if (moved != position) ::ScrollWindow(m_hWnd, 0, -50, nullptr, nullptr);
      break;
    case SB_THUMBTRACK:
      // ScrollWindow takes the child frames along because no rectangle is given. A drag from 40 to
      // 100 shifts them by -60, which is upwards.
      moved = static_cast<int>(nPos);
      ::ScrollWindow(m_hWnd, 0, position - moved, nullptr, nullptr);
      break;
    case SB_TOP:
      moved = minimum;
      ::ScrollWindow(m_hWnd, 0, position - minimum, nullptr, nullptr);
      break;
    case SB_BOTTOM:
      moved = maximum;
      ::ScrollWindow(m_hWnd, 0, position - maximum, nullptr, nullptr);
      break;
    default:
      break;
  }
  SetScrollPos(SB_VERT, moved, TRUE);
  CDialog::OnVScroll(nSBCode, nPos, pScrollBar);
}

// The list is cleared as well as freed, because the destructor walks it again. Dropping the
// instance pointer lets tasks still queued end without touching the pane.
void CDlgPaneAdas::OnDestroy() {
  for (_GPSVehicleAlarm* alarm : m_lstAlarms) delete alarm;
  m_lstAlarms.clear();
  if (g_pAdasPane == this) g_pAdasPane = nullptr;
  CDialog::OnDestroy();
}
