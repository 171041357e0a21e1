// CObject: the common base of the class library's objects, with the run-time
// class information its subclasses declare.
#pragma once

#include "RuntimeClass.h"

class CObject {
 public:
  static const CRuntimeClass classCObject;

  virtual ~CObject() = default;
  virtual void AssertValid() const {}
  virtual CRuntimeClass* GetRuntimeClass() const { return RUNTIME_CLASS(CObject); }
  BOOL IsKindOf(const CRuntimeClass* pClass) const { return GetRuntimeClass()->IsDerivedFrom(pClass); }

 protected:
  CObject() = default;
};
