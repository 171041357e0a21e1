// An index of a registry: keys and pointers side by side in one
// open-addressed array (linear probing) that doubles before it is 7/8 full,
// so an entry costs no allocation of its own and a look-up touches one or two
// cache lines. Keys are device ids or IDNO texts of up to 32 bytes (the width
// of every IDNO field); a longer text is neither stored nor found.
// An index by hash keeps only 32 bits of the hash of a key that its values
// hold themselves: a hit is a candidate the caller checks against the value,
// and keys of one hash may stand side by side (FindIf, InsertUnless).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string_view>
#include <utility>

struct IdKey {
  using Lookup = int;
  int id = 0;

  static size_t Hash(int key) { return static_cast<uint32_t>(key) * 0x9E3779B97F4A7C15ull >> 16; }
  static bool Fits(int) { return true; }
  bool Equals(int key) const { return id == key; }
  void Set(int key) { id = key; }
  int Get() const { return id; }
};

struct HashOnlyKey {
  using Lookup = size_t;
  uint32_t hash = 0;

  static uint32_t Fold(size_t key) { return static_cast<uint32_t>(key ^ (key >> 32)); }
  static size_t Hash(size_t key) { return Fold(key) * 0x9E3779B97F4A7C15ull >> 16; }
  static bool Fits(size_t) { return true; }
  bool Equals(size_t key) const { return hash == Fold(key); }
  void Set(size_t key) { hash = Fold(key); }
  size_t Get() const { return hash; }
};

struct TextKey {
  using Lookup = std::string_view;
  static constexpr size_t kWidth = 32;
  char text[kWidth] = {};

  static size_t Hash(std::string_view key) { return std::hash<std::string_view>{}(key); }
  static bool Fits(std::string_view key) { return key.size() <= kWidth; }
  // Whether a field of kWidth bytes holds exactly the key.
  static bool Matches(const char* field, std::string_view key) {
    return Fits(key) && memcmp(field, key.data(), key.size()) == 0 && (key.size() == kWidth || field[key.size()] == 0);
  }
  bool Equals(std::string_view key) const { return Matches(text, key); }
  void Set(std::string_view key) {
    memset(text, 0, kWidth);
    memcpy(text, key.data(), key.size());
  }
  std::string_view Get() const { return std::string_view(text, strnlen(text, kWidth)); }
};

// An IDNO as a field of kWidth bytes holds it.
inline std::string_view IdnoField(const char* field) { return std::string_view(field, strnlen(field, TextKey::kWidth)); }

template <class Key, class T>
class CFlatIndex {
 public:
  using Lookup = typename Key::Lookup;

#pragma pack(push, 4)
  // Packed: an id or a hash with its pointer takes 12 bytes, not 16.
  struct Slot {
    Key key;
    T* value = nullptr;  // null: the slot is free
  };
#pragma pack(pop)

  class const_iterator {
   public:
    const_iterator(const Slot* at, const Slot* end) : m_pAt(at), m_pEnd(end) { SkipFree(); }
    std::pair<decltype(std::declval<Key>().Get()), T*> operator*() const {
      // The pair's constructor takes references: a packed slot's pointer is read into an
      // aligned copy first.
      T* const value = m_pAt->value;
      return {m_pAt->key.Get(), value};
    }
    const_iterator& operator++() {
      ++m_pAt;
      SkipFree();
      return *this;
    }
    bool operator!=(const const_iterator& other) const { return m_pAt != other.m_pAt; }

   private:
    void SkipFree() {
      while (m_pAt != m_pEnd && m_pAt->value == nullptr) ++m_pAt;
    }
    const Slot* m_pAt;
    const Slot* m_pEnd;
  };

  // Adds the key; false (and the index unchanged) when it is there already.
  bool Insert(Lookup key, T* value) { return Place(key, value, false); }
  // Adds the key or points it at the new value.
  void Assign(Lookup key, T* value) { Place(key, value, true); }

  T* Find(Lookup key) const {
    return FindIf(key, [](const T*) { return true; });
  }

  // The first value under the key that `accept` takes.
  template <class Accept>
  T* FindIf(Lookup key, Accept accept) const {
    if (m_nCapacity == 0 || !Key::Fits(key)) return nullptr;
    for (size_t at = Key::Hash(key) & Mask();; at = (at + 1) & Mask()) {
      const Slot& slot = m_pSlots[at];
      if (slot.value == nullptr) return nullptr;
      if (slot.key.Equals(key) && accept(slot.value)) return slot.value;
    }
  }

  // Adds the value unless `same` takes a value already under the key.
  template <class Same>
  bool InsertUnless(Lookup key, T* value, Same same) {
    return Probe(key, value, [&](Slot& slot) { return same(slot.value); });
  }

  // Removes the entry of this value under the key. The entries after it in
  // its probe run move up, so none is cut off from its home slot.
  bool Erase(Lookup key, const T* value) {
    if (m_nCapacity == 0 || value == nullptr || !Key::Fits(key)) return false;
    size_t hole = Key::Hash(key) & Mask();
    for (;; hole = (hole + 1) & Mask()) {
      const Slot& slot = m_pSlots[hole];
      if (slot.value == nullptr) return false;
      if (slot.value == value && slot.key.Equals(key)) break;
    }
    for (size_t at = (hole + 1) & Mask(); m_pSlots[at].value != nullptr; at = (at + 1) & Mask()) {
      const size_t home = Key::Hash(m_pSlots[at].key.Get()) & Mask();
      if (((at - home) & Mask()) >= ((at - hole) & Mask())) {
        m_pSlots[hole] = m_pSlots[at];
        hole = at;
      }
    }
    m_pSlots[hole] = Slot{};
    --m_nSize;
    return true;
  }

  // Sizes the array for `count` keys in all.
  void Reserve(size_t count) {
    size_t capacity = m_nCapacity == 0 ? kMinCapacity : m_nCapacity;
    while (!Roomy(count, capacity)) capacity *= 2;
    if (capacity != m_nCapacity) Rehash(capacity);
  }

  void clear() {
    m_pSlots.reset();
    m_nCapacity = 0;
    m_nSize = 0;
  }
  size_t size() const { return m_nSize; }
  const_iterator begin() const { return const_iterator(m_pSlots.get(), m_pSlots.get() + m_nCapacity); }
  const_iterator end() const {
    return const_iterator(m_pSlots.get() + m_nCapacity, m_pSlots.get() + m_nCapacity);
  }

 private:
  static constexpr size_t kMinCapacity = 16;

  static bool Roomy(size_t count, size_t capacity) { return count * 8 <= capacity * 7; }
  size_t Mask() const { return m_nCapacity - 1; }

  bool Place(Lookup key, T* value, bool replace) {
    return Probe(key, value, [&](Slot& slot) {
      if (replace) slot.value = value;
      return true;
    });
  }

  // Walks the key's probe run: fills the first free slot unless `taken` says
  // a slot of the same key already holds it (then false).
  template <class Taken>
  bool Probe(Lookup key, T* value, Taken taken) {
    if (value == nullptr || !Key::Fits(key)) return false;
    Reserve(m_nSize + 1);
    for (size_t at = Key::Hash(key) & Mask();; at = (at + 1) & Mask()) {
      Slot& slot = m_pSlots[at];
      if (slot.value == nullptr) {
        Fill(slot, key, value);
        return true;
      }
      if (slot.key.Equals(key) && taken(slot)) return false;
    }
  }

  void Fill(Slot& slot, Lookup key, T* value) {
    slot.key.Set(key);
    slot.value = value;
    ++m_nSize;
  }

  void Rehash(size_t capacity) {
    std::unique_ptr<Slot[]> old = std::move(m_pSlots);
    const size_t oldCapacity = m_nCapacity;
    m_pSlots = std::make_unique<Slot[]>(capacity);
    m_nCapacity = capacity;
    for (size_t n = 0; n < oldCapacity; ++n) {
      if (old[n].value == nullptr) continue;
      for (size_t at = Key::Hash(old[n].key.Get()) & Mask();; at = (at + 1) & Mask()) {
        if (m_pSlots[at].value == nullptr) {
          m_pSlots[at] = old[n];
          break;
        }
      }
    }
  }

  std::unique_ptr<Slot[]> m_pSlots;
  size_t m_nCapacity = 0;
  size_t m_nSize = 0;
};
