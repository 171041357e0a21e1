// CRuntimeClass: the name, base class and factory of a class declared with
// DECLARE_DYNAMIC or DECLARE_DYNCREATE, so code can ask what an object is
// (IsKindOf) and make a thread or window from its class.
#pragma once

#include <windows.h>

class CObject;

struct CRuntimeClass {
  const char* m_lpszClassName;
  CObject* (*m_pfnCreateObject)();
  const CRuntimeClass* m_pBaseClass;

  CObject* CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }
  // True for this class and every class it derives from.
  BOOL IsDerivedFrom(const CRuntimeClass* baseClass) const {
    for (const CRuntimeClass* walk = this; walk; walk = walk->m_pBaseClass) {
      if (walk == baseClass) return TRUE;
    }
    return FALSE;
  }
};

#define RUNTIME_CLASS(className) (const_cast<CRuntimeClass*>(&className::class##className))

#define DECLARE_DYNAMIC(className)                 \
 public:                                           \
  static const CRuntimeClass class##className;     \
  CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(className) \
  DECLARE_DYNAMIC(className)         \
  static CObject* CreateObject();

#define IMPLEMENT_RUNTIMECLASS_(className, baseClassName, factory)                                \
  const CRuntimeClass className::class##className = {#className, factory, RUNTIME_CLASS(baseClassName)}; \
  CRuntimeClass* className::GetRuntimeClass() const { return RUNTIME_CLASS(className); }

#define IMPLEMENT_DYNAMIC(className, baseClassName) IMPLEMENT_RUNTIMECLASS_(className, baseClassName, nullptr)

#define IMPLEMENT_DYNCREATE(className, baseClassName)        \
  CObject* className::CreateObject() { return new className; } \
  IMPLEMENT_RUNTIMECLASS_(className, baseClassName, &className::CreateObject)
