// Asks the server to give one uploaded offline file to many devices as an
// offline task and reports the outcome on the thread that made it.
#pragma once

#include <cstdint>

#include "xCallBackNotifierBase.h"

class xOffLineFileAssigner : public xCallBackNotifierBase {
 public:
  xOffLineFileAssigner() = default;
  ~xOffLineFileAssigner();

  // `idnos`: `count` slots of 32 bytes, each a zero-terminated ANSI IDNO;
  // the library copies them during the call. True when a request is open.
  bool Start(const char* idnos, int count, int fileId, int fileType);
  void Close();
  void OnNotify(WPARAM code, LPARAM parameter) override;
  void ReleaseRequest() override { Close(); }

  bool IsOpen() const { return m_hRequest != nullptr; }
  const CString& GetResult() const { return m_strText; }
  void SetFinishedCallback(NotifyCallback callback) { m_onFinished = std::move(callback); }

  int m_bSucceeded = 0;

 private:
  static void PostTaskMsg(int code, intptr_t parameter, void* user);

  void* m_hRequest = nullptr;
  NotifyCallback m_onFinished;
};
