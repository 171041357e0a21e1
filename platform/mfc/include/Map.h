// CMap: a hash map walked with GetStartPosition/GetNextAssoc. Removing the
// pair just returned by GetNextAssoc keeps the walk valid.
#pragma once

#include "Object.h"
#include "Position.h"
#include "StringT.h"

#include <windows.h>

#include <functional>
#include <string_view>
#include <type_traits>
#include <vector>

template <class ARG_KEY>
inline UINT HashKey(ARG_KEY key) {
  if constexpr (std::is_convertible_v<ARG_KEY, LPCWSTR>) {
    return static_cast<UINT>(std::hash<std::wstring_view>()(static_cast<LPCWSTR>(key)));
  } else if constexpr (std::is_convertible_v<ARG_KEY, LPCSTR>) {
    return static_cast<UINT>(std::hash<std::string_view>()(static_cast<LPCSTR>(key)));
  } else if constexpr (std::is_pointer_v<std::decay_t<ARG_KEY>>) {
    return static_cast<UINT>(reinterpret_cast<uintptr_t>(key) >> 4);
  } else {
    return static_cast<UINT>(static_cast<uint64_t>(key) >> 4);
  }
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
class CMap : public CObject {
 public:
  CMap() = default;
  explicit CMap(INT_PTR) {}
  CMap(const CMap&) = delete;
  CMap& operator=(const CMap&) = delete;
  ~CMap() override { RemoveAll(); }

  INT_PTR GetCount() const { return m_count; }
  INT_PTR GetSize() const { return m_count; }
  BOOL IsEmpty() const { return m_count == 0; }
  UINT GetHashTableSize() const { return static_cast<UINT>(m_buckets.size()); }
  void InitHashTable(UINT size, BOOL = TRUE) {
    if (m_count == 0 && size > 0) m_buckets.assign(size, nullptr);
  }

  BOOL Lookup(ARG_KEY key, VALUE& value) const {
    const Assoc* assoc = Find(key);
    if (assoc == nullptr) return FALSE;
    value = assoc->value;
    return TRUE;
  }
  VALUE& operator[](ARG_KEY key) {
    if (Assoc* assoc = Find(key)) return assoc->value;
    return Insert(key)->value;
  }
  void SetAt(ARG_KEY key, ARG_VALUE value) { (*this)[key] = value; }
  BOOL RemoveKey(ARG_KEY key) {
    if (m_buckets.empty()) return FALSE;
    Assoc** link = &m_buckets[HashKey<ARG_KEY>(key) % m_buckets.size()];
    for (; *link; link = &(*link)->next) {
      if ((*link)->key == key) {
        Assoc* doomed = *link;
        *link = doomed->next;
        delete doomed;
        --m_count;
        return TRUE;
      }
    }
    return FALSE;
  }
  void RemoveAll() {
    for (Assoc*& head : m_buckets) {
      while (head) {
        Assoc* next = head->next;
        delete head;
        head = next;
      }
    }
    m_count = 0;
  }

  POSITION GetStartPosition() const { return m_count == 0 ? nullptr : ToPosition(FirstFrom(0)); }
  void GetNextAssoc(POSITION& position, KEY& key, VALUE& value) const {
    Assoc* assoc = reinterpret_cast<Assoc*>(position);
    key = assoc->key;
    value = assoc->value;
    Assoc* next = assoc->next ? assoc->next : FirstFrom(assoc->bucket + 1);
    position = ToPosition(next);
  }

 private:
  struct Assoc {
    Assoc* next;
    size_t bucket;
    KEY key;
    VALUE value;
  };
  static constexpr UINT kDefaultBuckets = 17;

  static POSITION ToPosition(Assoc* assoc) { return reinterpret_cast<POSITION>(assoc); }

  Assoc* FirstFrom(size_t bucket) const {
    for (; bucket < m_buckets.size(); ++bucket) {
      if (m_buckets[bucket]) return m_buckets[bucket];
    }
    return nullptr;
  }

  Assoc* Find(ARG_KEY key) const {
    if (m_buckets.empty()) return nullptr;
    for (Assoc* assoc = m_buckets[HashKey<ARG_KEY>(key) % m_buckets.size()]; assoc; assoc = assoc->next) {
      if (assoc->key == key) return assoc;
    }
    return nullptr;
  }

  Assoc* Insert(ARG_KEY key) {
    if (m_buckets.empty()) m_buckets.assign(kDefaultBuckets, nullptr);
    if (static_cast<size_t>(m_count) >= m_buckets.size() * 2) Rehash(m_buckets.size() * 4 + 1);
    size_t bucket = HashKey<ARG_KEY>(key) % m_buckets.size();
    Assoc* assoc = new Assoc{m_buckets[bucket], bucket, KEY(key), VALUE()};
    m_buckets[bucket] = assoc;
    ++m_count;
    return assoc;
  }

  void Rehash(size_t size) {
    std::vector<Assoc*> buckets(size, nullptr);
    for (Assoc* head : m_buckets) {
      while (head) {
        Assoc* next = head->next;
        head->bucket = HashKey<ARG_KEY>(head->key) % size;
        head->next = buckets[head->bucket];
        buckets[head->bucket] = head;
        head = next;
      }
    }
    m_buckets.swap(buckets);
  }

  std::vector<Assoc*> m_buckets;
  INT_PTR m_count = 0;
};
