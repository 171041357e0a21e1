/*
 * Ignores stream messages and frames; these are the empty default handlers.
 */
#include "PVDataProc.h"

void CPVDataProc::DoRealMsg(int) {}

void CPVDataProc::DoRealData(const char*, int, int, int, int) {}
