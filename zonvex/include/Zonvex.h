// The exported functions of the geofence-checker library. Every function
// answers 0 on success and 1 on failure; results go through the pointer
// arguments, which are written only on success.
#pragma once

#define ZONVEX_API extern "C" __attribute__((visibility("default")))

ZONVEX_API int LIBVORNIK_Initialize();
ZONVEX_API int LIBVORNIK_Free();
ZONVEX_API int LIBVORNIK_IsInUAE(double x, double y, unsigned char* inside);
ZONVEX_API int LIBVORNIK_CreateFenceChecker(void** checker);
ZONVEX_API int LIBVORNIK_FreeFenceChecker(void* checker);
ZONVEX_API int LIBVORNIK_ResetFence(void* checker);
ZONVEX_API int LIBVORNIK_AddFencePoint(void* checker, double x, double y, int flag);
ZONVEX_API int LIBVORNIK_IsInFence(void* checker, double x, double y, unsigned char* inside);
