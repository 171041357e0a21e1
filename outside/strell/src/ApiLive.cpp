// The live-stream calls of the media library.
#include "HandleTable.h"
#include "LiveStream.h"
#include "ServerAddress.h"
#include "strell.h"
#include "strell_testhook.h"

namespace strell {
namespace {

// The table is built on the first call, which C++ makes safe when several threads arrive at once.
// Every call in this file resolves its handle here.
mediawire::HandleTable<LiveStream>& LiveStreams() {
  static mediawire::HandleTable<LiveStream> table;
  return table;
}

int OpenLive(const char* devIdno, int channel, int streamType, int* handle) {
  // The result is cleared before the arguments are checked, so a refused open leaves 0, which is
  // not a valid handle.
  if (!handle) return STRELL_ERR;
  *handle = 0;
  if (!devIdno || channel < 0 || streamType < 0 || streamType > 1) return STRELL_ERR;
  *handle = LiveStreams().Add(std::make_shared<LiveStream>(devIdno, channel, streamType));
  return STRELL_OK;
}

// Runs the call on the stream behind the handle and passes its result through; an unknown handle
// gives STRELL_ERR and the call does not run.
template <typename Call>
int WithLive(int handle, Call call) {
  auto stream = LiveStreams().Find(handle);
  return stream ? call(*stream) : STRELL_ERR;
}

}  // namespace
}  // namespace strell

using strell::LiveStream;
using strell::WithLive;

STRELL_API int STRELL_OpenRealPlay(const char* devIdno, int channel, int streamType, int, int, int* handle) {
  return strell::OpenLive(devIdno, channel, streamType, handle);
}

// Takes one reserved argument more than STRELL_OpenRealPlay; both ignore cntMode and the reserved
// values, so they open the same kind of stream.
STRELL_API int STRELL_OpenRealPlay1078(const char* devIdno, int channel, int streamType, int, int, int,
                                       int* handle) {
  return strell::OpenLive(devIdno, channel, streamType, handle);
}

// The API takes user before callback while the stream takes callback first, so the two are swapped
// here.
STRELL_API int STRELL_SetRealMsgCallBack(int handle, void* user, STRELL_StreamMsgCB callback) {
  return WithLive(handle, [&](LiveStream& s) { s.SetMessageCallback(callback, user); return STRELL_OK; });
}

STRELL_API int STRELL_SetRealDataCallBack(int handle, void* user, STRELL_RealDataCB callback) {
  return WithLive(handle, [&](LiveStream& s) { s.SetDataCallback(callback, user); return STRELL_OK; });
}

STRELL_API int STRELL_StartRealPlay(int handle, int, int) {
  return WithLive(handle, [](LiveStream& s) { return s.Start() ? STRELL_OK : STRELL_ERR; });
}

STRELL_API int STRELL_StopRealPlay(int handle) {
  return WithLive(handle, [](LiveStream& s) { s.Stop(); return STRELL_OK; });
}

// The handle leaves the table first, so a second close gets STRELL_ERR; the local pointer keeps
// the stream alive until Stop has returned.
STRELL_API int STRELL_CloseRealPlay(int handle) {
  auto stream = strell::LiveStreams().Remove(handle);
  if (!stream) return STRELL_ERR;
  stream->Stop();
  return STRELL_OK;
}

STRELL_API int STRELL_PlaySound(int handle, int on) {
  return WithLive(handle, [&](LiveStream& s) { return s.SetSound(on != 0) ? STRELL_OK : STRELL_ERR; });
}

STRELL_API int STRELL_AVPlayCtrl1078(int handle, int code) {
  return WithLive(handle, [&](LiveStream& s) { return s.Control(code) ? STRELL_OK : STRELL_ERR; });
}

STRELL_API int STRELL_GetFlowRate(int handle, int* rate) {
  // Checked first because the lambda writes through the pointer. For an unknown handle the
  // caller's value stays untouched.
  if (!rate) return STRELL_ERR;
  return WithLive(handle, [&](LiveStream& s) { *rate = s.FlowRate(); return STRELL_OK; });
}

STRELL_API void StrellHookSetServer(const char* host, int port, const char* fingerprint, const char* token) {
  // The braces fill the address by position, with the token before the fingerprint, the reverse of
  // the parameter order. The port goes through unchanged, 0 included.
  strell::SetMediaServerAddress(
      {host ? host : "127.0.0.1", port, token ? token : "", fingerprint ? fingerprint : ""});
}

// An unknown handle gives -1, which sets it apart from a stream that has delivered 0 frames so
// far.
STRELL_API long long StrellHookFramesDelivered(int handle) {
  auto stream = strell::LiveStreams().Find(handle);
  return stream ? stream->FramesDelivered() : -1;
}
