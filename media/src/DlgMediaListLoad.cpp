/*
 * Fetches media files one at a time from the storage server, shows their state and progress in a
 * list and opens them. An action message names a record; from it come the file description for the
 * library and the local path, and a file already on disk skips the download. Otherwise a new
 * download object starts and reports back by window messages, which update the row and, when it
 * finishes, open the file if the action asks for it. The action, path, file description and record
 * are members that describe the current request only, so each new request replaces the one before.
 */
#include "DlgMediaListLoad.h"

#include <shellapi.h>

#include <algorithm>
#include <cstring>

#include "ConfigSelvoINI.h"
#include "DlgMediaListFile.h"
#include "DownFile.h"
#include "FleetTextHelpers.h"
#include "GpsRecords.h"
#include "Language.h"
#include "MsgTip.h"
#include "RecordedFileInfo.h"
#include "ShellOpen.h"
#include "TextHelpers.h"
#include "UnitText.h"

namespace {

constexpr int kMediaLoadMenu = 135;
constexpr int kMediaLocationStorage = 2;
// The library's failure that still leaves the whole file written.
constexpr int kMediaFailureButWritten = 63;
// Text id and least width of each column; the order has to agree with the COL_ constants and the
// plain column numbers in AddDownloadItem.
constexpr struct {
  int text;
  int width;
} kMediaLoadColumns[] = {{27035, 60}, {27013, 185}, {27003, 90}, {27016, 90}, {27018, 80},
                         {27076, 80}, {27022, 80},  {27020, 90}, {27017, 200}};

void OpenWithShell(const CString& path, int) {
  ShellOpenOrTell(nullptr, L"open", path, nullptr, SW_SHOWNORMAL);
}

// One opener shared by all instances of the dialog; SetFileOpener replaces it, and null brings
// back the shell.
CDlgMediaListLoad::FileOpener g_mediaFileOpener = &OpenWithShell;

bool MediaFileExists(const CString& path) {
  const DWORD attributes = GetFileAttributesW(path);
  // A folder of that name does not count as the file.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace

BEGIN_MESSAGE_MAP(CDlgMediaListLoad, CDialog)
ON_WM_SIZE()
ON_WM_DESTROY()
ON_NOTIFY(NM_RCLICK, CDlgMediaListLoad::IDC_LIST, OnRClickList)
ON_MESSAGE(WM_MEDIA_FILE_ACTION, OnMediaFileAction)
ON_MESSAGE(WM_MEDIA_DOWNLOAD_MSG, OnDownloadMsg)
END_MESSAGE_MAP()

CDlgMediaListLoad::CDlgMediaListLoad(CDlgMediaList* /*mediaList*/, CWnd* pParent)
    : CDialog(IDD, pParent), m_FileInfo{} {}

// Does nothing when OnDestroy has already stopped the download, since StopDownload clears the
// pointer.
CDlgMediaListLoad::~CDlgMediaListLoad() { StopDownload(); }

void CDlgMediaListLoad::SetFileOpener(FileOpener opener) {
  g_mediaFileOpener = opener != nullptr ? opener : &OpenWithShell;
}

BOOL CDlgMediaListLoad::OnInitDialog() {
  CDialog::OnInitDialog();
  m_lstLoad.SubclassDlgItem(IDC_LIST, this);
  m_lstLoad.SetExtendedStyle(m_lstLoad.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES |
                             LVS_EX_INFOTIP);
  int column = 0;
  for (const auto& c : kMediaLoadColumns) {
    const CString header = LangText(c.text);
    m_lstLoad.InsertColumn(column++, header, LVCFMT_LEFT, std::max(c.width, m_lstLoad.GetStringWidth(header) + 16));
  }
  // The state column is as wide as its longest state.
  int stateWidth = m_lstLoad.GetColumnWidth(COL_STATE);
  for (int text : {27036, 27037, 27038}) stateWidth = std::max(stateWidth, m_lstLoad.GetStringWidth(LangText(text)) + 14);
  m_lstLoad.SetColumnWidth(COL_STATE, stateWidth);
  return TRUE;
}

void CDlgMediaListLoad::OnSize(UINT nType, int cx, int cy) {
  CDialog::OnSize(nType, cx, cy);
  if (!m_lstLoad.GetSafeHwnd()) return;
  m_lstLoad.MoveWindow(0, 0, cx, cy);
  FitListLastColumn(&m_lstLoad, COL_LOCAL);
}

void CDlgMediaListLoad::OnDestroy() {
  StopDownload();
  CDialog::OnDestroy();
}

// Translates a stored record into the description the library takes for a download. The meaning of
// nParam here is shared with the rest of the class: [1] is the file type and [3] the size in
// bytes.
void CDlgMediaListLoad::DescribeMediaFile(const _GPSVehicleAlarm& alarm, RecFileInfo* file) {
  std::strncpy(file->name, std::string(alarm.szImgFile, strnlen(alarm.szImgFile, sizeof(alarm.szImgFile))).c_str(),
               sizeof(file->name) - 1);
  file->name[sizeof(file->name) - 1] = 0;
  file->pictureNumber = alarm.nParam[2];
  file->alarmBits = alarm.sSrcAlarmType;
  const tagPackedTime& time = alarm.AlarmTime;
  // The packed year counts from 2000, so 24 becomes 2024.
  file->year = static_cast<int>(time.YearField() + 2000);
  file->month = static_cast<int>(time.Month());
  file->day = static_cast<int>(time.Day());
  // Seconds from midnight: 01:02:03 gives 3600 + 120 + 3 = 3723. The record has one moment only,
  // so begin and end are equal.
  file->beginSecond = static_cast<int>(time.Hour() * 3600 + time.Minute() * 60 + time.Second());
  file->endSecond = file->beginSecond;
  // Clearing first leaves a terminator behind the id, as the copy stops one byte short of the
  // array.
  std::memset(file->devIdno, 0, sizeof(file->devIdno));
  std::memcpy(file->devIdno, alarm.szDevIDNO, strnlen(alarm.szDevIDNO, sizeof(file->devIdno) - 1));
  file->fileSize = alarm.nParam[3];
  file->recordType = alarm.nParam[1];
  file->location = kMediaLocationStorage;
  std::memcpy(file->reserved, &alarm.nParam[0], sizeof(file->reserved));
}

CString CDlgMediaListLoad::MakeMediaFileName(const _GPSVehicleAlarm& alarm) {
  const tagPackedTime& time = alarm.AlarmTime;
  CString name;
  switch (alarm.nParam[1]) {
    case STRELL_FILE_PICTURE:
      // A picture's name is built from its record: 2024-03-05 07:08:09, alarm type 2 and channel
      // byte 0 give J20240305-070809210.JPG. The final 0 is fixed text.
      name.Format(L"J%04d%02d%02d-%02d%02d%02d%d%d0.JPG", time.YearField() + 2000, time.Month(), time.Day(),
                  time.Hour(), time.Minute(), time.Second(), alarm.sSrcAlarmType, MediaChannel(alarm) + 1);
      return name;
    case STRELL_FILE_RECORDING:
    case STRELL_FILE_AUDIO:
      // Recordings and audio keep the file name from the server path; any type not listed in this
      // switch gets an empty name.
      name = GetSafeFileName(MediaServerPath(alarm));
      // A name that is a folder of its own would leave the day's folder.
      return name == L"." || name == L".." ? CString() : name;
    default:
      return name;
  }
}

LRESULT CDlgMediaListLoad::OnMediaFileAction(WPARAM wParam, LPARAM lParam) {
  m_nAction = static_cast<int>(wParam);
  const auto* alarm = reinterpret_cast<const _GPSVehicleAlarm*>(lParam);
  if (alarm == nullptr) return 0;
  DescribeMediaFile(*alarm, &m_FileInfo);
  RecordedFileInfo folderOf{};
  static_assert(sizeof(folderOf) == sizeof(m_FileInfo));
  // The folder helper takes another type for the same bytes. The assertion above checks the size
  // only, so a change to the fields of either struct has to be made in both.
  std::memcpy(&folderOf, &m_FileInfo, sizeof(folderOf));
  m_strLocalPath = MakeVehicleDateFolder(CConfigSelvoINI::GetInstance()->GetDownPath(), folderOf) +
                   MakeMediaFileName(*alarm);
  m_nFileType = alarm->nParam[1];
  // Rows are matched by record address, so asking again for the same record reuses its row. A
  // plain open adds none, and later row updates then find nothing to change.
  if (FindRow(alarm) < 0 && (m_nAction == MEDIA_ACTION_DOWNLOAD || m_nAction == MEDIA_ACTION_DOWNLOAD_OPEN)) {
    AddDownloadItem(const_cast<_GPSVehicleAlarm*>(alarm), m_strLocalPath);
  }
  // The running download gives way to the new one. Its row has to be marked before m_pDownRecord
  // changes below, because SetDownloadRowText finds the row through that member.
  if (m_pDownFile != nullptr) {
    StopDownload();
    SetDownloadRowText(COL_STATE, LangText(27037));
  }
  m_pDownRecord = alarm;
  // A file already at the path is handled as a finished download, so it is opened or marked
  // complete without a transfer.
  if (MediaFileExists(m_strLocalPath)) {
    OnDownloadFinished();
    return 0;
  }
  StartDownload(alarm);
  return 0;
}

void CDlgMediaListLoad::AddDownloadItem(_GPSVehicleAlarm* alarm, const CString& localPath) {
  if (alarm == nullptr) return;
  CString channel;
  channel.Format(L"%d", MediaChannel(*alarm) + 1);
  const int row = m_lstLoad.InsertItem(0, LangText(27036));
  m_lstLoad.SetItemText(row, 1, MediaTimeText(alarm->AlarmTime));
  m_lstLoad.SetItemText(row, 2, MediaIdnoText(*alarm));
  m_lstLoad.SetItemText(row, 3, channel);
  m_lstLoad.SetItemText(row, COL_PROGRESS, L"0%");
  m_lstLoad.SetItemText(row, COL_RATE, L"0 kb/s");
  m_lstLoad.SetItemText(row, 6, FormatMegabytes(alarm->nParam[3]));
  m_lstLoad.SetItemText(row, 7, LangText(84551));
  m_lstLoad.SetItemText(row, COL_LOCAL, DisplayPath(localPath));
  m_lstLoad.SetItemData(row, reinterpret_cast<DWORD_PTR>(alarm));
}

// Searches by address because rows shift: each new one is inserted at the top.
int CDlgMediaListLoad::FindRow(const _GPSVehicleAlarm* alarm) const {
  for (int row = 0; row < m_lstLoad.GetItemCount(); ++row) {
    if (reinterpret_cast<const _GPSVehicleAlarm*>(m_lstLoad.GetItemData(row)) == alarm) return row;
  }
  return -1;
}

// Expects no download to be held, as the pointer is overwritten; OnMediaFileAction stops the old
// one first. The object is deleted in StopDownload.
void CDlgMediaListLoad::StartDownload(const _GPSVehicleAlarm* alarm) {
  m_pDownFile = new CDownFile(alarm->nParam[1]);
  m_pDownFile->SetNotify(GetSafeHwnd(), WM_MEDIA_DOWNLOAD_MSG);
  if (m_pDownFile->StartDownFile(&m_FileInfo, m_strLocalPath) == 1) return;
  StopDownload();
  SetDownloadRowText(COL_STATE, LangText(27037));
}

// A download that is replaced or whose list goes is stopped first: its
// messages would otherwise reach a download that is no longer held.
void CDlgMediaListLoad::StopDownload() {
  if (m_pDownFile == nullptr) return;
  m_pDownFile->Stop();
  delete m_pDownFile;
  m_pDownFile = nullptr;
}

LRESULT CDlgMediaListLoad::OnDownloadMsg(WPARAM wParam, LPARAM lParam) {
  // A message already queued when the download was stopped can still arrive, and is dropped here.
  if (m_pDownFile == nullptr) return 0;
  const bool downloading = m_nAction == MEDIA_ACTION_DOWNLOAD || m_nAction == MEDIA_ACTION_DOWNLOAD_OPEN;
  switch (static_cast<int>(wParam)) {
    case STRELL_FILE_MSG_FAILED:
      StopDownload();
      // This code marks the row as done for a download, but leaves the progress text alone and
      // does not open the file.
      if (lParam == kMediaFailureButWritten) {
        if (downloading) SetDownloadRowText(COL_STATE, LangText(27038));
      } else {
        SetDownloadRowText(COL_STATE, LangText(27037));
      }
      break;
    case STRELL_FILE_MSG_FINISHED:
      // The download is released before the file is opened. The row can still be updated
      // afterwards, as it is found through m_pDownRecord and not through the download object.
      StopDownload();
      OnDownloadFinished();
      break;
    case STRELL_FILE_MSG_PROGRESS:
      // The size is the divisor, so an unknown size of 0 shows no progress. lParam counts bytes:
      // 512000 of 2048000 gives 25.00%, and anything beyond the size stays at 100.
      if (downloading && m_FileInfo.fileSize > 0) {
        CString percent;
        percent.Format(L"%0.2f%%", std::min(100.0, static_cast<double>(lParam) * 100.0 / m_FileInfo.fileSize));
        SetDownloadRowText(COL_PROGRESS, percent);
      }
      break;
    default:
      break;
  }
  return 0;
}

void CDlgMediaListLoad::OnDownloadFinished() {
  // The download-and-open action passes both conditions: the file is opened and its row is
  // completed.
  if (m_nAction == MEDIA_ACTION_OPEN || m_nAction == MEDIA_ACTION_DOWNLOAD_OPEN) OpenLocalFile();
  if (m_nAction == MEDIA_ACTION_DOWNLOAD || m_nAction == MEDIA_ACTION_DOWNLOAD_OPEN) {
    SetDownloadRowText(COL_PROGRESS, L"100%");
    SetDownloadRowText(COL_STATE, LangText(27038));
  }
}

void CDlgMediaListLoad::OpenLocalFile() const {
  if (MediaFileExists(m_strLocalPath)) g_mediaFileOpener(m_strLocalPath, m_nFileType);
}

// The row of the file being fetched, wherever it lies.
void CDlgMediaListLoad::SetDownloadRowText(int column, const CString& text) {
  // The row may be absent, as after a plain open; the text is then dropped.
  const int row = FindRow(m_pDownRecord);
  if (row >= 0) m_lstLoad.SetItemText(row, column, text);
}

_GPSVehicleAlarm* CDlgMediaListLoad::SelectedRecord() const {
  const int row = m_lstLoad.GetNextItem(-1, LVNI_SELECTED);
  return row < 0 ? nullptr : reinterpret_cast<_GPSVehicleAlarm*>(m_lstLoad.GetItemData(row));
}

void CDlgMediaListLoad::OnRClickList(NMHDR*, LRESULT* pResult) {
  *pResult = 0;
  CMenu resource;
  if (!resource.LoadMenu(kMediaLoadMenu)) return;
  CMenu* popup = resource.GetSubMenu(0);
  if (popup == nullptr) return;
  while (popup->GetMenuItemCount() > 0) popup->DeleteMenu(0, MF_BYPOSITION);
  popup->AppendMenu(MF_STRING, ID_MEDIA_OPEN_FILE, LangText(27042));
  popup->AppendMenu(MF_STRING, ID_MEDIA_OPEN_FOLDER, LangText(27041));
  CPoint cursor;
  ::GetCursorPos(&cursor);
  popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, cursor.x, cursor.y, this);
}

BOOL CDlgMediaListLoad::OnCommand(WPARAM wParam, LPARAM lParam) {
  switch (LOWORD(wParam)) {
    case ID_MEDIA_OPEN_FILE:
      if (_GPSVehicleAlarm* alarm = SelectedRecord()) {
        // Takes the same route as a request from the file list, so a file that is not on disk is
        // fetched first and then opened.
        PostMessage(WM_MEDIA_FILE_ACTION, MEDIA_ACTION_OPEN, reinterpret_cast<LPARAM>(alarm));
      }
      return TRUE;
    case ID_MEDIA_OPEN_FOLDER: {
      const int row = m_lstLoad.GetNextItem(-1, LVNI_SELECTED);
      if (row < 0) return TRUE;
      // The path comes from the cell and not from the members, which describe the latest request
      // and may belong to another row. A row whose file does not exist opens nothing.
      const CString path = m_lstLoad.GetItemText(row, COL_LOCAL);
      if (MediaFileExists(path)) {
        // Explorer opens the containing folder with the file selected.
        ShellOpenOrTell(nullptr, L"open", L"Explorer.exe", L" /select," + path, SW_SHOWDEFAULT);
      }
      return TRUE;
    }
    default:
      return CDialog::OnCommand(wParam, lParam);
  }
}
