#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "qw/KernelObject.h"

// A handle value is a slot of the table and the slot's generation:
//   bits 32..63  generation, counted up each time the slot's handle closes
//   bits  2..31  slot index + kFirstIndex (so the first handle is 0x1000)
// Looking a handle up takes no lock: the slot's state word says whether it
// holds a live object of that generation, and a look-up pins the slot for the
// moment it copies the object out. Closing clears the live bit, waits for the
// pins to drain, then takes the object out and counts the generation up, so a
// stale handle never finds the object that reuses its slot.
namespace qw {
namespace {

constexpr uint32_t kFirstIndex = 0x400;
constexpr uint32_t kChunkBits = 10;
constexpr uint32_t kChunkSize = 1u << kChunkBits;
constexpr uint32_t kChunkCount = 1u << 14;
constexpr uint32_t kMaxSlots = kChunkSize * kChunkCount;

// The slot state: generation << 32 | kLive | pins.
constexpr uint64_t kLive = 1ull << 31;
constexpr uint64_t kPinMask = kLive - 1;

struct Slot {
  std::atomic<uint64_t> state{1ull << 32};
  std::shared_ptr<KernelObject> object;
};

struct HandleTable {
  std::atomic<Slot*> chunks[kChunkCount]{};
  std::mutex mutex;  // guards the slot bookkeeping below, never taken by a look-up
  std::vector<uint32_t> freeSlots;
  uint32_t slotsMade = 0;
};

HandleTable& Table() {
  static HandleTable* table = new HandleTable;  // outlives static destructors of other modules
  return *table;
}

uint32_t GenerationOf(uint64_t word) { return static_cast<uint32_t>(word >> 32); }

HANDLE HandleOf(uint32_t index, uint32_t generation) {
  const uint64_t value = static_cast<uint64_t>(generation) << 32 | static_cast<uint64_t>(index + kFirstIndex) << 2;
  return reinterpret_cast<HANDLE>(static_cast<uintptr_t>(value));
}

// The slot index of a handle value; small values wrap to an index out of range.
uint32_t IndexOf(HANDLE handle) {
  const auto low = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(handle));
  return low & 3 ? kMaxSlots : (low >> 2) - kFirstIndex;
}

Slot* SlotOf(HANDLE handle) {
  const uint32_t index = IndexOf(handle);
  if (index >= kMaxSlots) return nullptr;
  Slot* chunk = Table().chunks[index >> kChunkBits].load(std::memory_order_acquire);
  return chunk ? &chunk[index & (kChunkSize - 1)] : nullptr;
}

uint32_t HandleGeneration(HANDLE handle) {
  return GenerationOf(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(handle)));
}

// Moves the slot's state word from `word` to `next(word)` while the slot is
// live and of the handle's generation; false (nothing changed) otherwise.
template <class Next>
bool ChangeLiveSlot(Slot& slot, uint32_t generation, Next next, std::memory_order order) {
  uint64_t word = slot.state.load(std::memory_order_relaxed);
  do {
    if (!(word & kLive) || GenerationOf(word) != generation) return false;
  } while (!slot.state.compare_exchange_weak(word, next(word), order, std::memory_order_relaxed));
  return true;
}

// A free slot index; false when every slot is in use.
bool TakeFreeSlot(HandleTable& table, uint32_t* index) {
  if (!table.freeSlots.empty()) {
    *index = table.freeSlots.back();
    table.freeSlots.pop_back();
    return true;
  }
  if (table.slotsMade == kMaxSlots) return false;
  *index = table.slotsMade++;
  auto& chunk = table.chunks[*index >> kChunkBits];
  if (!chunk.load(std::memory_order_relaxed)) chunk.store(new Slot[kChunkSize], std::memory_order_release);
  return true;
}

}  // namespace

HANDLE RegisterHandle(std::shared_ptr<KernelObject> object) {
  if (!object) return nullptr;
  auto& table = Table();
  std::lock_guard lock(table.mutex);
  uint32_t index = 0;
  if (!TakeFreeSlot(table, &index)) return nullptr;
  Slot& slot = table.chunks[index >> kChunkBits].load(std::memory_order_relaxed)[index & (kChunkSize - 1)];
  slot.object = std::move(object);
  const uint64_t word = slot.state.load(std::memory_order_relaxed);
  slot.state.store(word | kLive, std::memory_order_release);
  return HandleOf(index, GenerationOf(word));
}

std::shared_ptr<KernelObject> LookupHandle(HANDLE handle) {
  Slot* slot = SlotOf(handle);
  if (!slot) return nullptr;
  const auto pin = [](uint64_t word) { return word + 1; };
  if (!ChangeLiveSlot(*slot, HandleGeneration(handle), pin, std::memory_order_acquire)) return nullptr;
  std::shared_ptr<KernelObject> object = slot->object;
  slot->state.fetch_sub(1, std::memory_order_release);
  return object;
}

bool CloseHandleEntry(HANDLE handle) {
  Slot* slot = SlotOf(handle);
  if (!slot) return false;
  const uint32_t generation = HandleGeneration(handle);
  const auto retire = [](uint64_t word) { return word & ~kLive; };
  if (!ChangeLiveSlot(*slot, generation, retire, std::memory_order_relaxed)) return false;
  // No new look-up can pin the slot now; the ones that did are copying the object.
  while (slot->state.load(std::memory_order_acquire) & kPinMask) std::this_thread::yield();
  std::shared_ptr<KernelObject> object = std::move(slot->object);
  slot->state.store(static_cast<uint64_t>(generation + 1) << 32, std::memory_order_relaxed);
  {
    auto& table = Table();
    std::lock_guard lock(table.mutex);
    table.freeSlots.push_back(IndexOf(handle));
  }
  if (object.use_count() == 1) object->OnLastHandleClosed();
  return true;
}

HANDLE DuplicateHandleEntry(HANDLE handle) { return RegisterHandle(LookupHandle(handle)); }

}  // namespace qw
