// CList: a doubly linked list walked with POSITION values.
#pragma once

#include "Object.h"
#include "Position.h"

#include <windows.h>

template <class TYPE, class ARG_TYPE = const TYPE&>
class CList : public CObject {
 public:
  CList() = default;
  explicit CList(INT_PTR) {}
  CList(const CList&) = delete;
  CList& operator=(const CList&) = delete;
  ~CList() override { RemoveAll(); }

  INT_PTR GetCount() const { return m_count; }
  INT_PTR GetSize() const { return m_count; }
  BOOL IsEmpty() const { return m_count == 0; }

  TYPE& GetHead() { return m_head->data; }
  const TYPE& GetHead() const { return m_head->data; }
  TYPE& GetTail() { return m_tail->data; }
  const TYPE& GetTail() const { return m_tail->data; }
  POSITION GetHeadPosition() const { return ToPosition(m_head); }
  POSITION GetTailPosition() const { return ToPosition(m_tail); }

  TYPE& GetNext(POSITION& position) {
    Node* node = ToNode(position);
    position = ToPosition(node->next);
    return node->data;
  }
  const TYPE& GetNext(POSITION& position) const {
    Node* node = ToNode(position);
    position = ToPosition(node->next);
    return node->data;
  }
  TYPE& GetPrev(POSITION& position) {
    Node* node = ToNode(position);
    position = ToPosition(node->prev);
    return node->data;
  }
  TYPE& GetAt(POSITION position) { return ToNode(position)->data; }
  const TYPE& GetAt(POSITION position) const { return ToNode(position)->data; }
  void SetAt(POSITION position, ARG_TYPE element) { ToNode(position)->data = element; }

  POSITION AddHead(ARG_TYPE element) { return InsertBefore(GetHeadPosition(), element); }
  POSITION AddTail(ARG_TYPE element) { return InsertAfter(GetTailPosition(), element); }
  void AddTail(const CList* other) {
    for (Node* node = other->m_head; node; node = node->next) AddTail(node->data);
  }
  void AddHead(const CList* other) {
    for (Node* node = other->m_tail; node; node = node->prev) AddHead(node->data);
  }

  POSITION InsertBefore(POSITION position, ARG_TYPE element) {
    Node* next = position ? ToNode(position) : m_head;
    Node* node = new Node{next ? next->prev : m_tail, next, TYPE(element)};
    Link(node);
    return ToPosition(node);
  }
  POSITION InsertAfter(POSITION position, ARG_TYPE element) {
    Node* prev = position ? ToNode(position) : m_tail;
    Node* node = new Node{prev, prev ? prev->next : m_head, TYPE(element)};
    Link(node);
    return ToPosition(node);
  }

  TYPE RemoveHead() {
    TYPE value = m_head->data;
    RemoveAt(GetHeadPosition());
    return value;
  }
  TYPE RemoveTail() {
    TYPE value = m_tail->data;
    RemoveAt(GetTailPosition());
    return value;
  }
  void RemoveAt(POSITION position) {
    Node* node = ToNode(position);
    (node->prev ? node->prev->next : m_head) = node->next;
    (node->next ? node->next->prev : m_tail) = node->prev;
    delete node;
    --m_count;
  }
  void RemoveAll() {
    while (m_head) RemoveAt(GetHeadPosition());
  }

  POSITION Find(ARG_TYPE value, POSITION startAfter = nullptr) const {
    Node* node = startAfter ? ToNode(startAfter)->next : m_head;
    for (; node; node = node->next) {
      if (node->data == value) return ToPosition(node);
    }
    return nullptr;
  }
  POSITION FindIndex(INT_PTR index) const {
    if (index < 0 || index >= m_count) return nullptr;
    Node* node = m_head;
    while (index-- > 0) node = node->next;
    return ToPosition(node);
  }

 private:
  struct Node {
    Node* prev;
    Node* next;
    TYPE data;
  };

  static POSITION ToPosition(Node* node) { return reinterpret_cast<POSITION>(node); }
  static Node* ToNode(POSITION position) { return reinterpret_cast<Node*>(position); }

  void Link(Node* node) {
    (node->prev ? node->prev->next : m_head) = node;
    (node->next ? node->next->prev : m_tail) = node;
    ++m_count;
  }

  Node* m_head = nullptr;
  Node* m_tail = nullptr;
  INT_PTR m_count = 0;
};
