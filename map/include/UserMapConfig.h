// The user's map configuration from the user information, and whether it has
// been loaded.
#pragma once

#include <afx.h>

#include <atomic>
#include <cstdint>

#include "MutexLock.h"

class CUserMapConfig {
 public:
  static constexpr int kConfigSize = 144;
  static CUserMapConfig* GetInstance();

  // Stores the record when `present`, and marks the configuration loaded.
  void SetConfig(int present, const void* record);
  bool IsLoaded() const { return m_bLoaded.load(); }
  void GetConfig(uint8_t (&out)[kConfigSize]);
  // "%f" degrees of the centre; both empty while no centre longitude is set.
  CString GetCentreLongitudeText();
  CString GetCentreLatitudeText();
  // 13 until the server sends one.
  int GetZoom();

 private:
  CUserMapConfig() = default;
  CMutexLock m_Lock;
  int32_t Field(int offset);
  uint8_t m_Config[kConfigSize] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 13};
  std::atomic<bool> m_bLoaded{false};
};
