// The voice calls of the media library: talk-back, listening, broadcast.
#include "HandleTable.h"
#include "Microphone.h"
#include "VoiceSession.h"
#include "strell.h"
#include "strell_testhook.h"

namespace strell {
namespace {

// One table for the three kinds: a handle names one session whatever its kind.
mediawire::HandleTable<VoiceSession>& Sessions() {
  static mediawire::HandleTable<VoiceSession> table;
  return table;
}

int Open(VoiceKind kind, const char* idno, int channel, int* handle) {
  if (!handle) return STRELL_ERR;
  *handle = 0;
  auto session = std::make_shared<VoiceSession>(kind);
  if (kind != VoiceKind::Broadcast && (!idno || !session->AddDevice(idno, channel))) return STRELL_ERR;
  *handle = Sessions().Add(std::move(session));
  return STRELL_OK;
}

template <typename Call>
int With(int handle, Call call) {
  auto session = Sessions().Find(handle);
  return session ? call(*session) : STRELL_ERR;
}

int Ok(bool done) { return done ? STRELL_OK : STRELL_ERR; }

int Close(int handle) {
  auto session = Sessions().Remove(handle);
  if (!session) return STRELL_ERR;
  session->Stop();
  return STRELL_OK;
}

}  // namespace
}  // namespace strell

using strell::VoiceKind;
using strell::VoiceSession;
using strell::With;
using strell::Ok;

STRELL_API int STRELL_TBOpenTalkback(const char* devIdno, int, int, int* handle) {
  return strell::Open(VoiceKind::Talk, devIdno, 0, handle);
}
STRELL_API int STRELL_TBSetTalkbackMsgCallBack(int handle, void* user, STRELL_VoiceMsgCB callback) {
  return With(handle, [&](VoiceSession& s) { s.SetCallback(callback, user); return STRELL_OK; });
}
STRELL_API int STRELL_TBSetTalkbackAudioCodec(int handle, int codec) {
  return With(handle, [&](VoiceSession& s) { return Ok(s.SetCodec(codec)); });
}
STRELL_API int STRELL_TBStartTalkback(int handle) {
  return With(handle, [](VoiceSession& s) { return s.Start(); });
}
STRELL_API int STRELL_TBStopTalkback(int handle) {
  return With(handle, [](VoiceSession& s) { s.Stop(); return STRELL_OK; });
}
STRELL_API int STRELL_TBCloseTalkback(int handle) { return strell::Close(handle); }
STRELL_API int STRELL_TBPlaySound(int handle, int on) {
  return With(handle, [&](VoiceSession& s) { return Ok(s.SetSound(on != 0)); });
}
STRELL_API int STRELL_TBSetVolume(int handle, int volume) {
  return With(handle, [&](VoiceSession& s) { return Ok(s.SetVolume(volume)); });
}

STRELL_API int STRELL_RAOpenRealAudio(const char* devIdno, int channel, int, int, int, int* handle) {
  if (channel < 0) return STRELL_ERR;
  return strell::Open(VoiceKind::Listen, devIdno, channel, handle);
}
STRELL_API int STRELL_RASetRAudioMsgCallBack(int handle, void* user, STRELL_VoiceMsgCB callback) {
  return STRELL_TBSetTalkbackMsgCallBack(handle, user, callback);
}
STRELL_API int STRELL_RAStartRealAudio(int handle) { return STRELL_TBStartTalkback(handle); }
STRELL_API int STRELL_RAStopRealAudio(int handle) { return STRELL_TBStopTalkback(handle); }
STRELL_API int STRELL_RACloseRealAudio(int handle) { return strell::Close(handle); }
STRELL_API int STRELL_RAPlaySound(int handle, int on) { return STRELL_TBPlaySound(handle, on); }
STRELL_API int STRELL_RASetVolume(int handle, int volume) { return STRELL_TBSetVolume(handle, volume); }

STRELL_API int STRELL_BCOpenBroadcast(int* handle) { return strell::Open(VoiceKind::Broadcast, nullptr, 0, handle); }
STRELL_API int STRELL_BCSetBroadcastMsgCallBack(int handle, void* user, STRELL_VoiceMsgCB callback) {
  return STRELL_TBSetTalkbackMsgCallBack(handle, user, callback);
}
STRELL_API int STRELL_BCAddDevice(int handle, const char* devIdno, int channel) {
  if (!devIdno || channel < 0) return STRELL_ERR;
  return With(handle, [&](VoiceSession& s) { return Ok(s.AddDevice(devIdno, channel)); });
}
STRELL_API int STRELL_BCSetAudioCodec(int handle, int codec) { return STRELL_TBSetTalkbackAudioCodec(handle, codec); }
STRELL_API int STRELL_BCStartBroadcast(int handle) { return STRELL_TBStartTalkback(handle); }
STRELL_API int STRELL_BCStopBroadcast(int handle) { return STRELL_TBStopTalkback(handle); }
STRELL_API int STRELL_BCCloseBroadcast(int handle) { return strell::Close(handle); }

STRELL_API void StrellHookSetVoiceSource(StrellVoiceSource source, void* user) { strell::SetVoiceSource(source, user); }

STRELL_API long long StrellHookVoiceFramesSent(int handle) {
  auto session = strell::Sessions().Find(handle);
  return session ? session->FramesSent() : -1;
}

STRELL_API long long StrellHookVoiceSamplesReceived(int handle) {
  auto session = strell::Sessions().Find(handle);
  return session ? session->SamplesReceived() : -1;
}
