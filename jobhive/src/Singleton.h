#pragma once

// The pools are global objects made when the library loads; the singleton base
// gives every part of the library the one instance of its pool.
template <class T>
class TSingleton {
 public:
  static T& Instance();

 protected:
  TSingleton() = default;
  ~TSingleton() = default;
};
