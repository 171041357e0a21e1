#include <gtest/gtest.h>

#include <string>

#include "qt/HttpStub.h"
#include "qt/Loopback.h"
#include "winhttp.h"

#include <unistd.h>

namespace {

struct HttpOutcome {
  BOOL received = FALSE;
  DWORD error = 0;
  DWORD status = 0;
  std::string body;
};

// One GET the way a synchronous caller makes it: open, connect, request,
// send, receive, read by the available counts, close.
HttpOutcome Get(unsigned port, const wchar_t* path, int receiveTimeoutMs = 30000) {
  HttpOutcome outcome;
  HINTERNET session = WinHttpOpen(L"User Agent", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                                  WINHTTP_NO_PROXY_BYPASS, 0);
  EXPECT_TRUE(WinHttpSetTimeouts(session, 0, 5000, 5000, receiveTimeoutMs));
  HINTERNET connect = WinHttpConnect(session, L"127.0.0.1", static_cast<INTERNET_PORT>(port), 0);
  HINTERNET request = WinHttpOpenRequest(connect, L"GET", path, L"HTTP/1.1", WINHTTP_NO_REFERER,
                                         WINHTTP_DEFAULT_ACCEPT_TYPES, 0);
  EXPECT_TRUE(WinHttpSendRequest(request, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0));
  outcome.received = WinHttpReceiveResponse(request, nullptr);
  outcome.error = outcome.received ? 0 : GetLastError();
  if (outcome.received) {
    DWORD size = sizeof(outcome.status);
    EXPECT_TRUE(WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                                    WINHTTP_HEADER_NAME_BY_INDEX, &outcome.status, &size, WINHTTP_NO_HEADER_INDEX));
    for (DWORD available = 0; WinHttpQueryDataAvailable(request, &available) && available > 0;) {
      std::string chunk(std::min<DWORD>(available, 3), '\0');
      DWORD read = 0;
      EXPECT_TRUE(WinHttpReadData(request, chunk.data(), static_cast<DWORD>(chunk.size()), &read));
      outcome.body.append(chunk, 0, read);
    }
  }
  EXPECT_TRUE(WinHttpCloseHandle(request));
  EXPECT_TRUE(WinHttpCloseHandle(connect));
  EXPECT_TRUE(WinHttpCloseHandle(session));
  return outcome;
}

TEST(WinHttpTest, RepliesErrorsAndTimeOuts) {
  qt::HttpStub stub([](const std::string& target) -> std::string {
    if (target.rfind("/ok", 0) == 0) return qt::HttpStub::Reply(200, "{\"result\":0}");
    if (target == "/missing") return qt::HttpStub::Reply(404, "no");
    if (target == "/moved") return "HTTP/1.1 302 Found\r\nLocation: /ok\r\nContent-Length: 0\r\n\r\n";
    if (target == "/garbage") return "nonsense\r\n\r\n";
    return std::string();  // never answers
  });
  unsigned downPort = 0;
  int closed = qt::ListenOnLoopback(1, &downPort);
  close(closed);

  struct Case {
    const char* name;
    unsigned port;
    const wchar_t* path;
    BOOL received;
    DWORD error;
    DWORD status;
    const char* body;
  } cases[] = {
      {"reply", stub.Port(), L"/ok", TRUE, 0, 200, "{\"result\":0}"},
      {"status is not an error", stub.Port(), L"/missing", TRUE, 0, 404, "no"},
      {"redirect is followed", stub.Port(), L"/moved", TRUE, 0, 200, "{\"result\":0}"},
      {"not HTTP", stub.Port(), L"/garbage", FALSE, ERROR_WINHTTP_INVALID_SERVER_RESPONSE, 0, ""},
      {"no answer", stub.Port(), L"/silent", FALSE, ERROR_WINHTTP_TIMEOUT, 0, ""},
      {"server down", downPort, L"/ok", FALSE, ERROR_WINHTTP_CANNOT_CONNECT, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HttpOutcome outcome = Get(c.port, c.path, 1000);
    EXPECT_EQ(c.received, outcome.received);
    EXPECT_EQ(c.error, outcome.error);
    EXPECT_EQ(c.status, outcome.status);
    EXPECT_EQ(c.body, outcome.body);
  }
}

TEST(WinHttpTest, ObjectNameIsEscapedByDefault) {
  qt::HttpStub stub([](const std::string&) { return qt::HttpStub::Reply(200, "{}"); });
  EXPECT_TRUE(Get(stub.Port(), L"ok?t=2026-01-02 03:04:05&n=%41\x4E2D\"").received);
  EXPECT_TRUE(Get(stub.Port(), L"ok").received);
  std::vector<std::string> targets = stub.Targets();
  ASSERT_EQ(2u, targets.size());
  EXPECT_EQ("/ok?t=2026-01-02%2003:04:05&n=%41%E4%B8%AD%22", targets[0]);
  EXPECT_EQ("/ok", targets[1]);
}

TEST(WinHttpTest, HandlesAreCheckedForKindAndState) {
  HINTERNET session = WinHttpOpen(L"agent", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, nullptr, nullptr, 0);
  ASSERT_NE(nullptr, session);
  EXPECT_EQ(nullptr, WinHttpOpen(L"agent", 0, nullptr, nullptr, WINHTTP_FLAG_ASYNC));
  EXPECT_EQ(nullptr, WinHttpOpenRequest(session, L"GET", L"/", nullptr, nullptr, nullptr, 0));
  EXPECT_EQ(static_cast<DWORD>(ERROR_WINHTTP_INCORRECT_HANDLE_TYPE), GetLastError());
  EXPECT_EQ(nullptr, WinHttpConnect(session, L"bad host/x", 80, 0));
  EXPECT_EQ(static_cast<DWORD>(ERROR_WINHTTP_INVALID_URL), GetLastError());
  HINTERNET connect = WinHttpConnect(session, L"127.0.0.1", 1, 0);
  HINTERNET request = WinHttpOpenRequest(connect, L"GET", L"/", nullptr, nullptr, nullptr, 0);
  DWORD available = 0;
  EXPECT_FALSE(WinHttpQueryDataAvailable(request, &available));
  EXPECT_FALSE(WinHttpReceiveResponse(request, nullptr));
  EXPECT_EQ(static_cast<DWORD>(ERROR_WINHTTP_INCORRECT_HANDLE_STATE), GetLastError());
  EXPECT_TRUE(WinHttpCloseHandle(request));
  EXPECT_TRUE(WinHttpCloseHandle(connect));
  EXPECT_TRUE(WinHttpCloseHandle(session));
  EXPECT_FALSE(WinHttpCloseHandle(session));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_HANDLE), GetLastError());
}

}  // namespace
