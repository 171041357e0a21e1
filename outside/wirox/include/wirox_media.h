// What the session library tells the media library: the platform names its
// media server at login, and live video, voice, snapshots and recordings are
// fetched there.
#pragma once

#include "wirox.h"

// Fills `host` (a NUL-terminated text of at most size - 1 bytes) and `port`
// with the media server the platform named at the last login. Returns
// WIROX_ERR_NOT_LOGGED while no login has named one.
WIROX_API int WIROX_GetMediaSvr(char* host, int size, int* port);

// What every media request must show while the session lives: `token` gets
// the logged-in session's token and `fingerprint` the SHA-256 (lower-case
// hex) of the pinned certificate its server showed, which the media server
// must show too. Returns WIROX_ERR_NOT_LOGGED while no session is logged in
// (lost, refused or never opened): then no stream may be opened.
WIROX_API int WIROX_GetMediaPass(char* token, int tokenSize, char* fingerprint, int fingerprintSize);
