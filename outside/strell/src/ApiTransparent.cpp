// The transparent data calls of the media library.
#include "HandleTable.h"
#include "TransparentChannel.h"
#include "strell.h"

namespace strell {
namespace {

mediawire::HandleTable<TransparentChannel>& Channels() {
  static mediawire::HandleTable<TransparentChannel> table;
  return table;
}

template <typename Call>
int With(int handle, Call call) {
  auto channel = Channels().Find(handle);
  return channel ? call(*channel) : STRELL_ERR;
}

}  // namespace
}  // namespace strell

using strell::TransparentChannel;
using strell::With;

STRELL_API int STRELL_QTOpenQueryTransparent(int* handle, const char* idno) {
  if (!handle) return STRELL_ERR;
  *handle = 0;
  if (!idno || !*idno) return STRELL_ERR;
  *handle = strell::Channels().Add(std::make_shared<TransparentChannel>(idno));
  return STRELL_OK;
}
STRELL_API int STRELL_QTSetQueryTransparentMsgCB(int handle, void* user, STRELL_TranMsgCB callback) {
  return With(handle, [&](TransparentChannel& c) { c.SetMessageCallback(callback, user); return STRELL_OK; });
}
STRELL_API int STRELL_QTSetQueryTransparentDataCB(int handle, void* user, STRELL_TranDataCB callback) {
  return With(handle, [&](TransparentChannel& c) { c.SetDataCallback(callback, user); return STRELL_OK; });
}
STRELL_API int STRELL_QTSendTranData(int handle, const char* text) {
  if (!text) return STRELL_ERR;
  return With(handle, [&](TransparentChannel& c) { return c.Send(text) ? STRELL_OK : STRELL_ERR; });
}
STRELL_API int STRELL_QTStopQueryTransparent(int handle) {
  return With(handle, [](TransparentChannel& c) { c.Stop(); return STRELL_OK; });
}
STRELL_API int STRELL_QTCloseQueryTransparent(int handle) {
  auto channel = strell::Channels().Remove(handle);
  if (!channel) return STRELL_ERR;
  channel->Stop();
  return STRELL_OK;
}
