/*
 * Asks the server for a device's state over a user-transparent channel and posts the outcome to
 * hWnd as wParam 1 for accepted or 0 for refused. Send opens the channel, OnUserTransMsg judges
 * what arrives, and the channel stays open until Stop or the next Send.
 */
#include "UserTransSender.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "wirox.h"

namespace {

constexpr char kReplyPrefix[] = "@#,1,";

}  // namespace

void CUserTransSender::BuildStatusRequest(int kind, int devId, char (&block)[kRequestSize]) {
  // The whole block is sent, so the bytes after the text must be zero. Kind 1 for device 42 reads
  // "@#,1,1,42".
  memset(block, 0, sizeof(block));
  snprintf(block, sizeof(block), "@#,1,%d,%d", kind, devId);
}

// A channel that cannot open or start never answers: the window is told of
// the failure at once instead of waiting for ever.
void CUserTransSender::Send(int kind, int devId) {
  Stop();
  char block[kRequestSize];
  BuildStatusRequest(kind, devId, block);
  // The order matters: the callback and the data must be in place before the start, and the first
  // failure skips the rest.
  const bool started = WIROX_OpenUserTransparent(&hChannel) == WIROX_OK && hChannel != nullptr &&
                       WIROX_RegUserTransparentCB(hChannel, this, &CUserTransSender::OnUserTransMsg) == WIROX_OK &&
                       WIROX_SetUserTransData(hChannel, block, static_cast<int>(sizeof(block))) == WIROX_OK &&
                       WIROX_StartUserTransparent(hChannel) == WIROX_OK;
  if (started) return;
  Stop();
  ::PostMessageW(hWnd, uMessage, 0, 0);
}

void CUserTransSender::Stop() {
  if (hChannel == nullptr) return;
  WIROX_StopUserTransparent(hChannel);
  WIROX_CloseUserTransparent(hChannel);
  hChannel = nullptr;
}

// Gives 1 for accepted, 0 for refused and -1 for a notice that is not final. A finished "@#,1,0"
// gives 1, "@#,1,3" gives 0.
int CUserTransSender::JudgeAnswer(int type, const char* data, int length) {
  if (type == WIROX_USERTRANS_FAILED) return 0;
  if (type != WIROX_USERTRANS_FINISHED) return -1;
  const size_t prefix = sizeof(kReplyPrefix) - 1;
  if (data == nullptr || length <= static_cast<int>(prefix) || memcmp(data, kReplyPrefix, prefix) != 0) return 0;
  const std::string code(data + prefix, strnlen(data + prefix, static_cast<size_t>(length) - prefix));
  return code == "0" ? 1 : 0;
}

void CUserTransSender::OnUserTransMsg(int type, const char* data, int length, void* user) {
  const auto* sender = static_cast<const CUserTransSender*>(user);
  const int answer = JudgeAnswer(type, data, length);
  if (sender == nullptr || answer < 0) return;
  ::PostMessageW(sender->hWnd, sender->uMessage, static_cast<WPARAM>(answer), 0);
}
