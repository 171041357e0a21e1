#include "LoginThread.h"

HANDLE CLoginThread::m_hReady = nullptr;
HANDLE CLoginThread::m_hThread = nullptr;

DWORD WINAPI CLoginThread::ThreadProc(LPVOID param) {
  Runner runner = reinterpret_cast<Runner>(reinterpret_cast<void (*)()>(param));
  if (runner != nullptr) runner();
  return 0;
}

bool CLoginThread::Start(Runner runner) {
  if (m_hReady == nullptr) m_hReady = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (m_hThread != nullptr) return false;
  m_hThread = CreateThread(nullptr, 0, ThreadProc, reinterpret_cast<LPVOID>(runner), 0, nullptr);
  if (m_hThread == nullptr) return false;
  return WaitReady();
}

void CLoginThread::SetReady() {
  if (m_hReady != nullptr) SetEvent(m_hReady);
}

bool CLoginThread::WaitReady() {
  return m_hReady != nullptr && WaitForSingleObject(m_hReady, INFINITE) == WAIT_OBJECT_0;
}

bool CLoginThread::WaitEnd() {
  return m_hThread != nullptr && WaitForSingleObject(m_hThread, INFINITE) == WAIT_OBJECT_0;
}

void CLoginThread::Close() {
  if (m_hThread != nullptr) CloseHandle(m_hThread);
  if (m_hReady != nullptr) CloseHandle(m_hReady);
  m_hThread = nullptr;
  m_hReady = nullptr;
}
