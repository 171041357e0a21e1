// The remote playback calls of the media library.
#include "HandleTable.h"
#include "PlaybackSession.h"
#include "strell.h"
#include "strell_testhook.h"

namespace strell {
namespace {

// Built on first use and shared by all playback calls. One entry serves both a playback and a span
// download, since PlaybackSession has the methods for the two.
mediawire::HandleTable<PlaybackSession>& Playbacks() {
  static mediawire::HandleTable<PlaybackSession> table;
  return table;
}

// Looks the session up and returns what the call returns, or STRELL_ERR without running it when
// the handle is unknown.
template <typename Call>
int With(int handle, Call call) {
  auto session = Playbacks().Find(handle);
  return session ? call(*session) : STRELL_ERR;
}

// Turns the yes or no of methods such as Pause, SetSpeed and Seek into a result code. Methods that
// already give a code, such as StartPlay or Capture, are returned without it.
int Done(bool ok) { return ok ? STRELL_OK : STRELL_ERR; }

// Common path of both start calls: checks the arguments, gathers them in one PlayRequest and hands
// that to the session. endMs, window and bufferBytes are not checked here but reach StartPlay as
// given.
int Start(int handle, const RecFileInfo* file, int channel, int beginMs, int endMs, int iframeOnly, HWND window,
          int bufferBytes) {
  if (!file || channel < 0 || beginMs < 0) return STRELL_ERR;
  PlayRequest request;
  // The record is copied into the request, so the request does not point into the caller's memory.
  request.file = *file;
  request.channel = channel;
  request.beginMs = beginMs;
  request.endMs = endMs;
  request.iframeOnly = iframeOnly != 0;
  request.window = window;
  request.bufferBytes = bufferBytes;
  // The lambda refers to the local request, which is sound because With runs it before returning.
  return With(handle, [&](PlaybackSession& s) { return s.StartPlay(request); });
}

}  // namespace
}  // namespace strell

using strell::PlaybackSession;
using strell::With;
using strell::Done;

// Only creates the session; which recording it works on is named later, by a start call or
// STRELL_PBStartDown.
STRELL_API int STRELL_PBOpenPlayBack(int* handle) {
  if (!handle) return STRELL_ERR;
  *handle = strell::Playbacks().Add(std::make_shared<PlaybackSession>());
  return STRELL_OK;
}
STRELL_API int STRELL_PBSetPlayMsgCallBack(int handle, void* user, STRELL_PlayMsgCB callback) {
  return With(handle, [&](PlaybackSession& s) { s.SetMessageCallback(callback, user); return STRELL_OK; });
}
STRELL_API int STRELL_PBSetUsrDataCallBack(int handle, void* user, STRELL_PlayDataCB callback) {
  return With(handle, [&](PlaybackSession& s) { s.SetDataCallback(callback, user); return STRELL_OK; });
}
// The same start as STRELL_PBStartPlaybackEx with a bufferBytes of 0; the rgb16 argument is
// ignored in both.
STRELL_API int STRELL_PBStartPlayback(int handle, const RecFileInfo* file, int channel, int beginMs, int endMs,
                                      int iframeOnly, HWND window, int) {
  return strell::Start(handle, file, channel, beginMs, endMs, iframeOnly, window, 0);
}
STRELL_API int STRELL_PBStartPlaybackEx(int handle, const RecFileInfo* file, int channel, int beginMs, int endMs,
                                        int iframeOnly, HWND window, int, int bufferBytes) {
  return strell::Start(handle, file, channel, beginMs, endMs, iframeOnly, window, bufferBytes);
}
// Ends the playback only. A span download on the same handle has its own stop, STRELL_PBStopDown.
STRELL_API int STRELL_PBStopPlayback(int handle) {
  return With(handle, [](PlaybackSession& s) { s.StopPlay(); return STRELL_OK; });
}
// Once removed, the handle is unknown to later calls, while the local pointer still holds the
// session. Both kinds of work are stopped because either may have been started on it.
STRELL_API int STRELL_PBClosePlayback(int handle) {
  auto session = strell::Playbacks().Remove(handle);
  if (!session) return STRELL_ERR;
  session->StopPlay();
  session->StopDown();
  return STRELL_OK;
}
STRELL_API int STRELL_PBPause(int handle, int pause) {
  return With(handle, [&](PlaybackSession& s) { return Done(s.Pause(pause != 0)); });
}
STRELL_API int STRELL_PBSetPlayFast(int handle, int level) {
  return With(handle, [&](PlaybackSession& s) { return Done(s.SetSpeed(level)); });
}
STRELL_API int STRELL_PBSetIFrameBack(int handle, int level) {
  return With(handle, [&](PlaybackSession& s) { return Done(s.SetIFrameBack(level)); });
}
STRELL_API int STRELL_PBSetBackTimes(int handle, int value) {
  return With(handle, [&](PlaybackSession& s) { return Done(s.SetSlow(value)); });
}
STRELL_API int STRELL_PBSetPlayIFrame(int handle, int on) {
  return With(handle, [&](PlaybackSession& s) { return Done(s.SetIFrameOnly(on != 0)); });
}
// SetPlayType reports nothing back, so a known handle gives STRELL_OK whatever the type; the same
// holds for the mode and speed of STRELL_PBSetPlayParam.
STRELL_API int STRELL_PBSetPlayType(int handle, int type) {
  return With(handle, [&](PlaybackSession& s) { s.SetPlayType(type); return STRELL_OK; });
}
STRELL_API int STRELL_PBSetPlayParam(int handle, int mode, int speed) {
  return With(handle, [&](PlaybackSession& s) { s.SetPlayParam1078(mode, speed); return STRELL_OK; });
}
STRELL_API int STRELL_PBPlaySound(int handle, int on) {
  return With(handle, [&](PlaybackSession& s) { return s.SetSound(on != 0); });
}
STRELL_API int STRELL_PBSetVolume(int handle, int volume) {
  return With(handle, [&](PlaybackSession& s) { return s.SetVolume(volume); });
}
STRELL_API int STRELL_PBSetPlayTime(int handle, int ms) {
  return With(handle, [&](PlaybackSession& s) { return Done(s.Seek(ms)); });
}
// A null pointer is refused before the lookup, as the lambda writes through it; with an unknown
// handle *ms keeps its old value.
STRELL_API int STRELL_PBGetPlayTime(int handle, int* ms) {
  if (!ms) return STRELL_ERR;
  return With(handle, [&](PlaybackSession& s) { *ms = s.PlayTimeMs(); return STRELL_OK; });
}
STRELL_API int STRELL_PBGetFlowRate(int handle, int* rate) {
  if (!rate) return STRELL_ERR;
  return With(handle, [&](PlaybackSession& s) { *rate = s.KBytePerSecond(); return STRELL_OK; });
}
STRELL_API int STRELL_PBCaptureBMP(int handle, const char* bmpPath) {
  if (!bmpPath) return STRELL_ERR;
  return With(handle, [&](PlaybackSession& s) { return s.Capture(bmpPath); });
}
STRELL_API int STRELL_PBAdjustedWndRect(int handle) {
  return With(handle, [](PlaybackSession& s) { return s.AdjustWindow(); });
}
// Meant to be called from another thread than the one waiting for the password. The result says
// only that the handle was known, not that the device accepted the password.
STRELL_API int STRELL_PBSetPassword(int handle, const char* password) {
  if (!password) return STRELL_ERR;
  return With(handle, [&](PlaybackSession& s) { s.SetPassword(password); return STRELL_OK; });
}
// Applies the same limits to channel and beginMs as a playback start, and also needs a local path.
// Both reserved arguments are ignored, and StartDown's own code is returned.
STRELL_API int STRELL_PBStartDown(int handle, const RecFileInfo* file, int channel, int beginMs, int endMs, int,
                                  const char* localPath, int) {
  if (!file || !localPath || channel < 0 || beginMs < 0) return STRELL_ERR;
  return With(handle, [&](PlaybackSession& s) { return s.StartDown(*file, channel, beginMs, endMs, localPath); });
}
STRELL_API int STRELL_PBStopDown(int handle) {
  return With(handle, [](PlaybackSession& s) { s.StopDown(); return STRELL_OK; });
}
STRELL_API int STRELL_PBGetDownTime(int handle, int* ms) {
  if (!ms) return STRELL_ERR;
  return With(handle, [&](PlaybackSession& s) { *ms = s.DownTimeMs(); return STRELL_OK; });
}

STRELL_API long long StrellHookPlaybackPictures(int handle) {
  auto session = strell::Playbacks().Find(handle);
  return session ? session->PicturesShown() : -1;
}
