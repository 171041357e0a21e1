#include "qw/Waits.h"

#include "EventObject.h"
#include "MutexObject.h"
#include "ProcessObject.h"
#include "PseudoHandles.h"
#include "ThreadObject.h"

namespace qw {
namespace {

bool AcquireOne(KernelObject& object, DWORD threadId) {
  auto* mutex = dynamic_cast<MutexObject*>(&object);
  const bool abandoned = mutex && mutex->IsAbandoned();
  object.Acquire(threadId);
  return abandoned;
}

template <class Visit>
void ForEachEvent(const std::vector<std::shared_ptr<KernelObject>>& objects, Visit visit) {
  for (const auto& object : objects) {
    if (auto* event = dynamic_cast<EventObject*>(object.get())) visit(*event);
  }
}

}  // namespace

bool IsPseudoHandle(HANDLE handle) { return handle == kCurrentProcessHandle || handle == kCurrentThreadHandle; }

std::shared_ptr<KernelObject> ResolveHandle(HANDLE handle) {
  if (handle == kCurrentProcessHandle) return ProcessObject::Self();
  if (handle == kCurrentThreadHandle) return ThreadObject::Current();
  return LookupHandle(handle);
}

bool ResolveWaitables(const HANDLE* handles, DWORD count, std::vector<std::shared_ptr<KernelObject>>& objects) {
  objects.clear();
  if (count > 0 && !handles) return false;
  for (DWORD i = 0; i < count; ++i) {
    auto object = ResolveHandle(handles[i]);
    if (!object || !object->IsWaitable()) return false;
    objects.push_back(std::move(object));
  }
  return true;
}

int TryAcquireWaitables(const std::vector<std::shared_ptr<KernelObject>>& objects, bool waitAll, DWORD threadId,
                        bool* abandoned) {
  bool anyAbandoned = false;
  int index = -1;
  if (waitAll) {
    for (const auto& object : objects) {
      if (!object->IsSignaledFor(threadId)) return -1;
    }
    for (const auto& object : objects) anyAbandoned |= AcquireOne(*object, threadId);
    index = objects.empty() ? -1 : 0;
  } else {
    for (size_t i = 0; i < objects.size() && index < 0; ++i) {
      if (!objects[i]->IsSignaledFor(threadId)) continue;
      anyAbandoned = AcquireOne(*objects[i], threadId);
      index = static_cast<int>(i);
    }
  }
  if (abandoned) *abandoned = anyAbandoned;
  return index;
}

WaiterScope::WaiterScope(const std::vector<std::shared_ptr<KernelObject>>& objects) : objects_(objects) {
  ForEachEvent(objects_, [](EventObject& event) { event.AddWaiter(); });
}

WaiterScope::~WaiterScope() {
  ForEachEvent(objects_, [](EventObject& event) { event.RemoveWaiter(); });
}

}  // namespace qw
