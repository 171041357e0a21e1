/* The display library: the picture output that the decoder library draws
   through. Results are 0 on success. */
#pragma once

#ifdef __cplusplus
#define PICTOR_API extern "C" __attribute__((visibility("default")))
#else
#define PICTOR_API extern __attribute__((visibility("default")))
#endif

/* useSdl: 1 draws through the accelerated path, 0 through the window
   system; both end in the window system here. May be called again to switch. */
PICTOR_API int PICTOR_InitializeEx(int useSdl);
PICTOR_API int PICTOR_UnInitialize(void);
/* 1 while initialised. */
PICTOR_API int PICTOR_IsInitialized(void);
