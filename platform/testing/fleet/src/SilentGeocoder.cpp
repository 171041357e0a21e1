#include "qt/SilentGeocoder.h"

#include <unistd.h>

#include "qt/Loopback.h"
#include "vuzedar.h"
#include "vuzedar_testhook.h"

namespace qt {

namespace {

constexpr int kLookUpTimeoutMs = 1000;
constexpr int kLibraryTimeoutMs = 5000;  // the map library's own

}  // namespace

SilentGeocoder::SilentGeocoder() {
  unsigned port = 0;
  listener_ = ListenOnLoopback(4, &port);
  if (listener_ < 0) return;
  vuzhook::SetGeocoderTimeout(kLookUpTimeoutMs);
  MAP_SetMapIPPort(L"127.0.0.1", static_cast<int>(port));
}

SilentGeocoder::~SilentGeocoder() {
  if (listener_ < 0) return;
  vuzhook::SetGeocoderTimeout(kLibraryTimeoutMs);
  ::close(listener_);
}

}  // namespace qt
