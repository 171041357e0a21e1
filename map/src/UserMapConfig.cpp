/*
 * Keeps one raw config record behind a lock and reads 32-bit fields out of it by byte offset.
 */
#include "UserMapConfig.h"

#include <cstring>

#include "AutoLock.h"

CUserMapConfig* CUserMapConfig::GetInstance() {
  static CUserMapConfig instance;
  return &instance;
}

void CUserMapConfig::SetConfig(int present, const void* record) {
  if (present != 0 && record != nullptr) {
    CAutoLock guard(&m_Lock);
    memcpy(m_Config, record, sizeof(m_Config));
  }
  // Set even when no record was given, so it tells that SetConfig ran, not that the record was
  // filled.
  m_bLoaded.store(true);
}

void CUserMapConfig::GetConfig(uint8_t (&out)[kConfigSize]) {
  CAutoLock guard(&m_Lock);
  memcpy(out, m_Config, sizeof(out));
}

int32_t CUserMapConfig::Field(int offset) {
  CAutoLock guard(&m_Lock);
  int32_t value = 0;
  // memcpy reads the field without needing m_Config + offset to be aligned.
  memcpy(&value, m_Config + offset, sizeof(value));
  return value;
}

namespace {

constexpr int kCentreLngOffset = 4;
constexpr int kCentreLatOffset = 8;
constexpr int kZoomOffset = 12;

CString CentreText(int32_t longitude, int32_t value) {
  CString text;
  // A zero longitude empties the latitude text too; otherwise 54370000 becomes "54.370000".
  if (longitude != 0) text.Format(L"%f", value / 1000000.0);
  return text;
}

}  // namespace

CString CUserMapConfig::GetCentreLongitudeText() {
  const int32_t longitude = Field(kCentreLngOffset);
  return CentreText(longitude, longitude);
}

CString CUserMapConfig::GetCentreLatitudeText() {
  return CentreText(Field(kCentreLngOffset), Field(kCentreLatOffset));
}

int CUserMapConfig::GetZoom() { return Field(kZoomOffset); }
