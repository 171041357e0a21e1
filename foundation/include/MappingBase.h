// One direction of the shared-memory channel: a one-slot mailbox in a named
// mapping (a 32-bit length, 0 when empty, then the message) with three named
// events: writable, readable and terminate.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "ChanSyncCondition.h"

class CMappingBase {
 public:
  CMappingBase() = default;
  virtual ~CMappingBase();
  CMappingBase(const CMappingBase&) = delete;
  CMappingBase& operator=(const CMappingBase&) = delete;

  virtual bool Open(const wchar_t* name, DWORD capacity, bool global);
  virtual bool Close();
  virtual bool IsOpen() { return m_hMapping != nullptr; }

  // Wakes every wait of either side on this mailbox.
  void SignalTerminate() { m_terminate.Signal(); }

 protected:
  uint32_t SlotLength() const;
  void SetSlotLength(uint32_t length);
  BYTE* Payload() const { return m_pView + sizeof(uint32_t); }

  DWORD m_dwCapacity = 0;
  BYTE* m_pView = nullptr;
  chansync::CEventCondition m_writable;
  chansync::CEventCondition m_readable;
  chansync::CEventCondition m_terminate;
  HANDLE m_hMapping = nullptr;

 private:
  bool OpenMapping(const std::wstring& name);
  bool OpenEvents(const std::wstring& name);
  void Release();
};
