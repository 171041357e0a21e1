// The library without a server: handles, scripted results and delivery.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "wirox.h"
#include "wirox_testhook.h"

namespace {

// One handle family for the table-driven test: the name that wiroxhook::OpenHandles looks it up
// by, and its open and close. The two pointers have the plain C signatures, so a family whose open
// needs more arguments has to go through a wrapper function.
struct OpenClose {
  const char* family;
  int (*open)(void**);
  int (*close)(void*);
};

// Wrapper that fixes the extra arguments so that the open fits OpenClose::open. The values only
// have to give a valid handle, since nothing is started on it.
int OpenJson(void** handle) { return WIROX_JsonOpenDown(handle, 2, 86, 87); }
int OpenSubscribe(void** handle) { return WIROX_JsonOpenSubscribeEx(handle, 9); }
int OpenQuery(void** handle) { return WIROX_OpenAlarmQuery(handle, 0, 0); }

// MapTab stands here twice because its two opens share one close and one family name; a handle
// from either must be accepted by that close.
const OpenClose kFamilies[] = {
    {"AppInfo", WIROX_DOWNOpenAppInfo, WIROX_DOWNCloseAppInfo},
    {"UserInfo", WIROX_DEVOpenUserInfoDown, WIROX_DEVCloseUserInfoDown},
    {"DevDown", WIROX_DEVOpenDevDownEx, WIROX_DEVCloseDevDownEx},
    {"ArmShield", WIROX_DEVOpenArmShieldDown, WIROX_DEVCloseArmShieldDown},
    {"MapTab", WIROX_DEVOpenMapTabDown, WIROX_DEVCloseMapTabDown},
    {"MapTab", WIROX_DEVOpenMapTabDownEx, WIROX_DEVCloseMapTabDown},
    {"DevStatus", WIROX_DEVOpenDevStatusDown, WIROX_DEVCloseDevStatusDown},
    {"DriveStatus", WIROX_USROpenVehiDirveStatus, WIROX_USRCloseVehiDirveStatus},
    {"JsonDown", OpenJson, WIROX_JsonCloseDown},
    {"VS", WIROX_VSOpenVehiStatus, WIROX_VSCloseVehiStatus},
    {"Subscribe", OpenSubscribe, WIROX_JsonCloseSubscribe},
    {"VR", WIROX_VROpenVehiRun, WIROX_VRCloseVehiRun},
    {"VA", WIROX_VAOpenVehiAlarm, WIROX_VACloseVehiAlarm},
    {"UserTrans", WIROX_OpenUserTransparent, WIROX_CloseUserTransparent},
    {"AlarmQuery", OpenQuery, WIROX_CloseAlarmQuery},
    {"TrackFence", WIROX_VTOpenVehiTrackInFence, WIROX_VTCloseVehiTrackInFence},
};

class WiroxHookTest : public ::testing::Test {
 protected:
  // Scripts and recorded calls belong to the library, not to the fixture object, so both are
  // emptied before a test. A script with uses left would otherwise answer a call of the next test.
  void SetUp() override {
    wiroxhook::ClearResults();
    wiroxhook::ClearCalls();
  }
};

TEST_F(WiroxHookTest, EveryHandleClosesOnceAndOnlyInItsFamily) {
  for (const OpenClose& family : kFamilies) {
    SCOPED_TRACE(family.family);
    // The count is compared with its value before the open, not with zero, so handles held
    // elsewhere do not disturb the check.
    int before = wiroxhook::HandleCount();
    void* handle = nullptr;
    ASSERT_EQ(family.open(&handle), WIROX_OK);
    // The newest handle is expected last in its family's list.
    EXPECT_EQ(wiroxhook::OpenHandles(family.family).back(), handle);
    // An alarm handle serves as the foreign one. For the VA family itself it would be a rightful
    // handle and the close would succeed, so that family skips the check below.
    void* other = nullptr;
    ASSERT_EQ(WIROX_VAOpenVehiAlarm(&other), WIROX_OK);
    if (std::strcmp(family.family, "VA") != 0) {
      EXPECT_EQ(family.close(other), WIROX_ERR_HANDLE);
    }
    // This close succeeding shows that the refused close above left the foreign handle open.
    EXPECT_EQ(WIROX_VACloseVehiAlarm(other), WIROX_OK);
    EXPECT_EQ(family.close(handle), WIROX_OK);
    EXPECT_EQ(family.close(handle), WIROX_ERR_HANDLE);
    EXPECT_EQ(family.close(nullptr), WIROX_ERR_HANDLE);
    EXPECT_EQ(wiroxhook::HandleCount(), before);
  }
}

TEST_F(WiroxHookTest, ScriptedResultsReplaceTheCallForTheGivenTimes) {
  // The last argument is the number of uses: the first two starts return 7, and the third goes to
  // the library again and returns WIROX_OK.
  wiroxhook::SetResult("WIROX_StartUserTransparent", 7, 2);
  void* handle = nullptr;
  ASSERT_EQ(WIROX_OpenUserTransparent(&handle), WIROX_OK);
  EXPECT_EQ(WIROX_StartUserTransparent(handle), 7);
  EXPECT_EQ(WIROX_StartUserTransparent(handle), 7);
  EXPECT_EQ(WIROX_StartUserTransparent(handle), WIROX_OK);

  wiroxhook::SetResult("WIROX_DOWNOpenAppInfo", 5);
  void* refused = nullptr;
  EXPECT_EQ(WIROX_DOWNOpenAppInfo(&refused), 5);
  // A scripted result replaces the whole call, so no handle is made and the out pointer keeps its
  // null.
  EXPECT_EQ(refused, nullptr);
  EXPECT_EQ(WIROX_CloseUserTransparent(handle), WIROX_OK);
}

TEST_F(WiroxHookTest, CallsAreRecordedWithoutThePassword) {
  WIROX_LoginDirSvr("127.0.0.1", 1, "", "admin", "secret-word", 1);
  WIROX_LogoutDirSvr();
  std::vector<std::string> calls = wiroxhook::Calls();
  ASSERT_FALSE(calls.empty());
  // The expected entry has host, port, user and the last argument; the password is left out, and
  // so is the empty third argument. As SetUp emptied the record, the login is its first entry.
  EXPECT_EQ(calls.front(), "WIROX_LoginDirSvr 127.0.0.1 1 admin 1");
  for (const std::string& call : calls) EXPECT_EQ(call.find("secret-word"), std::string::npos);
}

// A client that logs in again and again gives its device list each time:
// the record keeps the newest calls, not every call since the start.
TEST_F(WiroxHookTest, TheCallRecordKeepsTheNewestCallsOnly) {
  void* running = nullptr;
  ASSERT_EQ(WIROX_VROpenVehiRun(&running), WIROX_OK);
  // 25 logins of 2000 adds and one update make 25 * 2001 = 50025 calls, about five times what the
  // record keeps.
  constexpr int kLogins = 25;
  constexpr int kDevices = 2000;
  for (int login = 0; login < kLogins; ++login) {
    for (int device = 0; device < kDevices; ++device) WIROX_VRAddDevice(running, device, "dev");
    WIROX_VRUpdateDeviceList(running);
  }
  WIROX_VRCloseVehiRun(running);
  const std::vector<std::string> calls = wiroxhook::Calls();
  EXPECT_EQ(calls.size(), 10000u);
  ASSERT_FALSE(calls.empty());
  // Only the start of the entry is compared, because arguments may follow the name. The newest
  // call being present shows that the old end of the record is what gets dropped.
  EXPECT_EQ(calls.back().rfind("WIROX_VRCloseVehiRun", 0), 0u) << calls.back();
}

struct Received {
  int type = -1;
  int record = 0;
  int calls = 0;
};

// Reads the record as one int, so it fits only families whose record starts with one. A null
// record, as an end message has, is stored as 0.
void OnRecord(int type, const void* record, void* user) {
  auto* received = static_cast<Received*>(user);
  received->type = type;
  received->record = record != nullptr ? *static_cast<const int*>(record) : 0;
  ++received->calls;
}

TEST_F(WiroxHookTest, RecordsReachOnlyStartedChannelsWithACallback) {
  void* handle = nullptr;
  ASSERT_EQ(WIROX_DEVOpenArmShieldDown(&handle), WIROX_OK);
  int shield = 12;
  // The three pushes open the gates one by one: no callback yet, then a callback without a start,
  // then both. Only the last one may be delivered.
  EXPECT_FALSE(wiroxhook::PushRecord(handle, WIROX_DOWN_DATA, &shield));
  Received received;
  WIROX_DEVRegArmShieldDownCB(handle, &received, OnRecord);
  EXPECT_FALSE(wiroxhook::PushRecord(handle, WIROX_DOWN_DATA, &shield));
  WIROX_DEVStartArmShieldDown(handle);
  EXPECT_TRUE(wiroxhook::PushRecord(handle, WIROX_DOWN_DATA, &shield));
  EXPECT_EQ(received.type, WIROX_DOWN_DATA);
  EXPECT_EQ(received.record, 12);
  WIROX_DEVStopArmShieldDown(handle);
  WIROX_DEVCloseArmShieldDown(handle);
  // After the close the handle is unknown, so the push is refused. The count of 1 below confirms
  // that none of the refused pushes called back.
  EXPECT_FALSE(wiroxhook::PushRecord(handle, WIROX_DOWN_FINISHED, nullptr));
  EXPECT_EQ(received.calls, 1);
}

// Hands the message pointer to the test through the void* that user points to. The message is not
// released here, so the test has to do it.
void OnReply(void* message, void* user) { *static_cast<void**>(user) = message; }

TEST_F(WiroxHookTest, AReplyReachesItsRequestOnceAndIsReleasedOnce) {
  // Taken first, so that the last check shows that exactly the messages made in this test are gone
  // again.
  int live = wiroxhook::LiveMCMessages();
  char record[580] = {};
  void* received = nullptr;
  void* request = nullptr;
  ASSERT_EQ(WIROX_MCJT809Business(record, &received, OnReply, &request), WIROX_OK);
  wiroxhook::MCMessage fields;
  fields.type = WIROX_MC_REPLY_SUCCESS;
  fields.result = 0;
  fields.idno = "10001";
  void* message = wiroxhook::MakeMCMessage(fields);
  EXPECT_TRUE(wiroxhook::PushMCReply(request, message));
  EXPECT_EQ(received, message);
  EXPECT_EQ(WIROX_MCMsgGetType(message), WIROX_MC_REPLY_SUCCESS);
  EXPECT_STREQ(WIROX_MCMsgGetIdno(message), "10001");

  // The test does not release this message itself; the live count at the end would be one too high
  // if the refused push kept it.
  void* second = wiroxhook::MakeMCMessage(fields);
  EXPECT_FALSE(wiroxhook::PushMCReply(request, second));  // one reply per request; the spare is released

  EXPECT_EQ(WIROX_MCReleaseMsg(message), WIROX_OK);
  EXPECT_EQ(WIROX_MCReleaseMsg(message), WIROX_ERR_HANDLE);
  // A getter on a released message answers null instead of reading freed fields.
  EXPECT_EQ(WIROX_MCMsgGetIdno(message), nullptr);
  EXPECT_EQ(WIROX_MCReleaseHandle(request), WIROX_OK);
  EXPECT_EQ(WIROX_MCReleaseHandle(request), WIROX_ERR_HANDLE);
  EXPECT_EQ(wiroxhook::LiveMCMessages(), live);
}

TEST_F(WiroxHookTest, AReplyToAReleasedRequestIsDroppedAndReleased) {
  int live = wiroxhook::LiveMCMessages();
  char record[580] = {};
  void* received = nullptr;
  void* request = nullptr;
  ASSERT_EQ(WIROX_MCJT809Business(record, &received, OnReply, &request), WIROX_OK);
  EXPECT_EQ(WIROX_MCReleaseHandle(request), WIROX_OK);
  // PushMCReply takes over the message even when it returns false, so there is no release here and
  // the live count must still come back to its start.
  void* message = wiroxhook::MakeMCMessage({});
  EXPECT_FALSE(wiroxhook::PushMCReply(request, message));
  EXPECT_EQ(received, nullptr);
  EXPECT_EQ(wiroxhook::LiveMCMessages(), live);
}

TEST_F(WiroxHookTest, GettersAnswerTheScriptedLoginWithoutASession) {
  wiroxhook::SetLoginInfo(42, 2, "token-1", "admin");
  EXPECT_EQ(WIROX_GetUserId(), 42);
  EXPECT_EQ(WIROX_GetSvrVersion(), 2);
  // Four bytes hold "tok" and the terminator: the seven-character token is cut to fit and the call
  // still returns WIROX_OK.
  char buffer[4];
  EXPECT_EQ(WIROX_GetSession(buffer, sizeof(buffer)), WIROX_OK);
  EXPECT_STREQ(buffer, "tok");
  EXPECT_EQ(WIROX_GetAccountName(nullptr, 10), WIROX_ERR_ARGUMENT);
  // SetUp does not reset the scripted login, so it is put back here for the tests that follow.
  wiroxhook::SetLoginInfo(0, 0, "", "");
}

// What the two login callbacks received, kept apart so that their sequences can be compared.
struct LoginEvents {
  std::vector<int> plain;
  std::vector<std::pair<int, int>> ex;  // code, data length
};

void OnPlainLogin(int code, void* user) { static_cast<LoginEvents*>(user)->plain.push_back(code); }

void OnExLogin(int code, const void*, int length, void* user) {
  static_cast<LoginEvents*>(user)->ex.push_back({code, length});
}

// The plain callback has no data, so the server status report only goes to
// the Ex callback; a login window taking it for a refusal would fail the login.
TEST_F(WiroxHookTest, TheServerStatusReportReachesOnlyTheCallbackWithData) {
  LoginEvents events;
  WIROX_RegLoginMsg(&events, OnPlainLogin);
  WIROX_RegLoginMsgEx(&events, OnExLogin);
  // The data has exactly the size of the status structure, which is where the length 52 expected
  // below comes from.
  const std::string status(sizeof(WIROX_SERVER_STATUS), 'x');
  ASSERT_TRUE(wiroxhook::PushLoginMsg(WIROX_LOGIN_SUCCESS));
  ASSERT_TRUE(wiroxhook::PushLoginMsg(WIROX_LOGIN_SERVER_STATUS, status));
  ASSERT_TRUE(wiroxhook::PushLoginMsg(WIROX_LOGIN_CONNECTING));
  // Both callbacks point at the local events object, so they are taken back before it goes out of
  // scope, and before the checks.
  WIROX_RegLoginMsg(nullptr, nullptr);
  WIROX_RegLoginMsgEx(nullptr, nullptr);
  EXPECT_EQ(events.plain, (std::vector<int>{WIROX_LOGIN_SUCCESS, WIROX_LOGIN_CONNECTING}));
  EXPECT_EQ(events.ex, (std::vector<std::pair<int, int>>{
                           {WIROX_LOGIN_SUCCESS, 0}, {WIROX_LOGIN_SERVER_STATUS, 52}, {WIROX_LOGIN_CONNECTING, 0}}));
}

}  // namespace
