#include "XyzTileSource.h"

#include <curl/curl.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "FolderTileSource.h"
#include "CurlGlobal.h"
#include "Log.h"

namespace vuz {
namespace {

constexpr size_t kMaxTileBytes = 4 << 20;
constexpr long kConnectTimeoutMs = 3000;
constexpr long kTimeoutMs = 8000;

size_t Collect(char* data, size_t size, size_t count, void* user) {
  auto* bytes = static_cast<std::vector<uint8_t>*>(user);
  size_t n = size * count;
  if (bytes->size() + n > kMaxTileBytes) return 0;  // aborts the transfer
  bytes->insert(bytes->end(), data, data + n);
  return n;
}

void Replace(std::string* text, const std::string& what, const std::string& with) {
  for (size_t at = text->find(what); at != std::string::npos; at = text->find(what, at + with.size())) {
    text->replace(at, what.size(), with);
  }
}

}  // namespace

XyzTileSource::XyzTileSource(std::string urlTemplate, std::string cacheDir)
    : template_(std::move(urlTemplate)), cacheDir_(std::move(cacheDir)) {}

std::string XyzTileSource::Url(int z, int x, int y) const {
  std::string url = template_;
  Replace(&url, "{z}", std::to_string(z));
  Replace(&url, "{x}", std::to_string(x));
  Replace(&url, "{y}", std::to_string(y));
  return url;
}

bool XyzTileSource::Read(int z, int x, int y, std::vector<uint8_t>* bytes) {
  if (!ValidTile(z, x, y)) return false;
  // One cache folder per template, so two servers never share tiles.
  std::string folder = cacheDir_ + "/" + std::to_string(std::hash<std::string>{}(template_));
  std::string file = folder + "/" + std::to_string(z) + "_" + std::to_string(x) + "_" + std::to_string(y);
  if (ReadSmallFile(file, kMaxTileBytes, bytes)) return true;
  EnsureCurl();
  CURL* curl = curl_easy_init();
  if (curl == nullptr) return false;
  bytes->clear();
  std::string url = Url(z, x, y);
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, bytes);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, kTimeoutMs);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_USERAGENT, "vuzedar");
  CURLcode code = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(curl);
  if (code != CURLE_OK || status != 200 || bytes->empty()) {
    Log("tile " + url + " not fetched: " + (code != CURLE_OK ? curl_easy_strerror(code) : std::to_string(status)));
    return false;
  }
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  return true;
}

}  // namespace vuz
