// One process-wide instance of T, made on first use.
#pragma once

template <class T>
class xSingleInstance {
 public:
  static T& GetInstance() {
    static T instance;
    return instance;
  }

 protected:
  xSingleInstance() = default;
  ~xSingleInstance() = default;
};
