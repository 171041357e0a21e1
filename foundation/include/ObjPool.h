// Recycling pool of objects made with plain new. Objects keep their state
// between uses; the taker sets every field it needs. Free objects above the
// keep limit are given back at most once per trim period, on a release.
#pragma once

#include <windows.h>

#include <atomic>
#include <new>
#include <set>

#include "AutoLock.h"

template <class T>
class CObjPool {
 public:
  static constexpr DWORD kTrimPeriodMs = 300000;

  CObjPool(int step, int keep) : m_nStep(step), m_nKeep(keep) {
    InitializeCriticalSection(&m_cs);
    Grow(step);
    m_dwLastTrim = GetTickCount();
  }

  virtual ~CObjPool() {
    DeleteAll();
    DeleteCriticalSection(&m_cs);
  }

  CObjPool(const CObjPool&) = delete;
  CObjPool& operator=(const CObjPool&) = delete;

  // The process-wide pool of a task type; T names its growth step and keep
  // limit (see TMyTask).
  static CObjPool* Instance() {
    static std::atomic<CObjPool*> instance{nullptr};
    CObjPool* pool = instance.load(std::memory_order_acquire);
    if (pool) return pool;
    static CMutexLock creationLock;
    CAutoLock guard(&creationLock);
    pool = instance.load(std::memory_order_relaxed);
    if (!pool) {
      static CObjPool taskPool(T::kPoolGrowStep, T::kPoolKeepLimit);
      pool = &taskPool;
      instance.store(pool, std::memory_order_release);
    }
    return pool;
  }

  // Null only when the pool is empty and could make nothing.
  T* Get() {
    Locked guard(this);
    if (m_free.empty()) Grow(m_nStep);
    return PopFree();
  }

  // Objects the pool did not make are left alone.
  void Release(T* object) {
    if (Contains(object)) {
      Locked guard(this);
      m_free.insert(object);
    }
    TrimWhenDue();
  }

  void Grow(int count) {
    Locked guard(this);
    for (int i = 0; i < count; ++i) {
      T* object = new (std::nothrow) T;
      if (!object) return;
      m_all.insert(object);
      m_free.insert(object);
    }
  }

  bool Contains(T* object) {
    Locked guard(this);
    return m_all.count(object) != 0;
  }

  // The caller holds the pool's lock.
  T* PopFree() {
    if (m_free.empty()) return nullptr;
    T* object = *m_free.begin();
    m_free.erase(m_free.begin());
    return object;
  }

  void Clear() { DeleteAll(); }

  void Trim(int keep) {
    Locked guard(this);
    while (static_cast<int>(m_free.size()) > keep) {
      T* object = PopFree();
      m_all.erase(object);
      delete object;
    }
  }

  int GetCount() {
    Locked guard(this);
    return static_cast<int>(m_all.size());
  }

  int GetFreeCount() {
    Locked guard(this);
    return static_cast<int>(m_free.size());
  }

 private:
  class Locked {
   public:
    explicit Locked(CObjPool* pool) : m_pPool(pool) { EnterCriticalSection(&m_pPool->m_cs); }
    ~Locked() { LeaveCriticalSection(&m_pPool->m_cs); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

   private:
    CObjPool* m_pPool;
  };

  void TrimWhenDue() {
    Locked guard(this);
    const DWORD now = GetTickCount();
    if (now - m_dwLastTrim < kTrimPeriodMs) return;
    Trim(m_nKeep);
    m_dwLastTrim = GetTickCount();
  }

  void DeleteAll() {
    Locked guard(this);
    for (T* object : m_all) delete object;
    m_all.clear();
    m_free.clear();
  }

  CRITICAL_SECTION m_cs;
  std::set<T*> m_all;
  std::set<T*> m_free;
  int m_nStep;
  int m_nKeep;
  DWORD m_dwLastTrim = 0;
};
