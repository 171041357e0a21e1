/*
 * Keeps the program's settings in ini files and hands them to the rest of the program. SetFolder
 * has to run first: it picks one folder for config.ini, app.ini and ver.ini and gives the first
 * two paths to the stores m_iniConfig and m_iniApp. Settings then pass through small typed helpers
 * such as ConfigInt and SetConfigText, while the Load methods copy some of them into atomic
 * members. Other ini files are reached directly through the Windows profile functions by FileInt,
 * FileText and their setters. Driver names and phones sit in a map behind its own lock.
 */
#include "ConfigSelvoINI.h"

#include <shlwapi.h>

#include "AutoLock.h"
#include "ConfigNames.h"
#include "LogUtility.h"
#include "OwnerOnlyFile.h"

namespace {

constexpr int kProfileBufferChars = 260;
constexpr int kProbeBufferChars = 520;
// IsIniFileWritable deletes this whole section after its test, so the name must not be shared with
// a section that holds real settings.
constexpr wchar_t kProbeSection[] = L"CheckIniFileWritable";

// ImportOldConfig copies these sections and no others; whatever else an old file contains is left
// behind.
constexpr const wchar_t* kImportedSections[] = {SECTION_CONFIG, SECTION_CUSTOM, SECTION_MAP, L"UI"};

bool EndsWithIni(const CString& path) {
  if (path.GetLength() < 4) return false;
  CString extension = path.Right(4);
  return extension.MakeLower() == L".ini";
}

// Serves as the key of the write probe, so it must not be empty: a failed call or an empty name
// gives "Unknown".
CString LogOnName() {
  wchar_t name[kProfileBufferChars + 1] = {};
  DWORD size = kProfileBufferChars;
  if (!GetUserNameW(name, &size) || name[0] == L'\0') return L"Unknown";
  return name;
}

bool IsDriveLetterPath(const CString& path) {
  // The length is tested first so that both index accesses stay inside the string. "D:\App"
  // passes, a network path such as "\\host\share" does not.
  return path.GetLength() >= 2 && path[1] == L':' && iswalpha(path[0]);
}

bool IsVideoCloseKey(const wchar_t* key) {
  return wcscmp(key, KEY_VIDEO_COLSE) == 0 || wcscmp(key, KEY_VIDEO_AUTO_COLSE) == 0 ||
         wcscmp(key, KEY_VIDEO_AUTO_COLSE_TCP_DISCONNECT) == 0 || wcscmp(key, KEY_VOCIE_CLOSE) == 0;
}

// The "key=value" lines of one section of a file, as the profile functions give them.
std::vector<std::pair<std::wstring, std::wstring>> SectionEntries(const wchar_t* file, const wchar_t* section) {
  // A section that does not fit into this buffer is cut short by the call, and the loop then sees
  // only what was copied.
  std::vector<wchar_t> buffer(32768, L'\0');
  const DWORD length = GetPrivateProfileSectionW(section, buffer.data(), static_cast<DWORD>(buffer.size()), file);
  std::vector<std::pair<std::wstring, std::wstring>> entries;
  // The block is a run of null-terminated lines closed by an empty one, "a=1\0b=2\0\0", so
  // stepping over the length plus one lands on the next line. For a missing section the length is
  // 0 and the loop does not start.
  for (const wchar_t* line = buffer.data(); line < buffer.data() + length && *line; line += wcslen(line) + 1) {
    const std::wstring text = line;
    const size_t equals = text.find(L'=');
    // Lines without "=" or without a key are dropped. The split is at the first "=", so "url=a=b"
    // gives the key "url" and the value "a=b".
    if (equals == std::wstring::npos || equals == 0) continue;
    entries.emplace_back(text.substr(0, equals), text.substr(equals + 1));
  }
  return entries;
}

}  // namespace

// The settings of config.ini are written as the operator changes them (the
// page layout at every tab click), and their callers undo nothing when a write
// fails: the UI thread does not wait for the disk there. The other files keep
// writes that count only once on disk.
CConfigSelvoINI::CConfigSelvoINI() : m_strProgramFolder(GetModuleFolder()) { m_iniConfig.SetWritesBehind(true); }

CConfigSelvoINI::~CConfigSelvoINI() = default;

// Both folders end with a backslash: the preferred one is the program folder,
// the fallback one the client's data folder.
void CConfigSelvoINI::SetFolder(const wchar_t* fallbackFolder, const wchar_t* preferredFolder) {
  // Later lookups through ProgramFile and the drive choice in EnsureSaveFolder use this folder,
  // even when the settings themselves end up in the fallback folder.
  m_strProgramFolder = preferredFolder;
  m_strDataFolder = fallbackFolder;
  CString folder = preferredFolder;
  // The probe needs an existing file, so a preferred folder without a config.ini is passed over
  // just like one that cannot be written. The decision covers all three files, which stay together
  // in one folder.
  if (!IsIniFileWritable(folder + L"config.ini")) folder = fallbackFolder;
  m_strAppPath = folder + L"app.ini";
  m_strConfigPath = folder + L"config.ini";
  m_iniConfig.SetFile(m_strConfigPath);
  m_iniApp.SetFile(m_strAppPath);
  m_strVersionPath = folder + L"ver.ini";
  // Reads through m_iniConfig, so it has to come after SetFile.
  LoadMapOptions();
}

// Proves write access by doing it: a value is written, read back and compared, then removed. The
// file must exist already, because the profile call would otherwise create it and the test would
// leave a new file behind.
bool CConfigSelvoINI::IsIniFileWritable(const wchar_t* path) {
  const CString file = path;
  if (!PathFileExistsW(file) || !EndsWithIni(file)) return false;
  const CString key = LogOnName();
  CString value;
  // The object address and the tick count make the value differ from one left by an earlier probe,
  // so a match shows that this write arrived.
  value.Format(L"%p_%u", static_cast<void*>(this), GetTickCount());
  if (!WritePrivateProfileStringW(kProbeSection, key, value, file)) return false;
  wchar_t readBack[kProbeBufferChars] = {};
  GetPrivateProfileStringW(kProbeSection, key, L"", readBack, kProbeBufferChars, file);
  if (value != readBack) return false;
  // A null key deletes the whole section, which takes the probe out of the file again.
  WritePrivateProfileStringW(kProbeSection, nullptr, nullptr, file);
  return true;
}

void CConfigSelvoINI::Flush() {
  m_iniConfig.Flush();
  m_iniApp.Flush();
}

// An unusable folder falls back to "GPS_DOWNLOAD\<name>\" at the root of the
// program's drive (drive C: when the program folder has no drive letter).
CString CConfigSelvoINI::EnsureSaveFolder(const CString& path, const wchar_t* subFolder) {
  CreateDirectoryTree(path);
  // Whether the folder exists now decides, not the outcome of the creation. With an empty path, a
  // program folder "D:\App\" and the name "Video", the result is "D:\GPS_DOWNLOAD\Video\".
  if (!path.IsEmpty() && PathFileExistsW(path)) return path;
  const wchar_t drive = IsDriveLetterPath(m_strProgramFolder) ? m_strProgramFolder[0] : L'C';
  CString fallback;
  fallback.Format(L"%c:\\GPS_DOWNLOAD\\%s\\", drive, subFolder);
  CreateDirectoryTree(fallback);
  return fallback;
}

CString CConfigSelvoINI::GetConfigIniPath() const { return m_strConfigPath; }

// Brings settings over from an older file without overwriting what config.ini already holds. The
// four video and voice closing keys are the exception: they go through their setters, and only
// when the old file has a non-zero VIDEO_COLSE_UPDATE.
void CConfigSelvoINI::ImportOldConfig(const wchar_t* oldFile) {
  if (GetPrivateProfileIntW(SECTION_CONFIG, L"VIDEO_COLSE_UPDATE", 0, oldFile) != 0) {
    SetVideoClose(static_cast<int>(GetPrivateProfileIntW(SECTION_CONFIG, KEY_VIDEO_COLSE, 0, oldFile)));
    SetVideoAutoClose(static_cast<int>(GetPrivateProfileIntW(SECTION_CONFIG, KEY_VIDEO_AUTO_COLSE, 0, oldFile)));
    SetVideoAutoCloseTcpDisconnect(
        static_cast<int>(GetPrivateProfileIntW(SECTION_CONFIG, KEY_VIDEO_AUTO_COLSE_TCP_DISCONNECT, 0, oldFile)));
    SetVoiceClose(static_cast<int>(GetPrivateProfileIntW(SECTION_CONFIG, KEY_VOCIE_CLOSE, 0, oldFile)));
  }
  for (const wchar_t* section : kImportedSections) {
    for (const auto& [key, value] : SectionEntries(oldFile, section)) {
      // Skipped even when the flag above was 0, so without the flag the old closing values are not
      // taken over at all.
      if (wcscmp(section, SECTION_CONFIG) == 0 && IsVideoCloseKey(key.c_str())) continue;
      ImportKey(section, key.c_str(), value.c_str());
    }
  }
}

void CConfigSelvoINI::ImportKey(const wchar_t* section, const wchar_t* key, const wchar_t* value) {
  // A key that exists with an empty value counts as missing and is filled from the old file.
  if (!m_iniConfig.GetString(section, key, L"", false).empty()) return;
  SetConfigText(section, key, value);
}

void CConfigSelvoINI::LoadMapOptions() {
  LoadMember(m_nVehiCount, SECTION_MAP, KEY_VEHICOUNT, 3);
  LoadMember(m_nMapType, SECTION_MAP, KEY_MAPTYPE, 0);
  LoadMember(m_nGpsFix, SECTION_MAP, KEY_GPSFIX, 1);
}

void CConfigSelvoINI::LoadViewOptions() {
  LoadClamped(m_nViewMode, KEY_VIEWMODE, 0, 0, 1, 0);
  LoadClamped(m_nViewSize, KEY_VIEWSIZE, 0, 0, 2, 0);
  LoadClamped(m_nCntMode, KEY_CNTMODE, 0, 0, 1, 0);
  LoadClamped(m_nDelayMinSec, KEY_DELAYMINSEC, 4, 2, 19, 2);
  LoadClamped(m_nDelayMaxSec, KEY_DELAYMAXSEC, 8, 3, 20, 20);
  LoadClamped(m_nAlarmCloseSec, KEY_ALARMCOLSESEC, 1, 1, 1799, 1);
  LoadMember(m_nAlarmCkClose, SECTION_CONFIG, KEY_ALARMCKCLOSE, 0);
  LoadMember(m_nSpeedUnit, SECTION_CONFIG, KEY_SPEEDUNIT, 0);
  LoadMember(m_nVideoClose, SECTION_CONFIG, KEY_VIDEO_COLSE, 0);
  LoadMember(m_nVideoAutoClose, SECTION_CONFIG, KEY_VIDEO_AUTO_COLSE, 0);
  LoadMember(m_nVideoAutoCloseTcpDisconnect, SECTION_CONFIG, KEY_VIDEO_AUTO_COLSE_TCP_DISCONNECT, 0);
  LoadMember(m_nGoogleHostCheck, SECTION_CONFIG, KEY_GOOGLE_HOST_CHECK, 0);
}

void CConfigSelvoINI::LoadMainStreamOptions() {
  LoadMember(m_nDragMainStream, SECTION_CONFIG, KEY_DRAGMAINSTREAM, 0);
  LoadMember(m_nDbClkMainStream, SECTION_CONFIG, KEY_DBCLKMAINSTREAM, 0);
}

void CConfigSelvoINI::LoadLimitOptions() {
  LoadClamped(m_nInputTimeout, KEY_INPUTTIMEOUT, 30000, 10001, 1799999, 30000);
  LoadClamped(m_nAlarmCount, KEY_ALARMCOUNT, 1000, 1000, 2000, 1000);
  LoadMember(m_nDDrawRGB16, SECTION_CONFIG, KEY_DDRAWRGB16, 0);
  LoadClamped(m_nPolling, KEY_POLLING, 30, 20, 300, 30);
}

void CConfigSelvoINI::LoadPreviewCoverOptions() {
  LoadMember(m_nPreVideoCoverTip, SECTION_CONFIG, KEY_PREVIDEOCOVERTIP, 1);
  LoadMember(m_nPreVideoCover, SECTION_CONFIG, KEY_PREVIDEOCOVER, 0);
}

// Changes the file only; the two members keep their values until LoadMainStreamOptions runs again.
void CConfigSelvoINI::WriteMainStreamOptions(int dragMainStream, int dblClkMainStream) {
  SetConfigInt(SECTION_CONFIG, KEY_DRAGMAINSTREAM, dragMainStream);
  SetConfigInt(SECTION_CONFIG, KEY_DBCLKMAINSTREAM, dblClkMainStream);
}

void CConfigSelvoINI::WritePreviewCoverOptions(int coverTip, int cover) {
  SetConfigInt(SECTION_CONFIG, KEY_PREVIDEOCOVERTIP, coverTip);
  SetConfigInt(SECTION_CONFIG, KEY_PREVIDEOCOVER, cover);
}

// Unlike WritePreviewCoverOptions alone, this also updates the members, so readers of them see the
// change without a reload.
void CConfigSelvoINI::SetPreviewCoverOptions(int coverTip, int cover) {
  m_nPreVideoCoverTip = coverTip;
  m_nPreVideoCover = cover;
  WritePreviewCoverOptions(coverTip, cover);
}

void CConfigSelvoINI::ClearDriverInfo() {
  CAutoLock guard(&m_lockDriverInfo);
  m_mapDriverInfo.clear();
}

void CConfigSelvoINI::SetDriverInfo(const CString& idno, const CString& name, const CString& phone) {
  CAutoLock guard(&m_lockDriverInfo);
  // A second call with the same idno replaces the earlier name and phone.
  m_mapDriverInfo[idno] = DriverInfo(name, phone);
}

// Copies the texts out while the lock is held, so the caller keeps no reference into the map. For
// an unknown idno both outputs stay as they were.
bool CConfigSelvoINI::GetDriverInfo(const CString& idno, CString& name, CString& phone) {
  CAutoLock guard(&m_lockDriverInfo);
  const auto found = m_mapDriverInfo.find(idno);
  if (found == m_mapDriverInfo.end()) return false;
  name = found->second.first;
  phone = found->second.second;
  return true;
}

int CConfigSelvoINI::ConfigInt(const wchar_t* section, const wchar_t* key, int defaultValue) {
  return m_iniConfig.GetInt(section, key, defaultValue, true);
}

CString CConfigSelvoINI::ConfigText(const wchar_t* section, const wchar_t* key, const wchar_t* defaultValue) {
  return CString(m_iniConfig.GetString(section, key, defaultValue, true));
}

bool CConfigSelvoINI::SetConfigInt(const wchar_t* section, const wchar_t* key, int value) {
  CString text;
  text.Format(L"%d", value);
  return SetConfigText(section, key, text);
}

bool CConfigSelvoINI::SetConfigText(const wchar_t* section, const wchar_t* key, const wchar_t* value) {
  CreateOwnerOnlyIfMissing(m_strConfigPath);
  return m_iniConfig.SetString(section, key, value, true);
}

// The first call reads the setting and fixes it for the life of the OnceValue; later edits of the
// file, and other defaults passed later, have no effect. Threads that arrive during the first read
// wait for it.
int CConfigSelvoINI::ConfigIntOnce(OnceValue& once, const wchar_t* section, const wchar_t* key, int defaultValue) {
  std::call_once(once.flag, [&] { once.value = ConfigInt(section, key, defaultValue); });
  return once.value;
}

void CConfigSelvoINI::SetMember(std::atomic<int32_t>& member, const wchar_t* section, const wchar_t* key,
                                int value) {
  // The member changes first and the result of the write is dropped, so the running program uses
  // the new value even if it could not be stored.
  member = value;
  SetConfigInt(section, key, value);
}

int CConfigSelvoINI::AppInt(const wchar_t* section, const wchar_t* key, int defaultValue) {
  return m_iniApp.GetInt(section, key, defaultValue, true);
}

CString CConfigSelvoINI::AppText(const wchar_t* section, const wchar_t* key, const wchar_t* defaultValue) {
  return CString(m_iniApp.GetString(section, key, defaultValue, true));
}

bool CConfigSelvoINI::SetAppText(const wchar_t* section, const wchar_t* key, const wchar_t* value) {
  CreateOwnerOnlyIfMissing(m_strAppPath);
  return m_iniApp.SetString(section, key, value, true);
}

CString CConfigSelvoINI::ProgramFile(const wchar_t* name) const { return m_strProgramFolder + name; }

int CConfigSelvoINI::FileInt(const CString& path, const wchar_t* section, const wchar_t* key, int defaultValue) {
  // The function returns an unsigned number; the cast brings a negative default such as -1 back as
  // it was passed.
  return static_cast<int>(GetPrivateProfileIntW(section, key, defaultValue, path));
}

CString CConfigSelvoINI::FileText(const CString& path, const wchar_t* section, const wchar_t* key,
                                  const wchar_t* defaultValue) {
  wchar_t buffer[kProfileBufferChars] = {};
  // The size passed includes the terminator, so at most 258 characters come back and a longer
  // value is cut.
  GetPrivateProfileStringW(section, key, defaultValue, buffer, kProfileBufferChars - 1, path);
  return buffer;
}

bool CConfigSelvoINI::SetFileText(const CString& path, const wchar_t* section, const wchar_t* key,
                                  const wchar_t* value) {
  // Has to precede the write: the profile function would create a missing file itself, with the
  // access rights inherited from the folder.
  CreateOwnerOnlyIfMissing(path);
  return WritePrivateProfileStringW(section, key, value, path) != FALSE;
}

bool CConfigSelvoINI::SetFileInt(const CString& path, const wchar_t* section, const wchar_t* key, int value) {
  CString text;
  text.Format(L"%d", value);
  return SetFileText(path, section, key, text);
}

// Settings files may hold secrets, so a file the store creates is readable by
// its owner only; later writes keep the mode of the existing file.
void CConfigSelvoINI::CreateOwnerOnlyIfMissing(const CString& path) {
  // The path is empty until SetFolder has run, and then there is nothing to create.
  if (path.IsEmpty() || PathFileExistsW(path)) return;
  COwnerOnlyFile::Create(path, nullptr, 0);
}

void CConfigSelvoINI::LoadMember(std::atomic<int32_t>& member, const wchar_t* section, const wchar_t* key,
                                 int defaultValue) {
  member = ConfigInt(section, key, defaultValue);
}

// Only the member is replaced; the file keeps the text that was read.
void CConfigSelvoINI::LoadClamped(std::atomic<int32_t>& member, const wchar_t* key, int defaultValue, int low,
                                  int high, int otherwise) {
  const int value = ConfigInt(SECTION_CONFIG, key, defaultValue);
  // A value outside the range is replaced by "otherwise", not moved to the nearer bound.
  // KEY_DELAYMINSEC has the range 2 to 19: a missing key gives the default 4, a stored 19 stays,
  // and a stored 25 becomes 2. KEY_INPUTTIMEOUT turns a stored 10000 into 30000, as its range
  // starts at 10001.
  member = value >= low && value <= high ? value : otherwise;
}
