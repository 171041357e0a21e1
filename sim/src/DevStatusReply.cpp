/*
 * Fills a fixed-size binary status record by writing values at byte offsets into a zero-filled
 * string, and finds the fleet device that such a record is about. The device entry supplies the
 * kind, disks and channels; the online flag decides the channel masks and the transfer count.
 * Bytes that nothing writes stay zero.
 */
#include "DevStatusReply.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace qorvisim {

namespace {

// Where the record's fields lie (little-endian).
constexpr size_t kRecordSize = 380;
constexpr size_t kVersion = 0, kDiskNames = 64, kKind = 128, kDiskCount = 132, kChannelCount = 133;
constexpr size_t kWirelessPresent = 172, kWirelessType = 176, kWirelessAddress = 184, kDisks = 288;
constexpr size_t kRecordingMask = 352, kSignalMask = 356, kTransfers = 360;
constexpr int kVideoServerType = 3;
constexpr int kTdLte = 4;
constexpr int kMaskChannels = 16;

// Callers name T explicitly because it fixes the field's width. The copy works at unaligned
// offsets and keeps the host's byte order, so the layout needs a little-endian host.
template <class T>
void Put(std::string& record, size_t at, T value) {
  std::memcpy(record.data() + at, &value, sizeof(value));
}

// No terminator is copied: the zero fill ends the text, so it must be shorter than its field.
void PutText(std::string& record, size_t at, const std::string& text) { text.copy(record.data() + at, text.size()); }

int DiskCount(int diskType) { return diskType == 0 ? 0 : diskType == 3 ? 2 : 1; }

}  // namespace

// A recorder records every channel while it is online; its signal is there on
// every channel. Disk sizes are in hundredths of a gigabyte.
std::string DevStatusReply(const SimDevice& device, bool online) {
  std::string record(kRecordSize, '\0');
  PutText(record, kVersion, "V3.2.1");
  const int disks = DiskCount(device.diskType);
  PutText(record, kDiskNames, disks == 2 ? "HDD1|SD1" : disks == 1 ? "HDD1" : "");
  Put<uint16_t>(record, kKind, device.type == kVideoServerType ? 2 : 1);
  Put<int8_t>(record, kDiskCount, static_cast<int8_t>(disks));
  Put<int8_t>(record, kChannelCount, static_cast<int8_t>(device.channels));
  Put<int32_t>(record, kWirelessPresent, 1);
  Put<int32_t>(record, kWirelessType, kTdLte);
  // The last two parts come from the device id: 300 gives 1 and 44.
  PutText(record, kWirelessAddress, "10.64." + std::to_string(device.id / 256 % 256) + "." +
                                        std::to_string(device.id % 256));
  for (int disk = 0; disk < disks; ++disk) {
    // Each disk takes two 32-bit sizes, so the second disk starts at 288 + 8 = 296.
    const size_t at = kDisks + 8 * static_cast<size_t>(disk);
    Put<int32_t>(record, at, disk == 0 ? 100000 : 12800);
    Put<int32_t>(record, at + 4, disk == 0 ? 61250 : 9100);
  }
  const int channels = std::clamp(device.channels, 0, kMaskChannels);
  // One bit per channel: 4 channels give 15. The clamp keeps the shift valid and the result within
  // 16 bits.
  const uint16_t all = static_cast<uint16_t>((1u << channels) - 1);
  Put<uint16_t>(record, kSignalMask, online ? all : 0);
  Put<uint16_t>(record, kRecordingMask, online && disks > 0 ? all : 0);
  Put<int32_t>(record, kTransfers, online ? 1 : 0);
  return record;
}

// The pointer leads into the fleet's own vectors and is good only until they change.
const SimDevice* FindFleetDevice(const Fleet& fleet, const std::string& idno) {
  for (const SimVehicle& vehicle : fleet.vehicles) {
    for (const SimDevice& device : vehicle.devices) {
      if (device.idno == idno) return &device;
    }
  }
  return nullptr;
}

}  // namespace qorvisim
