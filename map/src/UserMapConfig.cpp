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
  m_bLoaded.store(true);
}

void CUserMapConfig::GetConfig(uint8_t (&out)[kConfigSize]) {
  CAutoLock guard(&m_Lock);
  memcpy(out, m_Config, sizeof(out));
}
