// The receiving side of a mailbox.
#pragma once

#include "MappingBase.h"

class CMappingReader : public CMappingBase {
 public:
  ~CMappingReader() override;

  bool Close() override;
  // 0 with the message (cut to `capacity`); 1 for bad arguments, a closed
  // mailbox or an empty slot; else the wait code.
  virtual int Read(void* buffer, DWORD capacity, DWORD* length, DWORD milliseconds);
};
