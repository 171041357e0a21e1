/*
 * Saves a track's points to a file and loads them back, in a folder that belongs to one server
 * address and user name. BuildFolder has to run first, since the paths are made by putting a file
 * name behind m_strFolder. A file is a header and then fixed-size records, and the marker in the
 * header decides how they are read: current records are whole _VehicleTrack_S structures, while
 * old ones are unpacked field by field and get their jump flags and distances worked out on
 * loading. Loaded points are taken from the caller's pool and appended to the caller's list.
 */
#include "FileGPS.h"

#include <afxcmn.h>

#include <cstring>

#include "CommonUtility.h"
#include "LogUtility.h"
#include "LoginInfo.h"
#include "MgrConfig.h"
#include "TrackDistance.h"
#include "TrackPointIntake.h"
#include "VMgrDevice.h"
#include "VehicleTrack.h"

namespace {

// The markers are compared over their text and terminating zero.
constexpr char kCurrentMarker[] = "QorviTrack160";
constexpr char kOldMarker[] = "QorviTrack01";
static_assert(sizeof(kCurrentMarker) == 14 && sizeof(kOldMarker) == 13, "marker lengths");

enum class GpsFileKind { Unknown, Current, Old };

GpsFileKind KindOf(const GpsTrackFileHeader& header) {
  if (std::memcmp(header.szMarker, kCurrentMarker, sizeof(kCurrentMarker)) == 0) return GpsFileKind::Current;
  if (std::memcmp(header.szMarker, kOldMarker, sizeof(kOldMarker)) == 0) return GpsFileKind::Old;
  return GpsFileKind::Unknown;
}

// Server address and user name become one folder name: characters that would
// step out of it are replaced.
class GpsFile {
 public:
  GpsFile(const CString& path, bool write)
      : m_hFile(::CreateFileW(path, write ? GENERIC_WRITE : GENERIC_READ, write ? 0 : FILE_SHARE_READ, nullptr,
                              write ? CREATE_NEW : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  ~GpsFile() {
    if (IsOpen()) ::CloseHandle(m_hFile);
  }
  GpsFile(const GpsFile&) = delete;
  GpsFile& operator=(const GpsFile&) = delete;

  bool IsOpen() const { return m_hFile != INVALID_HANDLE_VALUE; }
  // ReadFile also succeeds at the end of a file, with fewer bytes than asked for, so the count
  // decides; the point readers find their end this way.
  bool Read(void* to, DWORD size) {
    DWORD done = 0;
    return ::ReadFile(m_hFile, to, size, &done, nullptr) && done == size;
  }
  bool Write(const void* from, DWORD size) {
    DWORD done = 0;
    return ::WriteFile(m_hFile, from, size, &done, nullptr) && done == size;
  }
  LONGLONG Size() const {
    LARGE_INTEGER size = {};
    return ::GetFileSizeEx(m_hFile, &size) ? size.QuadPart : -1;
  }
  // Marks the handle closed so that the destructor does not close it again. SaveTrack needs the
  // result: a failed close counts as a failed write.
  bool Close() {
    const bool closed = ::CloseHandle(m_hFile) != FALSE;
    m_hFile = INVALID_HANDLE_VALUE;
    return closed;
  }

 private:
  HANDLE m_hFile;
};

// Leaves the file at the first record, ready for the body. id and vehiName are set only when true
// is returned.
bool ReadHeader(GpsFile& file, GpsTrackFileHeader& header, int& id, CString& vehiName) {
  if (!file.IsOpen() || !file.Read(&header, sizeof(header))) return false;
  if (KindOf(header) == GpsFileKind::Unknown) return false;
  id = header.nId;
  // One byte more than the field, which has no terminating zero when a name fills it.
  char name[sizeof(header.szVehiName) + 1] = {};
  std::memcpy(name, header.szVehiName, sizeof(header.szVehiName));
  wchar_t wide[sizeof(name)] = {};
  ::MultiByteToWideChar(CP_ACP, 0, name, -1, wide, static_cast<int>(sizeof(name)));
  vehiName = wide;
  return true;
}

// A body of whole records only: a file that ends inside one was cut short.
bool HasWholeRecords(const GpsFile& file, size_t recordSize) {
  // A failed Size() gives -1 and so a negative body, refused like a file shorter than its header.
  // With records of 100 bytes, a body of 250 is refused and one of 0 passes as an empty track.
  const LONGLONG body = file.Size() - static_cast<LONGLONG>(sizeof(GpsTrackFileHeader));
  return body >= 0 && body % static_cast<LONGLONG>(recordSize) == 0;
}

bool IsTerminated(const char* field, size_t size) { return std::memchr(field, 0, size) != nullptr; }

// False at a point whose IDNOs do not end within their fields.
bool ReadCurrentPoints(GpsFile& file, std::vector<_VehicleTrack_S*>& points, CObjPool<_VehicleTrack_S>& pool) {
  for (;;) {
    _VehicleTrack_S* point = TakeTrackPoint(pool);
    if (point == nullptr) return true;
    if (!file.Read(point, sizeof(*point))) {
      pool.Release(point);
      return true;
    }
    // Listed before its texts are checked, so that LoadTrack's ReleaseFrom returns a bad point to
    // the pool with the others.
    points.push_back(point);
    if (!IsTerminated(point->szVehiIDNO, sizeof(point->szVehiIDNO)) ||
        !IsTerminated(point->szDevIDNO, sizeof(point->szDevIDNO))) {
      return false;
    }
  }
}

void ReleaseFrom(std::vector<_VehicleTrack_S*>& points, size_t first, CObjPool<_VehicleTrack_S>& pool) {
  for (size_t i = first; i < points.size(); ++i) pool.Release(points[i]);
  points.resize(first);
}

// firstGood must be -1 on entry, or the first good index is not recorded. Running out of pool
// points ends the loading early, with the points read so far kept.
void ReadOldPoints(GpsFile& file, std::vector<_VehicleTrack_S*>& points, CObjPool<_VehicleTrack_S>& pool,
                   int& gpsDistance, int& firstGood, int& lastGood) {
  uint8_t record[TrackLibRecord::kSize];
  for (;;) {
    _VehicleTrack_S* point = TakeTrackPoint(pool);
    if (point == nullptr) return;
    if (!file.Read(record, sizeof(record))) {
      pool.Release(point);
      return;
    }
    std::memcpy(&point->Gps, record + TrackLibRecord::kGps, sizeof(point->Gps));
    const char* idno = reinterpret_cast<const char*>(record + TrackLibRecord::kVehiIdno);
    std::memcpy(point->szVehiIDNO, idno, strnlen(idno, sizeof(point->szVehiIDNO) - 1));
    if (IsTrackPointValid(*point)) {
      if (!points.empty()) point->nJump = TrackJumpFlag(*points.back(), *point);
      if (point->nJump == 0) {
        lastGood = static_cast<int>(points.size());
        if (firstGood == -1) firstGood = lastGood;
      }
      // Has to come before push_back: TrackPointDistance takes the end of the list as the place of
      // this point.
      TrackPointDistance(points, *point, gpsDistance);
    }
    points.push_back(point);
  }
}

}  // namespace

CFileGPS* CFileGPS::GetInstance() {
  static CFileGPS instance;
  return &instance;
}

void CFileGPS::BuildFolder() {
  const CLoginInfo* login = CLoginInfo::GetInstance();
  // The closing backslash matters: file names are added to it as they are, and ListCurrentFolder
  // cuts it off.
  m_strFolder = CMgrConfig::GetInstance()->GetAppDataFolder() + L"\\GPSData\\" +
                CMgrConfig::ToFolderComponent(login->GetServerAddr()) + L"-" +
                CMgrConfig::ToFolderComponent(login->GetUserName()) + L"\\";
  CreateDirectoryTree(m_strFolder);
}

bool CFileGPS::SaveTrack(int id, const CString& vehiName, const CString& fileName,
                         const std::vector<_VehicleTrack_S*>& points) {
  // Before the folder is known a file would land in the current folder.
  if (points.empty() || m_strFolder.IsEmpty()) return false;
  // A name that is not a plain file name would leave the track folder.
  if (fileName != CMgrConfig::ToFolderComponent(fileName)) return false;
  const CString path = m_strFolder + fileName;
  if (FileExists(path)) return false;
  // Written beside its place and moved there whole: a failed write leaves no
  // cut-short track behind.
  const CString partPath = path + L".part";
  ::DeleteFileW(partPath);
  GpsFile file(partPath, true);
  if (!file.IsOpen()) return false;
  GpsTrackFileHeader header = {};
  std::memcpy(header.szMarker, kCurrentMarker, sizeof(kCurrentMarker));
  char name[256] = {};
  ::WideCharToMultiByte(CP_ACP, 0, vehiName, -1, name, sizeof(name) - 1, nullptr, nullptr);
  std::memcpy(header.szVehiName, name, strnlen(name, sizeof(header.szVehiName)));
  header.nId = id;
  bool written = file.Write(&header, sizeof(header));
  for (size_t i = 0; written && i < points.size(); ++i) written = file.Write(points[i], sizeof(_VehicleTrack_S));
  // Close stands on the left so that it runs after a failed write too. The file is open without
  // sharing, so it has to be closed before it can be moved or deleted.
  written = file.Close() && written;
  if (written && ::MoveFileExW(partPath, path, 0)) return true;
  ::DeleteFileW(partPath);
  return false;
}

// Returns 1 when the track is loaded and 0 when not; on 0 the list is as it was, though id and
// vehiName may already come from the header. For a current file gpsDistance, firstGood and
// lastGood stay as the caller set them.
int CFileGPS::LoadTrack(const CString& fileName, std::vector<_VehicleTrack_S*>& points, int& id, CString& vehiName,
                        CObjPool<_VehicleTrack_S>& pool, int& gpsDistance, int& firstGood, int& lastGood) {
  const CString path = m_strFolder + fileName;
  if (!FileExists(path)) return 0;
  GpsFile file(path, false);
  GpsTrackFileHeader header = {};
  if (!ReadHeader(file, header, id, vehiName)) return 0;
  const bool old = KindOf(header) == GpsFileKind::Old;
  if (!HasWholeRecords(file, old ? TrackLibRecord::kSize : sizeof(_VehicleTrack_S))) return 0;
  if (old) {
    ReadOldPoints(file, points, pool, gpsDistance, firstGood, lastGood);
    return 1;
  }
  const size_t before = points.size();
  if (ReadCurrentPoints(file, points, pool)) return 1;
  ReleaseFrom(points, before, pool);
  return 0;
}

CString CFileGPS::FileTimeToText(const SYSTEMTIME& time) {
  CString text;
  text.Format(L"%4d-%02d-%02d %02d:%02d:%02d", time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute,
              time.wSecond);
  return text;
}

void CFileGPS::ListFiles(const CString& folder, CListCtrl* list) {
  WIN32_FIND_DATAW found = {};
  HANDLE find = ::FindFirstFileW(folder + L"\\*.gps", &found);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    const CString name = found.cFileName;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      if (name.Left(1) != L".") ListFiles(folder + L"\\" + name, list);
      continue;
    }
    const CString path = m_strFolder + name;
    GpsFile file(path, false);
    GpsTrackFileHeader header = {};
    int id = 0;
    CString vehiName;
    SYSTEMTIME written = {};
    // Covers a file that could not be opened as well. A track whose device id is not known to
    // CVMgrDevice is left out.
    if (!ReadHeader(file, header, id, vehiName) || CVMgrDevice::GetInstance()->FindById(id) == nullptr) continue;
    if (!GetFileWriteTime(path, &written)) continue;
    const int row = list->InsertItem(list->GetItemCount(), name);
    list->SetItemText(row, 1, FileTimeToText(written));
  } while (::FindNextFileW(find, &found));
  ::FindClose(find);
}

void CFileGPS::ListCurrentFolder(CListCtrl* list) { ListFiles(m_strFolder.Left(m_strFolder.GetLength() - 1), list); }
