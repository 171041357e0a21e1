// A map service on loopback that takes the connection and never answers, with
// the map library pointed at it and its time-out cut short: what an address
// look-up meets when the geocoder hangs.
#pragma once

namespace qt {

class SilentGeocoder {
 public:
  SilentGeocoder();
  ~SilentGeocoder();
  SilentGeocoder(const SilentGeocoder&) = delete;
  SilentGeocoder& operator=(const SilentGeocoder&) = delete;

  bool Listening() const { return listener_ >= 0; }

 private:
  int listener_ = -1;
};

}  // namespace qt
