/* The decoder library: play handles opened on the media library's decoder
   handle, and key-frame pictures. Results are 0 on success. */
#pragma once

#ifdef __cplusplus
#define FRAMIX_API extern "C" __attribute__((visibility("default")))
#else
#define FRAMIX_API extern __attribute__((visibility("default")))
#endif

/* decoderLibrary is STRELL_GetDecHandle(0); *decoder receives a non-zero play handle. */
FRAMIX_API int FRAMIX_OpenPlayHandle(void* decoderLibrary, int* decoder);
/* Decodes one H.264 key frame (Annex B, with its parameter sets) into a 24-bit
   BMP file; bmpPath is in the ANSI code page. */
FRAMIX_API int FRAMIX_IFrameToBMP(int decoder, const char* data, int length, const char* bmpPath);
FRAMIX_API int FRAMIX_ClosePlayHandle(int decoder);
