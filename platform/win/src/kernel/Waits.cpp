#include "qw/Waits.h"

#include <iterator>
#include <new>

#include "ProcessObject.h"
#include "PseudoHandles.h"
#include "ThreadObject.h"

namespace qw {

bool IsPseudoHandle(HANDLE handle) { return handle == kCurrentProcessHandle || handle == kCurrentThreadHandle; }

std::shared_ptr<KernelObject> ResolveHandle(HANDLE handle) {
  if (handle == kCurrentProcessHandle) return ProcessObject::Self();
  if (handle == kCurrentThreadHandle) return ThreadObject::Current();
  return LookupHandle(handle);
}

WaitObjects::~WaitObjects() {
  for (DWORD i = 0; i < count_; ++i) slots_[i].object.~shared_ptr();
}

bool WaitObjects::Resolve(const HANDLE* handles, DWORD count) {
  if (count > 0 && !handles) return false;
  if (count > std::size(slots_)) return false;
  for (DWORD i = 0; i < count; ++i) {
    new (&slots_[i].object) std::shared_ptr<KernelObject>(ResolveHandle(handles[i]));
    ++count_;
    if (!slots_[i].object || !slots_[i].object->IsWaitable()) return false;
  }
  return true;
}

int TryAcquireWaitables(std::shared_ptr<KernelObject>* objects, DWORD count, bool waitAll, DWORD threadId,
                        bool* abandoned) {
  bool anyAbandoned = false;
  int index = -1;
  if (waitAll) {
    for (DWORD i = 0; i < count; ++i) {
      if (!objects[i]->IsSignaledFor(threadId)) return -1;
    }
    for (DWORD i = 0; i < count; ++i) anyAbandoned |= objects[i]->Acquire(threadId);
    index = count == 0 ? -1 : 0;
  } else {
    for (DWORD i = 0; i < count; ++i) {
      if (!objects[i]->IsSignaledFor(threadId)) continue;
      anyAbandoned = objects[i]->Acquire(threadId);
      index = static_cast<int>(i);
      break;
    }
  }
  if (abandoned) *abandoned = anyAbandoned;
  return index;
}

void NoteAcquired(std::shared_ptr<KernelObject>* objects, DWORD count, int index, bool waitAll) {
  if (index < 0) return;
  if (!waitAll) {
    objects[index]->OnAcquiredByCurrentThread();
    return;
  }
  for (DWORD i = 0; i < count; ++i) objects[i]->OnAcquiredByCurrentThread();
}

void KernelObject::SatisfyWaiters() {
  for (WaitBlock* block = firstWaiter; block; block = block->next) {
    WaitRecord& wait = *block->wait;
    if (wait.satisfied) continue;
    bool abandoned = false;
    const int index = TryAcquireWaitables(wait.objects, wait.count, wait.waitAll, wait.threadId, &abandoned);
    if (index < 0) continue;
    wait.satisfied = true;
    wait.index = index;
    wait.abandoned = abandoned;
    WakeParker(*wait.parker);
  }
}

ObjectWaitScope::ObjectWaitScope(WaitRecord& record, WaitObjects& objects, bool waitAll, DWORD threadId)
    : record_(record) {
  record.objects = objects.Data();
  record.count = objects.Count();
  record.waitAll = waitAll;
  record.threadId = threadId;
  record.satisfied = false;
  record.index = -1;
  record.abandoned = false;
  for (DWORD i = 0; i < record.count; ++i) {
    KernelObject* object = record.objects[i].get();
    WaitBlock& block = blocks_[i];
    block = WaitBlock{&record, object, object->lastWaiter, nullptr};
    if (object->lastWaiter) {
      object->lastWaiter->next = &block;
    } else {
      object->firstWaiter = &block;
    }
    object->lastWaiter = &block;
  }
}

ObjectWaitScope::~ObjectWaitScope() {
  for (DWORD i = 0; i < record_.count; ++i) {
    WaitBlock& block = blocks_[i];
    KernelObject* object = block.object;
    if (block.previous) {
      block.previous->next = block.next;
    } else {
      object->firstWaiter = block.next;
    }
    if (block.next) {
      block.next->previous = block.previous;
    } else {
      object->lastWaiter = block.previous;
    }
  }
  record_.objects = nullptr;
  record_.count = 0;
}

}  // namespace qw
