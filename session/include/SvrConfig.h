// The server's capability bits, delivered with the user information. Every
// bit reads as set until then.
#pragma once

#include <atomic>

#include "StaticObject.h"

class CSvrConfig : public CStaticObject<CSvrConfig> {
 public:
  void SetFlags(const int* flags);
  int TestBit(int n) const;
  int IsMyMapSupported() const { return TestBit(0); }
  int IsBit1() const { return TestBit(1); }
  int IsStorageServerSupported() const { return TestBit(2); }
  int IsBit3() const { return TestBit(3); }

 private:
  friend class CStaticObject<CSvrConfig>;
  CSvrConfig() = default;
  std::atomic<int> m_nFlags{-1};
};
