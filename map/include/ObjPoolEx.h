// A process-wide recycling pool of objects of one class derived from
// CObjBase. The pool owns every object it made, free or handed out, and
// deletes them all when it goes; free objects are reused last in, first out.
#pragma once

#include <windows.h>

#include <list>
#include <map>

template <typename T>
class CObjPoolEx {
 public:
  CObjPoolEx() {
    InitializeCriticalSection(&m_lock);
    Grow(0);
  }
  virtual ~CObjPoolEx() {
    Clear();
    DeleteCriticalSection(&m_lock);
  }
  CObjPoolEx(const CObjPoolEx&) = delete;
  CObjPoolEx& operator=(const CObjPoolEx&) = delete;

  // Null when the object's OnAlloc refuses it.
  T* Alloc() {
    EnterCriticalSection(&m_lock);
    if (m_free.empty()) Grow(1);
    T* object = m_free.front();
    m_free.pop_front();
    LeaveCriticalSection(&m_lock);
    if (object->OnAlloc()) return object;
    Free(object);
    return nullptr;
  }

  // object must come from this pool and be handed out.
  void Free(T* object) {
    EnterCriticalSection(&m_lock);
    m_free.push_front(object);
    object->OnFree();
    LeaveCriticalSection(&m_lock);
  }

  void Grow(unsigned n) {
    EnterCriticalSection(&m_lock);
    for (unsigned i = 0; i < n; ++i) {
      T* object = new T;
      m_made.emplace(object, object);
      m_free.push_back(object);
      ++m_count;
    }
    LeaveCriticalSection(&m_lock);
  }

  void Clear() {
    EnterCriticalSection(&m_lock);
    for (auto& entry : m_made) delete entry.first;
    m_made.clear();
    m_free.clear();
    LeaveCriticalSection(&m_lock);
  }

  int GetCount() const { return m_count; }

 private:
  CRITICAL_SECTION m_lock;
  std::map<T*, T*> m_made;
  std::list<T*> m_free;
  int m_count = 0;
};
