/* Test hook of the media library. */
#pragma once

#include "strell.h"

/* The media server that streams come from (default 127.0.0.1:6604, or
   QORVI_MEDIA_SERVER=host:port). */
STRELL_API void StrellHookSetServer(const char* host, int port);
/* Frames delivered to the data callback of a stream so far. */
STRELL_API long long StrellHookFramesDelivered(int handle);
