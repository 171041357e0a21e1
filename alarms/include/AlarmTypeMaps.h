// The terminal's alarm flag bits and the client's alarm types, both ways.
// Filled once at program start, before any window reads them.
#pragma once

#include <map>

extern std::map<int, int> g_mapAlarmBitToType;
extern std::map<int, int> g_mapAlarmTypeToBit;

void InitAlarmTypeMaps();
// The partner of `key` in the map, or -1 when it has none.
int LookupAlarmMap(const std::map<int, int>& map, int key);
