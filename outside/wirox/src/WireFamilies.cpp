/*
 * Builds a new list that owns the track, upload and device-job families, in that order.
 */
#include "WireFamily.h"

namespace wirox {

std::vector<std::unique_ptr<WireFamily>> MakeWireFamilies() {
  std::vector<std::unique_ptr<WireFamily>> families;
  families.push_back(MakeTrackFamily());
  families.push_back(MakeUploadFamily());
  families.push_back(MakeDeviceJobFamily());
  return families;
}

}  // namespace wirox
