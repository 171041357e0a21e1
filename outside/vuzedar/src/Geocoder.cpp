#include "Geocoder.h"

#include <pthread.h>

#include <curl/curl.h>
#include <rapidjson/document.h>

#include <cmath>
#include <cstdio>

#include "CurlGlobal.h"
#include "Log.h"
#include "MapObjects.h"
#include "PinnedPeer.h"
#include "Settings.h"
#include "TextPainter.h"

namespace vuz {
namespace {

constexpr size_t kMaxAnswerBytes = 64 * 1024;
constexpr int kMaxWorkers = 4;
constexpr size_t kMaxQueued = 100000;

size_t Collect(char* data, size_t size, size_t count, void* user) {
  auto* text = static_cast<std::string*>(user);
  size_t n = size * count;
  if (text->size() + n > kMaxAnswerBytes) return 0;
  text->append(data, n);
  return n;
}

datum::System SystemOfKind(int kind) {
  if (kind == 0 || kind == 2) return datum::kGcj02;
  if (kind == 3) return datum::kBd09;
  return datum::kWgs84;
}

}  // namespace

GeoAnswer ParseGeoAnswer(const std::string& json) {
  GeoAnswer answer;
  rapidjson::Document doc;
  // Iterative: no nesting in a server's answer can exhaust the worker's stack.
  doc.Parse<rapidjson::kParseIterativeFlag>(json.c_str(), json.size());
  if (doc.HasParseError() || !doc.IsObject()) return answer;
  const rapidjson::Value& reply = doc;
  auto result = reply.FindMember("result");
  if (result == reply.MemberEnd() || !result->value.IsInt()) return answer;
  int code = result->value.GetInt();
  if (code != 0) {
    answer.code = code == MAP_GEO_NOT_FOUND ? MAP_GEO_NOT_FOUND : MAP_GEO_FAILED;
    return answer;
  }
  auto address = reply.FindMember("address");
  auto city = reply.FindMember("city");
  if (address == reply.MemberEnd() || !address->value.IsString()) return answer;
  answer.code = 0;
  answer.address = FromUtf8(address->value.GetString());
  if (city != reply.MemberEnd() && city->value.IsString()) answer.city = FromUtf8(city->value.GetString());
  return answer;
}

Geocoder::Geocoder(int kind, int cacheSize, int workers)
    : kind_(kind), cacheSize_(cacheSize > 0 ? size_t(cacheSize) : 0) {
  int count = std::clamp(workers, 1, kMaxWorkers);
  for (int i = 0; i < count; ++i) workers_.emplace_back([this] { Run(); });
}

Geocoder::~Geocoder() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    stop_ = true;
    queue_.clear();
  }
  wake_.notify_all();
  for (auto& worker : workers_) worker.join();
}

void Geocoder::SetCallback(void* user, MAP_GeocoderCB callback) {
  std::lock_guard<std::mutex> guard(lock_);
  user_ = user;
  callback_ = callback;
}

bool Geocoder::Request(const wchar_t* lng, const wchar_t* lat, void* request) {
  double x = 0, y = 0;
  if (!ParseNumber(lng, &x) || !ParseNumber(lat, &y)) return false;
  {
    std::lock_guard<std::mutex> guard(lock_);
    if (queue_.size() >= kMaxQueued) return false;
    queue_.push_back({lng, lat, request});
  }
  wake_.notify_one();
  return true;
}

void Geocoder::Run() {
  pthread_setname_np(pthread_self(), "vuzedar-geo");
  for (;;) {
    Pending pending;
    {
      std::unique_lock<std::mutex> lock(lock_);
      wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
      if (stop_) return;
      pending = queue_.front();
      queue_.pop_front();
    }
    GeoAnswer answer = Query(pending.lng.c_str(), pending.lat.c_str());
    MAP_GeocoderCB callback;
    void* user;
    {
      std::lock_guard<std::mutex> guard(lock_);
      if (stop_) return;
      callback = callback_;
      user = user_;
    }
    if (callback != nullptr) {
      callback(answer.code == 0 ? 1 : 0, answer.address.c_str(), answer.code, pending.request, 0, user);
    }
  }
}

datum::System Geocoder::System() const {
  // Kind 0 is any map type without a geocoder of its own: the positions are
  // in the datum of the main map, as the client corrected them for it.
  const int mainMapType = Settings::MainMapType();
  return SystemOfKind(kind_ == 0 && mainMapType >= 0 ? mainMapType : kind_);
}

GeoAnswer Geocoder::Query(const wchar_t* lng, const wchar_t* lat) {
  double x = 0, y = 0;
  datum::LngLat wgs{};
  GeoAnswer answer;
  if (!ParseNumber(lng, &x) || !ParseNumber(lat, &y) || !datum::Convert(System(), {x, y}, datum::kWgs84, &wgs)) {
    answer.code = MAP_GEO_NOT_FOUND;
    return answer;
  }
  char key[64];
  std::snprintf(key, sizeof(key), "%d:%.4f,%.4f", Settings::Chinese() ? 1 : 0, wgs.lng, wgs.lat);
  if (Cached(key, &answer)) return answer;
  answer = Fetch(wgs.lng, wgs.lat);
  if (answer.code == 0 || answer.code == MAP_GEO_NOT_FOUND) Remember(key, answer);
  return answer;
}

GeoAnswer Geocoder::Fetch(double wgsLng, double wgsLat) {
  GeoAnswer answer;
  std::string address;
  int port = 0;
  Settings::Server(&address, &port);
  if (port <= 0) return answer;
  char url[256];
  std::snprintf(url, sizeof(url), "https://%s:%d/geocode?lng=%.6f&lat=%.6f&lang=%s", address.c_str(), port, wgsLng,
                wgsLat, Settings::Chinese() ? "zh" : "en");
  EnsureCurl();
  CURL* curl = curl_easy_init();
  if (curl == nullptr) return answer;
  std::string body;
  curl_easy_setopt(curl, CURLOPT_URL, url);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(Settings::GeocoderTimeout()));
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
  PinnedPeer peer(address + ":" + std::to_string(port), Settings::PinFile());
  peer.Apply(curl);
  CURLcode code = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(curl);
  if (!peer.Refusal().empty()) {
    Log("geocoder: " + peer.Refusal());
    return answer;
  }
  if (code == CURLE_OPERATION_TIMEDOUT) {
    answer.code = MAP_GEO_TIMEOUT;
    Log("geocoder: no answer within " + std::to_string(Settings::GeocoderTimeout()) + " ms");
    return answer;
  }
  if (code != CURLE_OK || status != 200) {
    Log(std::string("geocoder: ") + (code != CURLE_OK ? curl_easy_strerror(code) : "status " + std::to_string(status)));
    return answer;
  }
  return ParseGeoAnswer(body);
}

bool Geocoder::Cached(const std::string& key, GeoAnswer* answer) {
  std::lock_guard<std::mutex> guard(lock_);
  auto found = cache_.find(key);
  if (found == cache_.end()) return false;
  cacheAge_.splice(cacheAge_.begin(), cacheAge_, found->second.second);
  *answer = found->second.first;
  return true;
}

void Geocoder::Remember(const std::string& key, const GeoAnswer& answer) {
  std::lock_guard<std::mutex> guard(lock_);
  if (cacheSize_ == 0 || cache_.count(key) != 0) return;
  cacheAge_.push_front(key);
  cache_[key] = {answer, cacheAge_.begin()};
  while (cache_.size() > cacheSize_) {
    cache_.erase(cacheAge_.back());
    cacheAge_.pop_back();
  }
}

}  // namespace vuz
