// One request over the client network library's user-transparent channel
// whose answer is posted to a window: wParam 1 accepted, 0 refused or failed.
#pragma once

#include <windows.h>

#include <cstddef>

struct CUserTransSender {
  static constexpr size_t kRequestSize = 100;

  void* hChannel = nullptr;
  HWND hWnd = nullptr;
  UINT uMessage = 0;

  // Marks the device as in normal service (kind 0) or under repair (kind 1).
  void Send(int kind, int devId);
  void Stop();
  // The request text of Send in its zero-filled block.
  static void BuildStatusRequest(int kind, int devId, char (&block)[kRequestSize]);
  // What a report of the channel says of the request: 1 the platform took it,
  // 0 the library failed or the reply refuses ("@#,1," and a non-zero code),
  // -1 nothing yet (a part of the reply).
  static int JudgeAnswer(int type, const char* data, int length);
  // Library thread: the channel's answer.
  static void OnUserTransMsg(int type, const char* data, int length, void* user);
};
