/*
 * Wraps a critical section that spins briefly before sleeping, which suits short holds. The owning
 * thread may lock it again but must unlock as many times.
 */
#include "xCriticalSection.h"

#include <cstring>

namespace {
constexpr DWORD kSpinCount = 4000;
}

xCriticalSection::xCriticalSection() {
  std::memset(&m_cs, 0, sizeof(m_cs));
  if (!InitializeCriticalSectionAndSpinCount(&m_cs, kSpinCount)) {
    InitializeCriticalSection(&m_cs);
    SetCriticalSectionSpinCount(&m_cs, kSpinCount);
  }
}

xCriticalSection::~xCriticalSection() { DeleteCriticalSection(&m_cs); }

void xCriticalSection::Lock() { EnterCriticalSection(&m_cs); }

void xCriticalSection::Unlock() { LeaveCriticalSection(&m_cs); }
