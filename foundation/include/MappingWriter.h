// The sending side of a mailbox.
#pragma once

#include "MappingBase.h"

class CMappingWriter : public CMappingBase {
 public:
  ~CMappingWriter() override;

  bool Close() override;
  virtual bool Flush(DWORD milliseconds);
  // 0 when written; 1 for bad arguments or a closed mailbox; else the wait code.
  virtual int Write(const void* data, DWORD length, DWORD milliseconds);
};
