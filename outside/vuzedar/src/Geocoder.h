// Reverse geocoding by the platform server's /geocode endpoint: synchronous
// queries with a time-out, and asynchronous ones answered on the geocoder's
// own threads through its callback. Recent answers are cached.
#pragma once

#include <condition_variable>
#include <deque>
#include <list>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Datum.h"
#include "vuzedar.h"

namespace vuz {

struct GeoAnswer {
  int code = MAP_GEO_FAILED;  // 0 found
  std::wstring address;
  std::wstring city;
};

class Geocoder {
 public:
  Geocoder(int kind, int cacheSize, int workers);
  ~Geocoder();
  Geocoder(const Geocoder&) = delete;
  Geocoder& operator=(const Geocoder&) = delete;

  void SetCallback(void* user, MAP_GeocoderCB callback);
  void SetMap(HMAP map) { map_ = map; }
  // Queues a request; false when the position is not a number.
  bool Request(const wchar_t* lng, const wchar_t* lat, void* request);
  GeoAnswer Query(const wchar_t* lng, const wchar_t* lat);

 private:
  struct Pending {
    std::wstring lng, lat;
    void* request;
  };
  void Run();
  GeoAnswer Fetch(double wgsLng, double wgsLat);
  bool Cached(const std::string& key, GeoAnswer* answer);
  void Remember(const std::string& key, const GeoAnswer& answer);

  // The datum the positions asked about are in.
  datum::System System() const;

  int kind_;
  size_t cacheSize_;
  HMAP map_ = nullptr;
  std::mutex lock_;
  std::condition_variable wake_;
  std::deque<Pending> queue_;
  bool stop_ = false;
  void* user_ = nullptr;
  MAP_GeocoderCB callback_ = nullptr;
  std::map<std::string, std::pair<GeoAnswer, std::list<std::string>::iterator>> cache_;
  std::list<std::string> cacheAge_;
  std::vector<std::thread> workers_;
};

// Turns the server's JSON answer into a GeoAnswer; anything malformed is a failure.
GeoAnswer ParseGeoAnswer(const std::string& json);

}  // namespace vuz
