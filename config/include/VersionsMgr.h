// The client's feature generation: callers take the newer behaviour.
#pragma once

class CVersionsMgr {
 public:
  static CVersionsMgr* GetInstance();
  virtual ~CVersionsMgr() = default;

  int IsNewVersion() const { return 1; }
};
