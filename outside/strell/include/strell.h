/* The media library: live and recorded streams and the shared decoder handle. */
#pragma once

#ifdef __cplusplus
#define STRELL_API extern "C" __attribute__((visibility("default")))
#else
#define STRELL_API extern __attribute__((visibility("default")))
#endif

/* The decoder library on which players open their decoders (FRAMIX_OpenPlayHandle).
   Index 0 is the process-wide decoder; other indexes give null. */
STRELL_API void* STRELL_GetDecHandle(int index);
