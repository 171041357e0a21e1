#include "FleetRecordHelpers.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "MgrConfig.h"
#include "PictureHelpers.h"
#include "TextHelpers.h"

namespace {

// `count` text fields of `size` bytes each, back to back from `offset`.
struct TextRun {
  size_t offset;
  size_t count;
  size_t size;
};

constexpr TextRun kAlwaysTexts[] = {{4, 2, 32}, {68, 1, 16}, {106, 1, 94}};
constexpr TextRun kStandardTexts[] = {{236, 12, 16}, {428, 4, 16}, {492, 8, 16}, {620, 4, 16}, {684, 7, 16}};
constexpr TextRun kDvsTexts[] = {{232, 12, 16}, {488, 12, 16}, {680, 4, 16}, {744, 2, 16}};
constexpr TextRun kPluginTexts[] = {{233, 1, 19}, {252, 1, 16}, {268, 1, 64}, {332, 1, 256}};

// A field need not be terminated when its text fills it.
std::string FieldText(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

// Drops whole characters from the end until the ANSI form fits with its
// terminator.
CStringA AnsiFittingField(CString wide, size_t size) {
  CStringA ansi = CStringWToA(wide);
  while (static_cast<size_t>(ansi.GetLength()) >= size) {
    wide.Truncate(wide.GetLength() - 1);
    ansi = CStringWToA(wide);
  }
  return ansi;
}

void FieldToAnsi(char* field, size_t size) {
  const CStringA ansi = AnsiFittingField(Utf8ToCString(FieldText(field, size).c_str()), size);
  std::memset(field, 0, size);
  std::memcpy(field, ansi.GetString(), ansi.GetLength());
}

template <size_t N>
void RunsToAnsi(_GPSVehicleInfo* record, const TextRun (&runs)[N]) {
  auto* bytes = reinterpret_cast<char*>(record);
  for (const TextRun& run : runs) {
    for (size_t i = 0; i < run.count; ++i) FieldToAnsi(bytes + run.offset + i * run.size, run.size);
  }
}

template <size_t N>
void CopyText(char (&to)[N], const char (&from)[N]) {
  std::memcpy(to, from, N);
}

}  // namespace

void VehicleToDeviceRecord(_GPSDeviceInfo* device, const _GPSVehicleInfo* vehicle) {
  if (!device || !vehicle) return;
  std::memset(device, 0, sizeof(*device));
  device->nID = vehicle->nID;
  CopyText(device->szVehiIDNO, vehicle->szName);
  CopyText(device->szDevIDNO, vehicle->szIDNO);
  CopyText(device->szSimCard, vehicle->szSimCard);
  MakeNumberList(vehicle->ucChnCount, device->szChnList, sizeof(device->szChnList));
  MakeNumberList(vehicle->ucIoCount, device->szIoList, sizeof(device->szIoList));
  MakeNumberList(vehicle->ucIoCount, device->szIo2List, sizeof(device->szIo2List));
  MakeNumberList(vehicle->ucTempSensorCount, device->szTempList, sizeof(device->szTempList));
  device->nModule = vehicle->nModule;
  device->nDevType = vehicle->nDevType;
  device->nDevSubType = vehicle->nDevSubType;
  device->ucMainDev = 1;
  device->ucProtocol = vehicle->ucProtocol;
  device->cAudioCodec = static_cast<int8_t>(vehicle->ucAudioCodec);
  device->ucDiskType = vehicle->ucDiskType;
  device->ucFactoryType = vehicle->ucFactoryType;
  device->ucFactoryDevType = vehicle->ucFactoryDevType;
  device->ucMapValid = vehicle->ucMapValid;
  device->ucMapType = vehicle->ucMapType;
  device->nOnline = vehicle->nOnline;
  device->nMapLng = vehicle->nMapLng;
  device->nMapLat = vehicle->nMapLat;
  static_assert(sizeof(_GPSVehicleInfo) - offsetof(_GPSVehicleInfo, ucIoCount) == sizeof(device->ucVehiPart));
  std::memcpy(device->ucVehiPart, &vehicle->ucIoCount, sizeof(device->ucVehiPart));
}

void VehicleRecordToAnsi(_GPSVehicleInfo* out, const _GPSVehicleInfo* in) {
  if (!out || !in) return;
  std::memmove(out, in, sizeof(*out));
  RunsToAnsi(out, kAlwaysTexts);
  switch (out->nDevType) {
    case 1: RunsToAnsi(out, kStandardTexts); break;
    case 16: RunsToAnsi(out, kDvsTexts); break;
    case 256: RunsToAnsi(out, kPluginTexts); break;
    default: break;
  }
}

CString GetMarkerPicturePath(int markerId) {
  CString folder = CMgrConfig::GetInstance()->GetMarkerPictureFolder();
  folder.TrimRight(L"\\/");
  CString path;
  path.Format(L"%s\\%d.jpg", folder.GetString(), markerId);
  return path;
}
