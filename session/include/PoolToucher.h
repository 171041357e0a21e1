// Faults in the vehicle and device pools for the devices a scan notes, on a
// thread of its own while the scan goes on, so that the parsing threads find
// their memory ready instead of waiting for the system to clear it, and the
// scan itself is not held up clearing it.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstddef>

#include "DevListScan.h"

class CPoolToucher final : public CDevListScan::Listener {
 public:
  explicit CPoolToucher(bool withDevices);
  ~CPoolToucher();
  CPoolToucher(const CPoolToucher&) = delete;
  CPoolToucher& operator=(const CPoolToucher&) = delete;

  void OnDeviceNoted(const CDevListScan::Span&) override { m_nNoted.fetch_add(1, std::memory_order_relaxed); }
  // Once the scan is over and before the parsing threads start: the devices
  // not yet prepared for are prepared for in bulk, which costs less than
  // their first touch of fresh pages one by one.
  void Finish();
  // Once the scan is over while the parsing threads build: they make the
  // memory of the last devices themselves.
  void Stop();

 private:
  static constexpr size_t kBatch = 4096;

  static DWORD WINAPI Run(LPVOID parameter);
  void Touch();
  void PrepareFor(size_t devices);
  void End(bool prepareRest);

  const bool m_bDevices;
  std::atomic<size_t> m_nNoted{0};
  std::atomic<bool> m_bEnding{false};
  std::atomic<bool> m_bPrepareRest{false};
  HANDLE m_hThread = nullptr;
};
