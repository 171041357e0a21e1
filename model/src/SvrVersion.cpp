#include "SvrVersion.h"

std::atomic<int> CSvrVersion::s_nVersion{0};

void CSvrVersion::Set(int version) { s_nVersion.store(version, std::memory_order_relaxed); }
int CSvrVersion::Get() { return s_nVersion.load(std::memory_order_relaxed); }
bool CSvrVersion::IsVersion2() { return Get() == 2; }
bool CSvrVersion::IsNotVersion2() { return !IsVersion2(); }
