// The C-call steps the track, upload, device-transfer and configuration
// families share: a scripted result or the work, and starts that need a
// session.
#pragma once

#include <optional>
#include <string>

#include "ChannelCalls.h"

namespace wirox {

template <class Work>
int Call(std::optional<int> scripted, Work&& work) {
  return scripted ? *scripted : work();
}

// Starts a channel of a family that talks to the server: without a session
// there is nothing to start.
int StartWithSession(void* handle, Family family);

// Stops a channel and waits for a callback in progress on another thread,
// so that none comes after the call.
int StopAndWait(void* handle, Family family);

// A wide path as a native one; an ANSI path is first read in the process's code page.
std::string NativePath(const wchar_t* path);
std::string NativePathAnsi(const char* path);

// Parameters of the family's channel, made on first use.
template <class Params>
Params& ParamsOf(Channel& channel) {
  if (!channel.params) channel.params = std::make_shared<Params>();
  return static_cast<Params&>(*channel.params);
}

}  // namespace wirox
