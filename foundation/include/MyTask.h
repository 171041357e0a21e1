// Base of pooled tasks: T derives from TMyTask<T, ...> and supplies Run.
// Release hands the task back to the pool of T instead of deleting it.
#pragma once

#include "ITask.h"
#include "ObjPool.h"

template <class T, int GrowStep = 10, int KeepLimit = 10000>
class TMyTask : public ITask {
 public:
  static constexpr int kPoolGrowStep = GrowStep;
  static constexpr int kPoolKeepLimit = KeepLimit;

  static CObjPool<T>* Pool() { return CObjPool<T>::Instance(); }

  void Release() override { Pool()->Release(static_cast<T*>(this)); }
};
