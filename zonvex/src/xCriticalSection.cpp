/*
 * Wraps a Windows critical section; the owning thread may lock again, but must unlock as often.
 */
#include "xCriticalSection.h"

xCriticalSection::xCriticalSection() { InitializeCriticalSectionAndSpinCount(&m_cs, 4000); }

xCriticalSection::~xCriticalSection() { DeleteCriticalSection(&m_cs); }

void xCriticalSection::Lock() { EnterCriticalSection(&m_cs); }

void xCriticalSection::Unlock() { LeaveCriticalSection(&m_cs); }
