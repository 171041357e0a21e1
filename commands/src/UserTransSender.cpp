#include "UserTransSender.h"

#include <cstdio>
#include <cstring>

#include "wirox.h"

namespace {

constexpr int kAnswerAccepted = 2;
constexpr int kAnswerRefused = 3;

}  // namespace

void CUserTransSender::BuildStatusRequest(int kind, int devId, char (&block)[kRequestSize]) {
  memset(block, 0, sizeof(block));
  snprintf(block, sizeof(block), "@#,1,%d,%d", kind, devId);
}

void CUserTransSender::Send(int kind, int devId) {
  Stop();
  WIROX_OpenUserTransparent(&hChannel);
  WIROX_RegUserTransparentCB(hChannel, this, &CUserTransSender::OnUserTransMsg);
  char block[kRequestSize];
  BuildStatusRequest(kind, devId, block);
  WIROX_SetUserTransData(hChannel, block, static_cast<int>(sizeof(block)));
  WIROX_StartUserTransparent(hChannel);
}

void CUserTransSender::Stop() {
  if (hChannel == nullptr) return;
  WIROX_StopUserTransparent(hChannel);
  WIROX_CloseUserTransparent(hChannel);
  hChannel = nullptr;
}

void CUserTransSender::OnUserTransMsg(int type, const char*, int, void* user) {
  const auto* sender = static_cast<const CUserTransSender*>(user);
  if (sender == nullptr || (type != kAnswerAccepted && type != kAnswerRefused)) return;
  ::PostMessageW(sender->hWnd, sender->uMessage, type == kAnswerAccepted ? 1 : 0, 0);
}
