// A request/reply channel for XML queries over the library's user-transparent
// data. One request is outstanding at a time; the reply is decoded on the
// owner's (UI) thread, which then hears of it through one of two callbacks.
#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "XmlRequest.h"

constexpr UINT WM_SVRQUERY_RESULT = 2024;

class CSvrQuery;
typedef void (*SvrQuerySuccessCB)(CSvrQuery* query, void* user);
typedef void (*SvrQueryFailureCB)(CSvrQuery* query, std::wstring errorText, void* user);

// The transport of one channel: the library handle and a reused send buffer.
class CUserTransChannel {
 public:
  static constexpr size_t kSendBufferSize = 1048576;
  static constexpr int kStartTries = 6;
  // The tries run on the UI thread: all of them together stay well under a second.
  static constexpr DWORD kRetryWaitMs = 50;

  using DataCB = void (*)(int type, const char* data, int length, void* owner);
  CUserTransChannel(DataCB callback, void* owner);
  ~CUserTransChannel();
  CUserTransChannel(const CUserTransChannel&) = delete;
  CUserTransChannel& operator=(const CUserTransChannel&) = delete;

  // The text as UTF-8 with a zero byte; false when it does not fit the buffer
  // or the library does not open or start it.
  bool Send(const std::wstring& text);
  bool SendRaw(const char* data, int length);
  void Close();

  static void CALLBACK OnData(int type, const char* data, int length, void* user);
  // The wait between refused starts; tests replace it.
  static std::function<void(DWORD)>& RetryWait();

 private:
  void* m_hTrans = nullptr;
  DataCB m_pCallback;
  void* m_pOwner;
  std::vector<char> m_SendBuffer;
};

class CSvrQuery {
 public:
  static constexpr int kMaxReplyBytes = 1048576;

  CSvrQuery();
  ~CSvrQuery();
  CSvrQuery(const CSvrQuery&) = delete;
  CSvrQuery& operator=(const CSvrQuery&) = delete;

  void ResetRequest();
  void SetCallbacks(SvrQuerySuccessCB success, void* successUser, SvrQueryFailureCB failure, void* failureUser);
  void SetParam(const std::wstring& key, const std::wstring& value);
  bool SendRequest(const std::wstring& action);
  xtTable* GetFirstTable() const;
  const std::vector<xtTable*>& GetTables() const { return m_vecTables; }
  int GetReplyId() const { return m_nReplyId; }
  int GetUniqueIndexPos() const { return m_nUniqueIndexPos; }
  std::wstring GetFailureText() const { return m_strFailure; }
  HWND GetNotifyWnd() const { return m_hNotifyWnd; }

  // Library thread: copies the report and posts it to the notifier window.
  void OnUserTransData(int type, const char* data, int length);
  // UI thread: decodes a reply; false for a refusal or a reply that does
  // not decode.
  bool ParseReply(const char* data, int length);

 private:
  struct Report;

  static void UserTransCB(int type, const char* data, int length, void* owner);
  static LRESULT CALLBACK NotifyWndProc(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam);
  void OnReport(const Report& report);
  void DeleteTables();
  void WriteFailureTrace(const char* data, int length);

  std::vector<xtTable*> m_vecTables;
  std::map<std::wstring, std::wstring> m_mapParams;
  std::unique_ptr<CUserTransChannel> m_pTransport;
  std::unique_ptr<CXmlReply> m_pReply;
  std::wstring m_strLastRequest;
  int m_nReplyId = 0;
  HWND m_hNotifyWnd = nullptr;
  std::wstring m_strFailure;
  SvrQuerySuccessCB m_pSuccess = nullptr;
  void* m_pSuccessUser = nullptr;
  SvrQueryFailureCB m_pFailure = nullptr;
  void* m_pFailureUser = nullptr;
  int m_nUniqueIndexPos = -1;
};
