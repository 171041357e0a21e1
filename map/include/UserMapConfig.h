// The user's map configuration from the user information, and whether it has
// been loaded.
#pragma once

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

 private:
  CUserMapConfig() = default;
  CMutexLock m_Lock;
  uint8_t m_Config[kConfigSize] = {};
  std::atomic<bool> m_bLoaded{false};
};
