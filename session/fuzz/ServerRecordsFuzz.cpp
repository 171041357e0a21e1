// The readers of what the client library hands over from the server, chosen
// by the first byte: the fixed-layout records (application information,
// vehicles, devices, groups, GPS states, drive status, map objects, extended
// GPS states and extra states) each in a buffer of exactly its size, and the
// JSON device list, status and attribute replies and subscription pushes. A vehicle with IDNO "10001" and its device are known from the
// start, so that state records can reach a device.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "FuzzScratch.h"
#include "LoadThread.h"
#include "MgrJsonSubscribe.h"
#include "SessionTestSupport.h"
#include "SvrVersion.h"
#include "VMgrDevice.h"
#include "VehicleRunning.h"
#include "VehicleTip.h"

namespace {

enum { kData = 1 };
enum { kDevVehicle = 0, kDevGroup = 1, kDevDevice = 4 };
enum { kTabShort = 4, kTabLong = 5, kTabObject = 7 };

// Sizes of the records as the library hands them.
constexpr size_t kMapTabShortBytes = 672;
constexpr size_t kMapTabLongBytes = 672 + 2 * 110000;
constexpr size_t kMapObjectBytes = 208;
constexpr size_t kMapObjectCountOffset = 204;
constexpr int32_t kMaxObjectPoints = 512;

constexpr char kKnownIdno[] = "10001";

CLoadThread& Loader() {
  static CLoadThread* loader = new CLoadThread;
  return *loader;
}

// The input, cut or padded with zeros to one record, in a buffer of exactly
// that size so that a read past the record is seen.
std::vector<uint8_t> Record(const uint8_t* data, size_t size, size_t recordSize) {
  std::vector<uint8_t> record(recordSize, 0);
  std::memcpy(record.data(), data, std::min(size, recordSize));
  return record;
}

// An object record carries its point pairs after the fixed part; the library
// sizes it by the count it stores.
std::vector<uint8_t> MapObjectRecord(const uint8_t* data, size_t size) {
  std::vector<uint8_t> head = Record(data, size, kMapObjectBytes);
  int32_t count = 0;
  std::memcpy(&count, head.data() + kMapObjectCountOffset, sizeof(count));
  count = std::clamp<int32_t>(count, 0, kMaxObjectPoints);
  std::memcpy(head.data() + kMapObjectCountOffset, &count, sizeof(count));
  std::vector<uint8_t> record = head;
  record.resize(kMapObjectBytes + static_cast<size_t>(count) * 8, 0);
  if (size > kMapObjectBytes) {
    std::memcpy(record.data() + kMapObjectBytes, data + kMapObjectBytes,
                std::min(size - kMapObjectBytes, record.size() - kMapObjectBytes));
  }
  return record;
}

void ReadState(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> record = Record(data, size, sizeof(_GPSVehicleState));
  Loader().DoDownStatus(kData, record.data());
  const auto* state = reinterpret_cast<const _GPSVehicleState*>(record.data());
  if (CDevBase* device = CVMgrDevice::GetInstance()->FindByIdno(kKnownIdno)) {
    CString tip;
    FormatVehicleTip(tip, state, device, (data[0] & 1) != 0, 1.5f, (data[0] & 2) != 0);
    FormatDeviceTip(state, device, (data[0] & 4) != 0);
  }
}

void ReadSubscription(const uint8_t* data, size_t size, int kind, int dataType) {
  CMgrJsonSubscribe subscription(kind, dataType);
  const std::vector<char> text(data, data + size);
  subscription.OnSubscribeData(text.data(), static_cast<int>(text.size()));
}

void ReadJson(const uint8_t* data, size_t size, void (CLoadThread::*reader)(int, const char*, int)) {
  const std::vector<char> text(data, data + size);
  (Loader().*reader)(kData, text.data(), static_cast<int>(text.size()));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The tests' folders go below TMPDIR, which CTest removes after a test but
  // nothing removes after a fuzzing run: here they go below the target's own.
  const std::string tmp = FuzzScratch::Path("tmp");
  std::filesystem::create_directory(tmp);
  setenv("TMPDIR", tmp.c_str(), 1);
  sessiontest::UseTestFolders();
  CSvrVersion::Set(1);
  _GPSVehicleInfo vehicle = sessiontest::VehicleRecord(kKnownIdno, 1);
  Loader().DoDownDevice(kDevVehicle, &vehicle);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  if (size < 1) return 0;
  const uint8_t* data = bytes + 1;
  const size_t length = size - 1;
  CLoadThread& loader = Loader();
  switch (bytes[0] % 16) {
    case 0:
      loader.DoAppInfo(kData, Record(data, length, sizeof(_GPSAppInfo)).data());
      break;
    case 1:
      loader.DoDownDevice(kDevVehicle, Record(data, length, sizeof(_GPSVehicleInfo)).data());
      break;
    case 2:
      loader.DoDownDevice(kDevDevice, Record(data, length, sizeof(_GPSDeviceInfo)).data());
      break;
    case 3:
      loader.DoDownDevice(kDevGroup, Record(data, length, sizeof(_GPSGroupInfo)).data());
      break;
    case 4:
      if (length > 0) ReadState(data, length);
      break;
    case 5:
      loader.DoDriveStatus(kData, Record(data, length, sizeof(DriveStatusRecord)).data());
      break;
    case 6:
      loader.DoMapTab(kTabShort, Record(data, length, kMapTabShortBytes).data());
      break;
    case 7:
      loader.DoMapTab(kTabLong, Record(data, length, kMapTabLongBytes).data());
      break;
    case 8:
      loader.DoMapTab(kTabObject, MapObjectRecord(data, length).data());
      break;
    case 9:
      ReadJson(data, length, &CLoadThread::DoDownDevJson);
      break;
    case 10:
      ReadJson(data, length, &CLoadThread::DoDownDevStatusJsonCB);
      break;
    case 11:
      ReadJson(data, length, &CLoadThread::DoDevAttrJson);
      break;
    case 12:
      ReadSubscription(Record(data, length, sizeof(VehicleStateEx)).data(), sizeof(VehicleStateEx),
                       CMgrJsonSubscribe::KIND_GPS, CMgrJsonSubscribe::DATA_RECORD);
      break;
    case 13: {
      const std::vector<uint8_t> record = Record(data, length, sizeof(ExtStateRecord));
      CVehicleRunning::GetInstance()->DoStateExData(reinterpret_cast<const ExtStateRecord*>(record.data()));
      break;
    }
    default:
      ReadSubscription(data, length, bytes[0] & 1 ? CMgrJsonSubscribe::KIND_NOTIFY : CMgrJsonSubscribe::KIND_ALL,
                       CMgrJsonSubscribe::DATA_JSON);
      break;
  }
  return 0;
}
