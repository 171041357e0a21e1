/* The decoder library: play handles opened on the decoder library handle,
   stream decoding on the library's own threads, drawing into a window,
   pictures as files. Results are 0 on success unless said otherwise. */
#pragma once

#include "win/base.h"

#ifdef __cplusplus
#define FRAMIX_API extern "C" __attribute__((visibility("default")))
#else
#define FRAMIX_API extern __attribute__((visibility("default")))
#endif

/* Results. */
#define FRAMIX_OK 0
#define FRAMIX_ERR -1
#define FRAMIX_ERR_BUFFER_FULL -3

/* Decoder frame types (FRAMIX_GetFrmType turns network types into these). */
#define FRAMIX_FRAME_HEADER 1
#define FRAMIX_FRAME_VIDEO_I 2
#define FRAMIX_FRAME_VIDEO_P 3
#define FRAMIX_FRAME_AUDIO 4

/* Called on the decoder's thread for each picture shown: the window's device
   context (null without a window), the picture's width and height, the
   decoder frame type, the low 32 bits of its time stamp in ms, the window's
   client width and height. */
typedef void (*FRAMIX_DisplayCB)(HDC hdc, int width, int height, int frameType, int timeStamp, int windowWidth,
                                 int windowHeight, void* user);

/* The decoder library handle (the same one STRELL_GetDecHandle(0) gives). */
FRAMIX_API void* FRAMIX_GetDecHandle(void);
FRAMIX_API int FRAMIX_SetDDrawParam(void* decoderLibrary, int rgb16);
FRAMIX_API int FRAMIX_SetWaterEable(void* decoderLibrary, int enable);
/* Network frame type (0x63643000 I, 0x63643100 P, 0x63643200 audio, 1 header) to decoder frame type. */
FRAMIX_API int FRAMIX_GetFrmType(void* decoderLibrary, int networkFrameType, int* decoderFrameType);

/* decoderLibrary is FRAMIX_GetDecHandle(); *decoder receives a non-zero play handle. */
FRAMIX_API int FRAMIX_OpenPlayHandle(void* decoderLibrary, int* decoder);
FRAMIX_API int FRAMIX_ClosePlayHandle(int decoder);
/* Starts the decoder's thread; bufferBytes bounds the frames waiting for it. */
FRAMIX_API int FRAMIX_OpenStream(int decoder, int reserved1, int reserved2, int bufferBytes, int rgb16);
/* FRAMIX_ERR_BUFFER_FULL when the frame does not fit the buffer; the stream
   header goes first, with type FRAMIX_FRAME_HEADER. */
FRAMIX_API int FRAMIX_InputFrameData(int decoder, const char* data, int length, int frameType, int param4,
                                     int param5);
/* Drops every waiting frame and the decoder's state; decoding starts again at the next I-frame. */
FRAMIX_API int FRAMIX_ResetStream(int decoder);
FRAMIX_API int FRAMIX_SetPlayWnd(int decoder, HWND window);
FRAMIX_API int FRAMIX_SetDisplayCallBack(int decoder, void* user, FRAMIX_DisplayCB callback);
FRAMIX_API int FRAMIX_AdjustedWndRect(int decoder);
/* Draws the last picture again. */
FRAMIX_API int FRAMIX_FlashWnd(int decoder);

/* Stream mode 0 real time (frames shown as they are decoded), 1 smooth (shown
   at the stream's own pace); delay: the frames held back before showing, in ms. */
FRAMIX_API int FRAMIX_SetStreamMode(int decoder, int mode);
FRAMIX_API int FRAMIX_SetDelayTime(int decoder, int minMs, int maxMs);

FRAMIX_API int FRAMIX_PlaySound(int decoder);
FRAMIX_API int FRAMIX_StopSound(int decoder);
/* 0 to 100. */
FRAMIX_API int FRAMIX_SetVolume(int decoder, int volume);

/* Ranges: brightness, contrast, saturation, hue, each minimum then maximum;
   0 is the picture unchanged for all four. */
FRAMIX_API int FRAMIX_GetColorParamsRange(int* brightnessMin, int* brightnessMax, int* contrastMin, int* contrastMax,
                                          int* saturationMin, int* saturationMax, int* hueMin, int* hueMax);
FRAMIX_API int FRAMIX_SetColorParams(int decoder, int brightness, int contrast, int saturation, int hue,
                                     int reserved);
FRAMIX_API int FRAMIX_GetColorParams(int decoder, int* brightness, int* contrast, int* saturation, int* hue);
/* Four text lines drawn over the picture at picture coordinates; an empty text clears the line. */
FRAMIX_API int FRAMIX_ShowOSDText(int decoder, int line, const char* text, int x, int y, int reserved, int colour);

/* The picture shown last, at its decoded size; paths in the ANSI code page. */
FRAMIX_API int FRAMIX_CaptureBMP(int decoder, const char* bmpPath);
FRAMIX_API int FRAMIX_CaptureJPEG(int decoder, const char* jpegPath);
/* Decodes one H.264 key frame (Annex B, with its parameter sets) into a 24-bit BMP file. */
FRAMIX_API int FRAMIX_IFrameToBMP(int decoder, const char* data, int length, const char* bmpPath);
/* The file name of a recording span: ANSI, ending in ".grec", at most 259 characters. */
FRAMIX_API int FRAMIX_MakeRecName(void* decoderLibrary, const SYSTEMTIME* begin, const SYSTEMTIME* end, int channel,
                                  int recordType, char* name);
