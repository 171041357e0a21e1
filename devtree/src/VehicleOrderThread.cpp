/*
 * Runs an order function on a worker thread and hands its layout over once; Take waits for the
 * thread before it moves the result out.
 */
#include "VehicleOrderThread.h"

CVehicleOrderThread::CVehicleOrderThread(OrderFunction order) : m_pOrder(order) {
  m_hThread = CreateThread(nullptr, 0, Run, this, 0, nullptr);
}

CVehicleOrderThread::~CVehicleOrderThread() { Join(); }

DWORD WINAPI CVehicleOrderThread::Run(LPVOID parameter) {
  auto* self = static_cast<CVehicleOrderThread*>(parameter);
  self->m_Layout = self->m_pOrder(self->m_nVehicleCount);
  return 0;
}

void CVehicleOrderThread::Join() {
  if (m_hThread == nullptr) return;
  WaitForSingleObject(m_hThread, INFINITE);
  CloseHandle(m_hThread);
  m_hThread = nullptr;
}

bool CVehicleOrderThread::Take(Layout& layout, int& vehicleCount) {
  // The handle is null after Join, so a second Take returns false.
  if (m_hThread == nullptr) return false;
  Join();
  layout = std::move(m_Layout);
  vehicleCount = m_nVehicleCount;
  return true;
}
