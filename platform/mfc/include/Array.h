// CArray: a growable array. Positions outside the array throw
// std::out_of_range rather than touching memory they do not own.
#pragma once

#include "Object.h"

#include <windows.h>

#include <stdexcept>
#include <vector>

template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray : public CObject {
 public:
  INT_PTR GetSize() const { return static_cast<INT_PTR>(m_data.size()); }
  INT_PTR GetCount() const { return GetSize(); }
  BOOL IsEmpty() const { return m_data.empty(); }
  INT_PTR GetUpperBound() const { return GetSize() - 1; }
  void SetSize(INT_PTR newSize, INT_PTR growBy = -1) { m_data.resize(newSize < 0 ? 0 : newSize); }
  void FreeExtra() { m_data.shrink_to_fit(); }
  void RemoveAll() { m_data.clear(); }

  const TYPE& GetAt(INT_PTR index) const { return m_data.at(index); }
  TYPE& GetAt(INT_PTR index) { return m_data.at(index); }
  void SetAt(INT_PTR index, ARG_TYPE element) { m_data.at(index) = element; }
  TYPE& ElementAt(INT_PTR index) { return m_data.at(index); }
  const TYPE& operator[](INT_PTR index) const { return m_data.at(index); }
  TYPE& operator[](INT_PTR index) { return m_data.at(index); }
  const TYPE* GetData() const { return m_data.data(); }
  TYPE* GetData() { return m_data.data(); }

  void SetAtGrow(INT_PTR index, ARG_TYPE element) {
    if (index >= GetSize()) SetSize(index + 1);
    SetAt(index, element);
  }
  INT_PTR Add(ARG_TYPE element) {
    m_data.push_back(TYPE(element));
    return GetUpperBound();
  }
  INT_PTR Append(const CArray& source) {
    INT_PTR first = GetSize();
    std::vector<TYPE> copy(source.m_data);
    m_data.insert(m_data.end(), copy.begin(), copy.end());
    return first;
  }
  void Copy(const CArray& source) {
    if (this != &source) m_data = source.m_data;
  }
  void InsertAt(INT_PTR index, ARG_TYPE element, INT_PTR count = 1) {
    if (index > GetSize()) SetSize(index);
    m_data.insert(m_data.begin() + index, count, TYPE(element));
  }
  void InsertAt(INT_PTR startIndex, const CArray* newArray) {
    if (startIndex > GetSize()) SetSize(startIndex);
    std::vector<TYPE> copy(newArray->m_data);
    m_data.insert(m_data.begin() + startIndex, copy.begin(), copy.end());
  }
  void RemoveAt(INT_PTR index, INT_PTR count = 1) {
    if (index < 0 || count < 0 || index + count > GetSize()) throw std::out_of_range("CArray::RemoveAt");
    m_data.erase(m_data.begin() + index, m_data.begin() + index + count);
  }

 private:
  std::vector<TYPE> m_data;
};
