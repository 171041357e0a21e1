// Binds the geofence-checker library at run time. Each call does nothing, or
// answers a fixed default, when the library or its export is missing.
#pragma once

#include <windows.h>

#include <string>

class CZonvexLoader {
 public:
  // Handles of the library's fence checkers; 0 means none.
  typedef INT_PTR FenceHandle;

  // The process-wide loader; the first call loads the library.
  static CZonvexLoader* GetInstance();
  static void DestroyInstance();
  // The folder the process-wide loader takes the library from, with a trailing
  // backslash; the program folder unless set before the first GetInstance.
  static void SetLibraryFolder(const std::wstring& folder);

  // Loads the library from folder (with a trailing backslash).
  explicit CZonvexLoader(const std::wstring& folder);
  ~CZonvexLoader();
  CZonvexLoader(const CZonvexLoader&) = delete;
  CZonvexLoader& operator=(const CZonvexLoader&) = delete;

  bool IsLoaded() const { return m_module != nullptr; }
  bool Initialize();
  void Free();
  FenceHandle CreateFenceChecker();
  void FreeFenceChecker(FenceHandle handle);
  void ResetFence(FenceHandle handle);
  void AddFencePoint(FenceHandle handle, double first, double second, int last);
  BYTE IsInFence(FenceHandle handle, double first, double second);
  // first and second in micro-degrees.
  BYTE IsInUAE(int first, int second);
  void Unload();

 private:
  typedef int (*PFN_Initialize)();
  typedef int (*PFN_Free)();
  typedef int (*PFN_IsInUAE)(double, double, unsigned char*);
  typedef int (*PFN_CreateFenceChecker)(void**);
  typedef int (*PFN_FreeFenceChecker)(void*);
  typedef int (*PFN_ResetFence)(void*);
  typedef int (*PFN_AddFencePoint)(void*, double, double, int);
  typedef int (*PFN_IsInFence)(void*, double, double, unsigned char*);

  void Load(const std::wstring& folder);
  void BindExports();
  void ClearMembers();

  HMODULE m_module = nullptr;
  PFN_Initialize m_initialize = nullptr;
  PFN_Free m_free = nullptr;
  PFN_IsInUAE m_isInUAE = nullptr;
  PFN_CreateFenceChecker m_createFenceChecker = nullptr;
  PFN_FreeFenceChecker m_freeFenceChecker = nullptr;
  PFN_ResetFence m_resetFence = nullptr;
  PFN_AddFencePoint m_addFencePoint = nullptr;
  PFN_IsInFence m_isInFence = nullptr;
};
