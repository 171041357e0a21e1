/*
 * Provides the single shared CVersionsMgr, built on first use.
 */
#include "VersionsMgr.h"

CVersionsMgr* CVersionsMgr::GetInstance() {
  static CVersionsMgr instance;
  return &instance;
}
