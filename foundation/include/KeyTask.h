// A pooled task of which at most one per key is live (taken and not yet
// released). Create gives null while the key's task is queued or running.
#pragma once

#include <unordered_map>

#include "AutoLock.h"
#include "MyTask.h"

template <class T, class K>
class TKeyTask : public TMyTask<T, 10, 10000> {
 public:
  static T* Create(const K& key) {
    {
      CAutoLock guard(&KeyLock());
      if (LiveTasks().count(key)) return nullptr;
    }
    T* task = TMyTask<T, 10, 10000>::Pool()->Get();
    if (!task) return nullptr;
    CAutoLock guard(&KeyLock());
    task->m_key = key;
    LiveTasks().emplace(key, task);
    return task;
  }

  void Release() override {
    {
      CAutoLock guard(&KeyLock());
      LiveTasks().erase(m_key);
    }
    TMyTask<T, 10, 10000>::Release();
  }

 protected:
  K m_key{};

 private:
  static CMutexLock& KeyLock() {
    static CMutexLock lock;
    return lock;
  }
  static std::unordered_map<K, T*>& LiveTasks() {
    static std::unordered_map<K, T*> tasks;
    return tasks;
  }
};
