#include "SvrConfig.h"

void CSvrConfig::SetFlags(const int* flags) {
  if (flags != nullptr) m_nFlags.store(*flags);
}

int CSvrConfig::TestBit(int n) const {
  const unsigned bit = static_cast<unsigned>(n) % 32u;
  return (static_cast<unsigned>(m_nFlags.load()) >> bit) & 1u;
}
