/*
 * Adapts one pthread read-write lock to the lock, try_lock and lock_shared names that the standard
 * lock guards call.
 */
#include "WriterFirstMutex.h"

namespace qw::gdi {

WriterFirstMutex::WriterFirstMutex() {
  pthread_rwlockattr_t attributes;
  pthread_rwlockattr_init(&attributes);
  // With this kind, a waiting writer holds back new readers, so a thread must not take the shared
  // side twice: the second call could wait forever.
  pthread_rwlockattr_setkind_np(&attributes, PTHREAD_RWLOCK_PREFER_WRITER_NONRECURSIVE_NP);
  pthread_rwlock_init(&lock_, &attributes);
  pthread_rwlockattr_destroy(&attributes);
}

WriterFirstMutex::~WriterFirstMutex() { pthread_rwlock_destroy(&lock_); }

void WriterFirstMutex::lock() { pthread_rwlock_wrlock(&lock_); }
bool WriterFirstMutex::try_lock() { return pthread_rwlock_trywrlock(&lock_) == 0; }
void WriterFirstMutex::unlock() { pthread_rwlock_unlock(&lock_); }
void WriterFirstMutex::lock_shared() { pthread_rwlock_rdlock(&lock_); }
bool WriterFirstMutex::try_lock_shared() { return pthread_rwlock_tryrdlock(&lock_) == 0; }
void WriterFirstMutex::unlock_shared() { pthread_rwlock_unlock(&lock_); }

}  // namespace qw::gdi
