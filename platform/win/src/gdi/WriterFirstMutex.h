// A shared mutex whose exclusive lockers go before new shared lockers. A
// window's back buffer is held shared by the video threads that write their
// cells' pictures and exclusively by the UI thread's paints: with the usual
// reader preference, sixteen cells at full frame rate overlap so much that a
// paint waits until they happen to pause.
#pragma once

#include <pthread.h>

namespace qw::gdi {

class WriterFirstMutex {
 public:
  WriterFirstMutex();
  ~WriterFirstMutex();
  WriterFirstMutex(const WriterFirstMutex&) = delete;
  WriterFirstMutex& operator=(const WriterFirstMutex&) = delete;

  void lock();
  bool try_lock();
  void unlock();
  void lock_shared();
  bool try_lock_shared();
  void unlock_shared();

 private:
  pthread_rwlock_t lock_;
};

}  // namespace qw::gdi
