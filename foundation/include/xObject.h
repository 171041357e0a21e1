// Root of the utility class family.
#pragma once

#include <cstdint>

class xObject {
 public:
  xObject() = default;
  virtual ~xObject() = default;

 protected:
  int32_t m_nObjectTag = 0;
};
