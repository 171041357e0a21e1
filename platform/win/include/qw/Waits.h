// Building blocks of the Win32 waits, for every wait function of the stand-in
// (WaitForMultipleObjects here, MsgWaitForMultipleObjects in the message system).
//
// A wait resolves its handles once, tries to acquire them at once and, when
// it must block, registers itself on every object it waits for. A signal then
// completes the wait on the spot (acquiring for the waiting thread, so an
// auto-reset event goes to exactly one waiter) and wakes only that thread:
//
//   qw::WaitObjects objects;
//   if (!objects.Resolve(handles, count)) -> WAIT_FAILED, ERROR_INVALID_HANDLE
//   std::unique_lock lock(qw::WaitMutex());
//   qw::WaitRecord record(false);
//   qw::ObjectWaitScope registered(record, objects, waitAll, qw::CurrentThreadId());
//   while (!record.satisfied && !deadlinePassed) qw::SleepOnce(lock, record, deadline);
#pragma once

#include <memory>

#include "qw/KernelObject.h"
#include "qw/WaitCore.h"
#include "win/base.h"

namespace qw {

// The kernel objects of one wait, held for its length without allocating.
class WaitObjects {
 public:
  WaitObjects() {}
  ~WaitObjects();
  WaitObjects(const WaitObjects&) = delete;
  WaitObjects& operator=(const WaitObjects&) = delete;

  // The objects behind `handles` (at most 64); the pseudo handles
  // GetCurrentThread() and GetCurrentProcess() resolve too. False when a
  // handle is unknown or its object cannot be waited on.
  bool Resolve(const HANDLE* handles, DWORD count);
  DWORD Count() const { return count_; }
  std::shared_ptr<KernelObject>* Data() { return &slots_[0].object; }

 private:
  union Slot {
    Slot() {}
    ~Slot() {}
    std::shared_ptr<KernelObject> object;
  };
  Slot slots_[64];
  DWORD count_ = 0;
};

// Call with WaitMutex() held. Wait-any: the lowest signalled index wins and
// only that object is acquired. Wait-all: when every object is signalled, all
// are acquired at once and 0 is returned. -1 when the wait is not satisfied
// (nothing is acquired then). `abandoned` tells whether an acquired mutex had
// been left by a thread that ended while owning it.
int TryAcquireWaitables(std::shared_ptr<KernelObject>* objects, DWORD count, bool waitAll, DWORD threadId,
                        bool* abandoned = nullptr);

// Call on the waiting thread, lock held, after a wait acquired objects: the
// thread takes up what it now owns (mutexes).
void NoteAcquired(std::shared_ptr<KernelObject>* objects, DWORD count, int index, bool waitAll);

// One registration of a wait on one object.
struct WaitBlock {
  WaitRecord* wait;
  KernelObject* object;
  WaitBlock* previous;
  WaitBlock* next;
};

// Registers `record` as a wait on `objects` for the scope's life. Construct
// and destroy with WaitMutex() held; `objects` must outlive the scope.
class ObjectWaitScope {
 public:
  ObjectWaitScope(WaitRecord& record, WaitObjects& objects, bool waitAll, DWORD threadId);
  ~ObjectWaitScope();
  ObjectWaitScope(const ObjectWaitScope&) = delete;
  ObjectWaitScope& operator=(const ObjectWaitScope&) = delete;

 private:
  WaitRecord& record_;
  WaitBlock blocks_[64];
};

}  // namespace qw
