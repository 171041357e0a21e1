// CRuntimeClass: the name and factory of a class declared with
// DECLARE_DYNCREATE, so a thread or window can be made from its class.
#pragma once

class CObject;

struct CRuntimeClass {
  const char* m_lpszClassName;
  CObject* (*m_pfnCreateObject)();

  CObject* CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }
};

#define RUNTIME_CLASS(className) (const_cast<CRuntimeClass*>(&className::class##className))

#define DECLARE_DYNCREATE(className)        \
 public:                                    \
  static const CRuntimeClass class##className; \
  static CObject* CreateObject();

#define IMPLEMENT_DYNCREATE(className, baseClassName)                         \
  CObject* className::CreateObject() { return new className; }               \
  const CRuntimeClass className::class##className = {#className, &className::CreateObject};
