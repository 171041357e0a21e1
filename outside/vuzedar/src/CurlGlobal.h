// libcurl's global set-up is not thread-safe: the first transfer of any
// thread (geocoder, tile loader) makes it once, before any easy handle.
#pragma once

#include <curl/curl.h>

namespace vuz {

inline void EnsureCurl() {
  static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  (void)ready;
}

}  // namespace vuz
