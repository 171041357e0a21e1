#include "PoolToucher.h"

#include "FactoryDevice.h"
#include "FactoryVehicle.h"

CPoolToucher::CPoolToucher(bool withDevices) : m_bDevices(withDevices) {
  m_hThread = CreateThread(nullptr, 0, Run, this, 0, nullptr);
}

CPoolToucher::~CPoolToucher() { Stop(); }

void CPoolToucher::Finish() { End(true); }

void CPoolToucher::Stop() { End(false); }

void CPoolToucher::End(bool prepareRest) {
  if (m_hThread == nullptr) return;
  m_bPrepareRest.store(prepareRest, std::memory_order_relaxed);
  m_bEnding.store(true, std::memory_order_release);
  WaitForSingleObject(m_hThread, INFINITE);
  CloseHandle(m_hThread);
  m_hThread = nullptr;
}

DWORD WINAPI CPoolToucher::Run(LPVOID parameter) {
  static_cast<CPoolToucher*>(parameter)->Touch();
  return 0;
}

void CPoolToucher::Touch() {
  size_t prepared = 0;
  while (!m_bEnding.load(std::memory_order_acquire)) {
    const size_t noted = m_nNoted.load(std::memory_order_relaxed);
    if (noted - prepared < kBatch) {
      Sleep(1);
      continue;
    }
    PrepareFor(noted - prepared);
    prepared = noted;
  }
  if (m_bPrepareRest.load(std::memory_order_relaxed)) PrepareFor(m_nNoted.load(std::memory_order_relaxed) - prepared);
}

void CPoolToucher::PrepareFor(size_t devices) {
  CFactoryVehicle::Prepare(static_cast<int>(devices));
  if (m_bDevices) CFactoryDevice::Prepare(static_cast<int>(devices));
}
