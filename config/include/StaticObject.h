// Gives a class exactly one process-wide instance. The instance is built the
// first time it is asked for (at the latest by the first static initialiser
// that uses it) and destroyed at exit.
#pragma once

template <class T>
class CStaticObject {
 public:
  static T* GetInstance() {
    static T instance;
    return &instance;
  }

  virtual ~CStaticObject() = default;

 protected:
  CStaticObject() = default;
  CStaticObject(const CStaticObject&) = delete;
  CStaticObject& operator=(const CStaticObject&) = delete;
};
