/* The audio decoding library: turns a downloaded audio file into a WAV file. */
#pragma once

#ifdef __cplusplus
#define SONDA_API extern "C" __attribute__((visibility("default")))
#else
#define SONDA_API extern __attribute__((visibility("default")))
#endif

/* Decodes inputPath (any container FFmpeg reads, or raw G.711A at 8 kHz) into
   outputFolder/<name>.wav, 16-bit PCM at the input's rate. The folder is made
   when missing. reserved: 128. 0 = decoded; non-zero = failure. */
SONDA_API int SONDA_DecoderFile(const wchar_t* inputPath, const wchar_t* outputFolder, int reserved);
