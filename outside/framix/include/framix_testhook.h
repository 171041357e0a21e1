/* Test hook of the decoder library. */
#pragma once

#include "framix.h"

/* While held, the decoder's thread takes no frame from the buffer. */
FRAMIX_API int FramixHookHoldDecoding(int decoder, int hold);
/* Pictures decoded since the stream was opened, and audio samples decoded. */
FRAMIX_API int FramixHookPicturesDecoded(int decoder);
FRAMIX_API long long FramixHookAudioSamples(int decoder);
/* Blocks until the buffer is empty and the decoder idle, or the time-out (ms) passes; 1 when idle. */
FRAMIX_API int FramixHookWaitIdle(int decoder, int timeoutMs);
