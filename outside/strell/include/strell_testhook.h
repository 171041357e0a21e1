/* Test hook of the media library. */
#pragma once

#include "strell.h"

/* The media server that streams come from, in place of QORVI_MEDIA_SERVER
   (host:port) and of the one the platform names at login, with the proof a
   session would give: the SHA-256 (hex) of the certificate it must show and
   the token requests carry; port 0 gives them back. */
STRELL_API void StrellHookSetServer(const char* host, int port, const char* fingerprint, const char* token);
/* Frames delivered to the data callback of a stream so far. */
STRELL_API long long StrellHookFramesDelivered(int handle);
/* Pictures a playback's player has decoded and shown so far; -1 for an
   unknown handle. */
STRELL_API long long StrellHookPlaybackPictures(int handle);

/* The microphone of voice sessions: fills `count` 8 kHz mono samples and
   returns how many it gave. Null: the ALSA capture device. */
typedef int (*StrellVoiceSource)(short* samples, int count, void* user);
STRELL_API void StrellHookSetVoiceSource(StrellVoiceSource source, void* user);
/* Audio frames sent and samples received and decoded by a voice session. */
STRELL_API long long StrellHookVoiceFramesSent(int handle);
STRELL_API long long StrellHookVoiceSamplesReceived(int handle);
/* How long a playback waits for the answer to its password request (default 60 s). */
STRELL_API void StrellHookSetPasswordTimeout(int ms);
