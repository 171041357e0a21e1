// A process-wide holder of three words of the fuel-sensor feature, which it
// only clears.
#pragma once

#include <cstdint>

class CDevOilResistance {
 public:
  static CDevOilResistance* GetInstance();
  void Clear();

 private:
  int32_t m_nWord1 = 0;
  int32_t m_nWord2 = 0;
  int32_t m_nWord3 = 0;
};
