// Base of the objects kept in an object pool; the pool calls OnAlloc when it
// hands an object out (FALSE refuses it) and OnFree when it takes it back.
#pragma once

#include <windows.h>

class CObjBase {
 public:
  virtual ~CObjBase();
  virtual BOOL OnAlloc();
  virtual BOOL OnFree();
};
