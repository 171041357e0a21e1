#include "FleetTextHelpers.h"

#include <shlobj.h>

#include <cstring>
#include <string>
#include <vector>

#include "CodeText.h"
#include "Language.h"
#include "TextHelpers.h"
#include "VMgrDevice.h"
#include "VMgrVehicle.h"

namespace {

// Alarm bits of a recording from a device or the download server, in the
// order they are listed; bits 16 to 23 are the vehicle's IO inputs 0 to 7.
struct AlarmBitText {
  unsigned bit;
  int textId;
};
constexpr AlarmBitText kAlarmBitTexts[] = {
    {0x2, LANG_ID(31013)},  {0x4, LANG_ID(31026)},  {0x8, LANG_ID(30999)},  {0x10, LANG_ID(31011)},
    {0x20, LANG_ID(31024)}, {0x40, LANG_ID(31142)}, {0x80, LANG_ID(31143)}, {0x100, LANG_ID(31022)},
};
constexpr int kFirstIoAlarmBit = 16;
constexpr int kIoAlarmBits = 8;
constexpr size_t kMaxIdnoUtf8Bytes = 259;

std::string FileDevIdno(const RecordedFileInfo& file) {
  return std::string(file.szDevIDNO, strnlen(file.szDevIDNO, sizeof(file.szDevIDNO)));
}

CVehicleBase* FileOwner(const RecordedFileInfo& file) {
  return CVMgrVehicle::GetInstance()->FindByDevIdno(FileDevIdno(file).c_str());
}

CString IoName(CVehicleBase* owner, int n) {
  if (owner) return owner->GetIoName(n);
  CString name;
  name.Format(L"%s %d", L"IO_", n + 1);
  return name;
}

std::vector<CString> AlarmBitEntries(unsigned bits, CVehicleBase* owner) {
  std::vector<CString> entries;
  for (const AlarmBitText& entry : kAlarmBitTexts) {
    if (bits & entry.bit) entries.push_back(LangText(entry.textId));
  }
  for (int n = 0; n < kIoAlarmBits; ++n) {
    if (bits & (1u << (kFirstIoAlarmBit + n))) entries.push_back(IoName(owner, n));
  }
  return entries;
}

CString Join(const std::vector<CString>& pieces, LPCTSTR separator) {
  CString joined;
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (i > 0) joined += separator;
    joined += pieces[i];
  }
  return joined;
}

bool HasAlarmBits(const RecordedFileInfo& file) {
  return file.nLocation == RECORD_LOCATION_DEVICE || file.nLocation == RECORD_LOCATION_DOWNLOAD;
}

CString AlarmRecordingText(const RecordedFileInfo& file) {
  if (!HasAlarmBits(file)) return GetAlarmTypeName(file.nAlarmInfo);
  return Join(AlarmBitEntries(static_cast<unsigned>(file.nAlarmInfo), FileOwner(file)), L" ; ");
}

CStringA IdnoAsUtf8(const wchar_t* devIdno) {
  CStringA utf8 = CStringToUtf8(CString(devIdno));
  if (static_cast<size_t>(utf8.GetLength()) > kMaxIdnoUtf8Bytes) utf8.Truncate(kMaxIdnoUtf8Bytes);
  return utf8;
}

}  // namespace

CStringA GetTextAnsi(int id) { return CStringWToA(LangText(id)); }

CString MakeVehicleDateFolder(const CString& base, const RecordedFileInfo& file) {
  const CString idno = AnsiToCString(FileDevIdno(file).c_str());
  CVehicleBase* owner = FileOwner(file);
  const CString name = owner ? owner->GetName() : idno;
  CString vehicleFolder;
  vehicleFolder.Format(L"%s(%s)", name.GetString(), idno.GetString());
  CString dateFolder;
  dateFolder.Format(L"%04d-%02d-%02d", file.nYear, file.nMonth, file.nDay);
  const CString folder = base + MakeSafePathComponent(vehicleFolder) + L"\\" + MakeSafePathComponent(dateFolder) + L"\\";
  SHCreateDirectoryExW(nullptr, folder, nullptr);
  return folder;
}

int GetVehicleChannelName(const wchar_t* devIdno, int channel, CString& devIdnoText, CString& channelName) {
  if (!devIdno) return 0;
  CVehicleBase* owner = CVMgrVehicle::GetInstance()->FindByDevIdno(IdnoAsUtf8(devIdno).GetString());
  if (!owner) return 0;
  channelName = owner->GetChannelName(channel);
  devIdnoText = owner->GetMainDevIdnoText();
  return 1;
}

CString GetChannelMaskNames(int devId, unsigned mask) {
  CDevBase* device = CVMgrDevice::GetInstance()->FindById(devId);
  if (!device) return CString();
  std::vector<CString> names;
  const int count = device->GetChannelCount();
  for (int n = 0; n < count && n < 32; ++n) {
    if (mask & (1u << n)) names.push_back(device->GetChannelName(n));
  }
  return Join(names, L",");
}

CString GetRecordAlarmText(const RecordedFileInfo& file) {
  if (file.nFileType == RECORD_FILE_NORMAL) return LangText(LANG_ID(27001));
  if (file.nFileType != RECORD_FILE_ALARM) return CString();
  const CString text = AlarmRecordingText(file);
  return text.IsEmpty() ? LangText(LANG_ID(27002)) : text;
}
