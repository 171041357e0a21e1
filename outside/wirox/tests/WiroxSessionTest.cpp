// The library against qorvi-sim on a free loopback port: login, pinning,
// downloads, pushes, user-transparent queries, MC requests and lost
// connections, through the C API.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <fstream>
#include <mutex>

#include <iconv.h>
#include <rapidjson/document.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include "Fleet.h"
#include "Inbox.h"
#include "PushBatch.h"
#include "ScramSha256.h"
#include "SimServer.h"
#include "TaskDesk.h"
#include "WireFrame.h"
#include "WiroxSimTest.h"
#include "qw/Platform.h"
#include "wirox.h"
#include "wirox_media.h"
#include "wirox_testhook.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The password the generated fleet is made with, and the one Login uses by default. Its capital
// letters matter: the control command test sends it in lower case as a wrong password.
constexpr const char* kPassword = "Gr33n-Harbour";


// An owned copy of what one callback received, since the test reads it later on its own thread.
// What type holds depends on the callback that filled it: a record type, or for subscriptions and
// alarms the length in bytes.
struct TypedRecord {
  int type;
  std::string bytes;
};

// Copies one fixed-size record into the Inbox passed as user. Size must be the exact size of the
// family's record: too large reads past its end, too small cuts off fields. An end message has no
// record and gives empty bytes.
template <size_t Size>
void OnTyped(int type, const void* record, void* user) {
  static_cast<Inbox<TypedRecord>*>(user)->Put(
      {type, record != nullptr ? std::string(static_cast<const char*>(record), Size) : std::string()});
}

// Device-list records differ in size by type.
void OnDevice(int type, const void* record, void* user) {
  // The callback gets no length, so the size has to be derived from the type. A type that is none
  // of the three, such as the end marker, gets 0 and thus empty bytes.
  size_t size = type == WIROX_DEV_VEHICLE ? 856 : type == WIROX_DEV_GROUP ? 104 : type == WIROX_DEV_DEVICE ? 960 : 0;
  static_cast<Inbox<TypedRecord>*>(user)->Put(
      {type, record != nullptr ? std::string(static_cast<const char*>(record), size) : std::string()});
}

// The text is copied by its length and not up to a terminator; a message without text, such as the
// end of a download, becomes an empty string.
void OnJson(int type, const char* json, int length, void* user) {
  static_cast<Inbox<TypedRecord>*>(user)->Put({type, json != nullptr ? std::string(json, length) : std::string()});
}

// Puts the length in the type field, so a test can tell a binary record by its size, for instance
// 1252 for a position record.
void OnSubscribe(const char* data, int length, void* user) {
  static_cast<Inbox<TypedRecord>*>(user)->Put({length, std::string(data, length)});
}

// Missing data is replaced by an empty text, which holds only while the length that comes with it
// is 0.
void OnUserTrans(int type, const char* data, int length, void* user) {
  static_cast<Inbox<TypedRecord>*>(user)->Put({type, std::string(data != nullptr ? data : "", length)});
}

// Passes on the message pointer itself, without a copy. Whoever takes it from the Inbox owns it
// and has to call WIROX_MCReleaseMsg, or the live message count stays too high.
void OnMC(void* message, void* user) { static_cast<Inbox<void*>*>(user)->Put(message); }

// Reads four bytes in the machine's byte order. memcpy is used because a field inside the string
// need not be aligned for an int; offset + 4 must lie within the bytes.
int32_t IntAt(const std::string& bytes, size_t offset) {
  int32_t value;
  std::memcpy(&value, bytes.data() + offset, 4);
  return value;
}

// Reads a NUL-terminated text field that starts at offset. A field that fills the record up to its
// end is still ended by the string's own terminator; offset must not lie beyond the end.
std::string TextAt(const std::string& bytes, size_t offset) { return std::string(bytes.c_str() + offset); }

class WiroxSessionTest : public WiroxSimTest {
 protected:
  // The scratch directory and the fleet come before the simulator, and the login callback is
  // registered before a login can report. A test that changes fleet_ later has to reset sim_ and
  // call StartSim again.
  void SetUp() override {
    OpenScratch("wirox-session");
    fleet_ = qorvisim::Fleet::Generate(12, 5, kPassword);
    LoginCodes().Clear();
    WIROX_RegLoginMsg(nullptr, OnLogin);
    StartSim();
  }

  // Port 0 lets the system choose a free port. A test that brings a lost server back passes the
  // old port, so that the client finds it at the same address.
  void StartSim(unsigned short port = 0) { WiroxSimTest::StartSim(QuietSimOptions(port)); }

  // Logs in and waits for the outcome. WIROX_OK from the call only means that the attempt began;
  // the result comes through the login callback. Old codes are cleared first so that none is taken
  // for this login's, and -100 stands for no code arriving in time.
  int Login(const char* user = "admin", const char* password = kPassword) {
    LoginCodes().Clear();
    EXPECT_EQ(WIROX_LoginDirSvr("127.0.0.1", sim_->Port(), "", user, password, 1), WIROX_OK);
    return LoginCodes().Take().value_or(-100);
  }

  // Runs one download of a record family to its end; the records by type.
  template <size_t Size>
  std::vector<TypedRecord> Download(int (*open)(void**), int (*reg)(void*, void*, FUNTypedDataCB),
                                    int (*start)(void*), int (*close)(void*), FUNTypedDataCB callback = OnTyped<Size>) {
    // The inbox is a local that the callback writes to, so the handle must be closed before the
    // function returns.
    Inbox<TypedRecord> inbox;
    void* handle = nullptr;
    EXPECT_EQ(open(&handle), WIROX_OK);
    reg(handle, &inbox, callback);
    EXPECT_EQ(start(handle), WIROX_OK);
    std::vector<TypedRecord> records;
    // Take gives nothing when its wait runs out, so a download that never ends leaves the loop
    // too, and its list then has no end marker at the back.
    while (auto record = inbox.Take()) {
      if (record->type == WIROX_DOWN_FINISHED || record->type == WIROX_DOWN_FAILED) {
        // The end marker is kept in the list, so callers expect one entry more than there are data
        // records: one application record gives a size of 2.
        records.push_back(*record);
        break;
      }
      records.push_back(*record);
    }
    close(handle);
    return records;
  }

  // Sends one XML request over a user-transparent channel of its own and returns the reply text. A
  // failure and a missing reply both give an empty string, so a caller's search for a status code
  // fails rather than crashes.
  std::string Query(const std::string& xml) {
    Inbox<TypedRecord> inbox;
    void* handle = nullptr;
    WIROX_OpenUserTransparent(&handle);
    WIROX_RegUserTransparentCB(handle, &inbox, OnUserTrans);
    // The length counts the terminating NUL, so the server gets the text with its end.
    WIROX_SetUserTransData(handle, xml.c_str(), static_cast<int>(xml.size() + 1));
    EXPECT_EQ(WIROX_StartUserTransparent(handle), WIROX_OK);
    auto reply = inbox.Take();
    WIROX_StopUserTransparent(handle);
    WIROX_CloseUserTransparent(handle);
    return reply && reply->type == WIROX_USERTRANS_FINISHED ? reply->bytes : std::string();
  }
};

TEST_F(WiroxSessionTest, LoginResultCodes) {
  struct Case {
    const char* name;
    const char* user;
    const char* password;
    // 0 lets the simulator judge the name and password itself; any other value is the result it is
    // told to give, even though the credentials are right.
    int injected;
    int code;
  } cases[] = {
      {"right password", "admin", kPassword, 0, WIROX_LOGIN_SUCCESS},
      {"wrong password", "admin", "Gr33n-Harbour!", 0, WIROX_LOGIN_PASSWORD_ERROR},
      {"unknown user", "nobody", kPassword, 0, WIROX_LOGIN_USER_ERROR},
      {"disabled account", "admin", kPassword, WIROX_LOGIN_DISABLED, WIROX_LOGIN_DISABLED},
      {"too old a client", "admin", kPassword, WIROX_LOGIN_CLIENT_TOO_OLD, WIROX_LOGIN_CLIENT_TOO_OLD},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim_->Update([&](qorvisim::SimSettings& s) { s.loginResult = c.injected; });
    EXPECT_EQ(Login(c.user, c.password), c.code);
    if (c.code == WIROX_LOGIN_SUCCESS) {
      char session[64];
      WIROX_GetSession(session, sizeof(session));
      // A lower bound on the token's length only; its content changes from login to login.
      EXPECT_GE(std::strlen(session), 32u);
      char account[64];
      WIROX_GetAccountName(account, sizeof(account));
      EXPECT_STREQ(account, "admin");
      EXPECT_EQ(WIROX_GetSvrVersion(), 1);
    }
    // Ends the session, or the failed attempt, so that the next case starts without one.
    WIROX_LogoutDirSvr();
  }
  LoginCodes().Clear();
  // A port without a server: the call itself still returns WIROX_OK, and the failure arrives as a
  // code through the callback, as a refusal by the server does.
  EXPECT_EQ(WIROX_LoginDirSvr("127.0.0.1", 1, "", "admin", kPassword, 1), WIROX_OK);
  EXPECT_EQ(LoginCodes().Take().value_or(-100), WIROX_LOGIN_NET_FAILED);
}

TEST_F(WiroxSessionTest, TheMediaServerIsTheOneTheLastLoginNamed) {
  struct Case {
    const char* name;
    std::string host;
    int port;
    int result;
    // The host the library should report. For an unusable name it is the address the client itself
    // connected to, here 127.0.0.1.
    const char* named;
  } cases[] = {
      {"a host and a port", "192.0.2.7", 7104, WIROX_OK, "192.0.2.7"},
      {"every address: the one the client reached", "0.0.0.0", 7105, WIROX_OK, "127.0.0.1"},
      {"no host: the session's", "", 7106, WIROX_OK, "127.0.0.1"},
      {"an over-long host: the session's", std::string(300, 'm'), 7107, WIROX_OK, "127.0.0.1"},
      {"none named", "192.0.2.7", 0, WIROX_ERR_NOT_LOGGED, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim_->Update([&](qorvisim::SimSettings& s) {
      s.mediaHost = c.host;
      s.mediaPort = c.port;
    });
    ASSERT_EQ(Login(), WIROX_LOGIN_SUCCESS);
    // Values that no case expects, so an output the call did not write is noticed.
    char host[64] = "unchanged";
    int port = -1;
    EXPECT_EQ(WIROX_GetMediaSvr(host, sizeof(host), &port), c.result);
    if (c.result == WIROX_OK) {
      EXPECT_STREQ(host, c.named);
      EXPECT_EQ(port, c.port);
    }
    WIROX_LogoutDirSvr();
  }
  sim_->Update([](qorvisim::SimSettings& s) { s.mediaPort = 7108; });
  ASSERT_EQ(Login(), WIROX_LOGIN_SUCCESS);
  char tiny[4];
  int port = -1;
  // Unlike WIROX_GetSession, which cuts a token to the buffer, this call refuses a buffer that is
  // too small.
  EXPECT_EQ(WIROX_GetMediaSvr(tiny, sizeof(tiny), &port), WIROX_ERR_ARGUMENT) << "no cut host names";
  EXPECT_EQ(WIROX_GetMediaSvr(nullptr, 64, &port), WIROX_ERR_ARGUMENT);
}

// Streams are vouched for by the live session only: its token and the
// certificate its server showed, gone with the session.
TEST_F(WiroxSessionTest, TheMediaPassIsTheLiveSessionsTokenAndPinnedCertificate) {
  char token[128] = {};
  char fingerprint[128] = {};
  // Without a login there is neither a token nor a certificate to vouch with.
  EXPECT_EQ(WIROX_GetMediaPass(token, sizeof(token), fingerprint, sizeof(fingerprint)), WIROX_ERR_NOT_LOGGED);
  ASSERT_EQ(Login(), WIROX_LOGIN_SUCCESS);
  ASSERT_EQ(WIROX_GetMediaPass(token, sizeof(token), fingerprint, sizeof(fingerprint)), WIROX_OK);
  char session[128] = {};
  WIROX_GetSession(session, sizeof(session));
  EXPECT_STREQ(token, session);
  // The pins file has one line for each server: the endpoint, a space and the certificate's
  // fingerprint. The directory is fresh, so its first line is the one this login wrote.
  std::ifstream pins(dir_ / "pins");
  std::string endpoint, pinned;
  pins >> endpoint >> pinned;
  EXPECT_EQ(fingerprint, pinned);
  WIROX_LogoutDirSvr();
  EXPECT_EQ(WIROX_GetMediaPass(token, sizeof(token), fingerprint, sizeof(fingerprint)), WIROX_ERR_NOT_LOGGED);
}

TEST_F(WiroxSessionTest, FailedLoginsFromOneAddressAreAnsweredEverLaterUntilOneSucceeds) {
  sim_->Update([](qorvisim::SimSettings& s) { s.failedLoginDelayMs = 150; });
  // Measures from the login call to the end of the logout. Only lower bounds are checked against
  // it, so a slow machine cannot make the test fail.
  const auto timed = [&](const char* password, int code) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Login("admin", password), code);
    WIROX_LogoutDirSvr();
    return std::chrono::steady_clock::now() - start;
  };
  // The wait grows by 150 ms with each failure in a row: 1 * 150, 2 * 150, 3 * 150.
  EXPECT_GE(timed("Gr33n-Harbour!", WIROX_LOGIN_PASSWORD_ERROR), 150ms);
  EXPECT_GE(timed("Gr33n-Harbour!", WIROX_LOGIN_PASSWORD_ERROR), 300ms);
  EXPECT_GE(timed("Gr33n-Harbour!", WIROX_LOGIN_PASSWORD_ERROR), 450ms);
  EXPECT_EQ(sim_->FailedLogins("127.0.0.1"), 3);
  timed(kPassword, WIROX_LOGIN_SUCCESS);
  // After the successful login the count starts again, so this failure waits 150 ms and not 600.
  EXPECT_GE(timed("Gr33n-Harbour!", WIROX_LOGIN_PASSWORD_ERROR), 150ms);
  EXPECT_EQ(sim_->FailedLogins("127.0.0.1"), 1) << "a login that succeeded starts the count again";
}

TEST_F(WiroxSessionTest, ThePasswordCrossesNeitherTheWireNorTheLog) {
  // Both ends capture, so the search covers what the client sent and received as well as what the
  // server got.
  wiroxhook::SetWireCapture(true);
  sim_->SetCapture(true);
  ASSERT_EQ(Login(), WIROX_LOGIN_SUCCESS);
  char session[64];
  WIROX_GetSession(session, sizeof(session));
  std::vector<std::string> seen = wiroxhook::WireMessages();
  for (const std::string& line : sim_->Received()) seen.push_back(line);
  // Makes sure that there was something to search; with empty captures the loops below would pass
  // without checking anything.
  ASSERT_GT(seen.size(), 3u);
  for (const std::string& line : seen) EXPECT_EQ(line.find(kPassword), std::string::npos) << line;
  for (const std::string& line : wiroxhook::LogLines()) {
    EXPECT_EQ(line.find(kPassword), std::string::npos) << line;
    // The session token may travel on the wire, so it is looked for in the log only.
    EXPECT_EQ(line.find(session), std::string::npos) << line;
  }
  // The capture switch belongs to the library and outlasts this test, so it is turned off again.
  wiroxhook::SetWireCapture(false);
}

TEST_F(WiroxSessionTest, AChangedCertificateIsRefusedUntilItsPinIsRemoved) {
  std::string endpoint = "127.0.0.1:" + std::to_string(sim_->Port());
  {
    // A pin for this endpoint that is there before the first login makes the simulator's
    // certificate look changed. The inner block closes the stream, so the line is in the file
    // before the login reads it.
    std::ofstream pins(dir_ / "pins");
    pins << endpoint << " " << std::string(64, '0') << "\n";
  }
  EXPECT_EQ(Login(), WIROX_LOGIN_NET_FAILED);
  bool logged = false;
  // The login code only says that the network failed; the log line is what tells this refusal from
  // an unreachable server.
  for (const std::string& line : wiroxhook::LogLines()) logged |= line.find("certificate of " + endpoint + " changed") != std::string::npos;
  EXPECT_TRUE(logged);
  WIROX_LogoutDirSvr();
  // Without a pin the next login accepts the certificate it is shown and writes a new file, whose
  // rights are checked below: read and write for the owner, nothing for others.
  fs::remove(dir_ / "pins");
  EXPECT_EQ(Login(), WIROX_LOGIN_SUCCESS);
  EXPECT_EQ(fs::status(dir_ / "pins").permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(WiroxSessionTest, AppAndUserInformationArriveAsRecords) {
  // An easily recognised build number, looked for again in the first four bytes of the record.
  sim_->Update([](qorvisim::SimSettings& s) { s.build = 8190906; });
  ASSERT_EQ(Login(), WIROX_LOGIN_SUCCESS);
  auto app = Download<324>(WIROX_DOWNOpenAppInfo, WIROX_DOWNRegAppInfoCB, WIROX_DOWNStartAppInfo,
                           WIROX_DOWNCloseAppInfo);
  // One data record and the end marker.
  ASSERT_EQ(app.size(), 2u);
  EXPECT_EQ(IntAt(app[0].bytes, 0), 8190906);
  EXPECT_EQ(app[0].bytes[296], 1);
  EXPECT_EQ(app[1].type, WIROX_DOWN_FINISHED);

  Inbox<std::pair<unsigned, std::string>> parts;
  void* handle = nullptr;
  WIROX_DEVOpenUserInfoDown(&handle);
  // This callback has a part number besides the type, so it does not fit OnTyped and the test
  // drives the channel by hand instead of through Download.
  WIROX_DEVRegUserInfoDownCB(handle, &parts, [](int type, unsigned part, const void* record, void* user) {
    const char* bytes = static_cast<const char*>(record);
    // The record comes without a length, so the part decides it. The rights part is a four-byte
    // number followed by a NUL-terminated text, hence 4 + strlen + 1; the others are fixed, with 4
    // bytes for a part not named here.
    size_t size = part == WIROX_USER_RIGHTS ? 4 + std::strlen(bytes + 4) + 1
                  : part == WIROX_USER_MAP_CONFIG ? 144
                  : part == WIROX_USER_FUNC_FLAGS ? 28
                                                  : 4;
    std::string copy = type == WIROX_DOWN_DATA ? std::string(bytes, size) : std::string();
    // 99 is no part number and marks a message that is not data, which ends the loop below.
    static_cast<Inbox<std::pair<unsigned, std::string>>*>(user)->Put({type == WIROX_DOWN_DATA ? part : 99u, copy});
  });
  WIROX_DEVSetUserInfoConfigDown(handle, 55);
  WIROX_DEVStartUserInfoDown(handle);
  std::vector<unsigned> seen;
  while (auto part = parts.Take()) {
    if (part->first == 99u) break;
    seen.push_back(part->first);
    if (part->first == WIROX_USER_RIGHTS) {
      EXPECT_EQ(TextAt(part->second, 4), "1,2,3,4,5,6,7,8,611,612,613");
    }
    if (part->first == WIROX_USER_CAPABILITY) {
      EXPECT_EQ(IntAt(part->second, 0), 15);
    }
  }
  // Comparing vectors checks both which parts come and their order; there is no part 3 among them.
  EXPECT_EQ(seen, (std::vector<unsigned>{0, 1, 2, 4, 5}));
  WIROX_DEVCloseUserInfoDown(handle);
}

TEST_F(WiroxSessionTest, DeviceListInRecordFormMatchesTheFleet) {
  sim_->Update([](qorvisim::SimSettings& s) { s.svrVersion = 2; });
  ASSERT_EQ(Login(), WIROX_LOGIN_SUCCESS);
  auto records = Download<960>(WIROX_DEVOpenDevDownEx, WIROX_DEVRegDevDownCBEx,
                               [](void* h) { return WIROX_DEVStartDevDownEx(h, 0, 0); }, WIROX_DEVCloseDevDownEx,
                               OnDevice);
  std::map<int, int> counts;
  // A set beside the counts: if a vehicle came twice and another not at all, the count would still
  // match, but the set would be smaller.
  std::set<std::string> idnos;
  for (const TypedRecord& record : records) {
    ++counts[record.type];
    if (record.type == WIROX_DEV_VEHICLE) idnos.insert(TextAt(record.bytes, 4));
    if (record.type == WIROX_DEV_DEVICE) {
      EXPECT_FALSE(TextAt(record.bytes, 36).empty());
    }
  }
  size_t devices = 0;
  // A vehicle can have several devices, so the expected number is summed up rather than taken from
  // the number of vehicles.
  for (const auto& vehicle : fleet_.vehicles) devices += vehicle.devices.size();
  EXPECT_EQ(counts[WIROX_DEV_GROUP], static_cast<int>(fleet_.groups.size()));
  EXPECT_EQ(counts[WIROX_DEV_VEHICLE], static_cast<int>(fleet_.vehicles.size()));
  EXPECT_EQ(counts[WIROX_DEV_DEVICE], static_cast<int>(devices));
  EXPECT_EQ(idnos.size(), fleet_.vehicles.size());
  EXPECT_EQ(records.back().type, WIROX_DOWN_FINISHED);
}

// Converts the fleet's UTF-8 text into the bytes expected in GBK records.
std::string Gbk(const std::string& utf8) {
  iconv_t codec = iconv_open("GBK", "UTF-8");
  // Twice the input is always enough, as GBK needs at most two bytes for a character and UTF-8 at
  // least one.
  std::string out(utf8.size() * 2, '\0');
  // iconv takes a non-const pointer to the input, although it only reads the text and moves the
  // pointer on.
  char* in = const_cast<char*>(utf8.data());
  size_t inLeft = utf8.size();
  char* to = out.data();
  size_t outLeft = out.size();
  iconv(codec, &in, &inLeft, &to, &outLeft);
  iconv_close(codec);
  // iconv lowers outLeft by the bytes it wrote: 6 bytes of UTF-8 give a buffer of 12, and if 4 are
  // written, 8 are left and the text is cut to 12 - 8 = 4.
  out.resize(out.size() - outLeft);
  return out;
}

// Record texts follow the caller's choice: the server's UTF-8 after
// WIROX_DEVSetCharEx(1), otherwise the ANSI code page (GBK here).
TEST_F(WiroxSessionTest, RecordTextsAreInTheAnsiCodePageUnlessUtf8IsAsked) {
  // Code page 936 is GBK. Setting it makes the expected bytes the same on a machine with another
  // locale.
  qw::SetAnsiCodePage(936);
  ASSERT_EQ(Login(), WIROX_LOGIN_SUCCESS);
  struct Case {
    const char* name;
    int (*start)(void*);
    bool utf8;
  } cases[] = {
      {"without the call", [](void* h) { return WIROX_DEVStartDevDownEx(h, 0, 0); }, false},
      {"UTF-8 asked",
       [](void* h) {
         // The choice belongs to the handle and is made before the start, so the first case, on a
         // handle of its own, is not affected by it.
         WIROX_DEVSetCharEx(h, 1);
         return WIROX_DEVStartDevDownEx(h, 0, 0);
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto records = Download<960>(WIROX_DEVOpenDevDownEx, WIROX_DEVRegDevDownCBEx, c.start, WIROX_DEVCloseDevDownEx,
                                 OnDevice);
    std::map<std::string, std::string> names;
    for (const TypedRecord& record : records) {
      // In a vehicle record the IDNO starts at byte 4 and the name at byte 36.
      if (record.type == WIROX_DEV_VEHICLE) names[TextAt(record.bytes, 4)] = TextAt(record.bytes, 36);
    }
    ASSERT_EQ(names.size(), fleet_.vehicles.size());
    for (const auto& vehicle : fleet_.vehicles) {
      EXPECT_EQ(names[vehicle.devices.front().idno], c.utf8 ? vehicle.plate : Gbk(vehicle.plate));
    }
  }
}

TEST_F(WiroxSessionTest, JsonDownloadsPassTheServersTextThrough) {
  ASSERT_EQ(Login(), WIROX_LOGIN_SUCCESS);
  struct Case {
    int kind, request, reply;
    // Null means that the server has no answer to this request: no data comes, and the first
    // message is already the failed end.
    const char* contains;
    int endType;
  } cases[] = {
      {2, 86, 87, "\"devices\":[", WIROX_DOWN_FINISHED},
      {2, 82, 83, "\"DevIDNO\"", WIROX_DOWN_FINISHED},
      {2, 96, 97, "\"devIDNO\"", WIROX_DOWN_FINISHED},
      {2, 11, 12, nullptr, WIROX_DOWN_FAILED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    Inbox<TypedRecord> inbox;
    void* handle = nullptr;
    WIROX_JsonOpenDown(&handle, c.kind, c.request, c.reply);
    WIROX_JsonRegDownExCB(handle, &inbox, OnJson);
    WIROX_JsonStartDown(handle);
    auto first = inbox.Take();
    ASSERT_TRUE(first);
    // A good download gives two messages: the text in one piece, then the end marker. Taking the
    // second into the same variable lets the check of the end type serve both kinds of case.
    if (c.contains != nullptr) {
      EXPECT_EQ(first->type, WIROX_JSON_DOWN_DATA);
      EXPECT_NE(first->bytes.find(c.contains), std::string::npos);
      // rfind with position 0 is a test for the beginning of the text.
      EXPECT_EQ(first->bytes.rfind("{\"result\":0", 0), 0u);
      first = inbox.Take();
    }
    EXPECT_EQ(first->type, c.endType);
    WIROX_JsonStopDown(handle);
    WIROX_JsonCloseDown(handle);
  }
}

// A list that takes many reads goes to a download that takes pieces as it
// arrives: the pieces in order are the text a whole download gets.
TEST_F(WiroxSessionTest, AJsonDownloadInPiecesGetsTheWholeTextAsItArrives) {
  // 3000 vehicles instead of 12 make the list long enough to take many reads. The simulator is
  // started anew to serve this fleet.
  fleet_ = qorvisim::Fleet::Generate(3000, 5, kPassword);
  sim_.reset();
  StartSim();
  ASSERT_EQ(Login(), WIROX_LOGIN_SUCCESS);
  // Runs the same request with pieces off or on, so the two results can be compared byte for byte.
  // The handle is closed before the local inbox goes away.
  const auto download = [](int pieces) {
    Inbox<TypedRecord> inbox;
    void* handle = nullptr;
    WIROX_JsonOpenDown(&handle, 2, 86, 87);
    WIROX_JsonSetDownPieces(handle, pieces);
    WIROX_JsonRegDownExCB(handle, &inbox, OnJson);
    WIROX_JsonStartDown(handle);
    std::vector<TypedRecord> received;
    while (auto record = inbox.Take()) {
      received.push_back(*record);
      if (record->type == WIROX_DOWN_FINISHED || record->type == WIROX_DOWN_FAILED) break;
    }
    WIROX_JsonCloseDown(handle);
    return received;
  };
  const std::vector<TypedRecord> whole = download(0);
  ASSERT_EQ(whole.size(), 2u);
  ASSERT_EQ(whole[0].type, WIROX_JSON_DOWN_DATA);
  const std::vector<TypedRecord> pieces = download(1);
  // At least two pieces and the end marker; a single piece would not show that the text arrived in
  // parts.
  ASSERT_GT(pieces.size(), 2u);
  EXPECT_EQ(pieces.back().type, WIROX_DOWN_FINISHED);
  std::string text;
  // Leaves out the end marker at the back. Writing i + 1 < size instead of i < size - 1 keeps the
  // unsigned arithmetic from wrapping on an empty list.
  for (size_t i = 0; i + 1 < pieces.size(); ++i) {
    EXPECT_EQ(pieces[i].type, WIROX_JSON_DOWN_PIECE);
    text += pieces[i].bytes;
  }
  EXPECT_EQ(text, whole[0].bytes);
}

// A user limited to one company gets that company's vehicles and group tree
// in the device list, and nothing of the others.
TEST_F(WiroxSessionTest, AUserOfOneCompanySeesOnlyItsVehiclesAndGroups) {
  const int company = fleet_.vehicles[0].company;
  // The user is stored with a verifier made from the password, not with the password itself. The
  // last field is the company the user is limited to.
  fleet_.users.push_back({"east",
                          wiroxwire::ScramSha256::FormatVerifier(wiroxwire::ScramSha256::MakeVerifier(kPassword)),
                          "1,2", 1, 1, 15, company});
  sim_.reset();
  StartSim();
  ASSERT_EQ(Login("east"), WIROX_LOGIN_SUCCESS);
  Inbox<TypedRecord> inbox;
  void* handle = nullptr;
  WIROX_JsonOpenDown(&handle, 2, 86, 87);
  WIROX_JsonRegDownExCB(handle, &inbox, OnJson);
  WIROX_JsonStartDown(handle);
  // The first message holds the complete list, so the handle is closed without waiting for the end
  // marker.
  auto list = inbox.Take();
  WIROX_JsonCloseDown(handle);
  ASSERT_TRUE(list);
  rapidjson::Document doc;
  doc.Parse(list->bytes.data(), list->bytes.size());
  ASSERT_TRUE(doc.IsObject() && doc.HasMember("data"));

  std::set<std::string> expected, served;
  for (const auto& vehicle : fleet_.vehicles) {
    // A vehicle is listed under the IDNO of its first device.
    if (vehicle.company == company) expected.insert(vehicle.devices.front().idno);
  }
  for (const auto& device : doc["data"]["devices"].GetArray()) served.insert(device["idno"].GetString());
  EXPECT_EQ(served, expected);
  // Guards the test itself: if the whole fleet belonged to this company, the comparison above
  // would pass without any filtering.
  EXPECT_LT(served.size(), fleet_.vehicles.size());

  std::set<int> groups;
  // The ids are collected in a pass of their own, so the parent check does not depend on parents
  // being listed before their children.
  for (const auto& group : doc["data"]["groups"].GetArray()) groups.insert(group["id"].GetInt());
  for (const auto& group : doc["data"]["groups"].GetArray()) {
    const int parent = group["parent_id"].GetInt();
    if (parent == 0) {
      // A group without a parent must be the user's company: a second root would be a group of
      // another company.
      EXPECT_EQ(group["id"].GetInt(), company);
    } else {
      EXPECT_EQ(groups.count(parent), 1u) << "group " << group["id"].GetInt() << " without its parent";
    }
  }
}

// The XML queries a one-company user sends over user-transparent data name
// only that company's devices, as its device list does.
TEST_F(WiroxSessionTest, XmlQueriesOfAOneCompanyUserCoverOnlyItsCompany) {
  const auto& own = fleet_.vehicles[0];
  auto other = std::find_if(fleet_.vehicles.begin(), fleet_.vehicles.end(),
                            [&](const qorvisim::SimVehicle& v) { return v.company != own.company; });
  // These preconditions give the negative cases their meaning: there is a vehicle of another
  // company, and both vehicles have a driver who could be listed.
  ASSERT_NE(other, fleet_.vehicles.end());
  ASSERT_NE(own.driver, 0);
  ASSERT_NE(other->driver, 0);
  const std::string ownIdno = own.devices.front().idno;
  const std::string otherIdno = other->devices.front().idno;
  fleet_.users.push_back({"east",
                          wiroxwire::ScramSha256::FormatVerifier(wiroxwire::ScramSha256::MakeVerifier(kPassword)),
                          "1,2", 1, 1, 15, own.company});
  sim_.reset();
  StartSim();
  ASSERT_EQ(Login("east"), WIROX_LOGIN_SUCCESS);
  // Both devices get the same alarm, so when the other company's is missing from a reply, the
  // filter is the reason and not a lack of alarms.
  sim_->RaiseAlarm(ownIdno, 11, 0);
  sim_->RaiseAlarm(otherIdno, 11, 0);

  const std::string drivers = "<Request><Action>XGET_VEHICLE_DRIVERS</Action></Request>";
  auto alarmsOf = [](const std::string& idno) {
    return "<Request><Action>XGET_RECENTLY_ALARM</Action><Date></Date><Device>" + idno + "</Device></Request>";
  };
  struct Case {
    const char* name;
    std::string request;
    // A reference to one of the two strings above, which outlive the table.
    const std::string& idno;
    bool answered;
  } cases[] = {
      {"drivers of its own vehicles", drivers, ownIdno, true},
      {"drivers of another company", drivers, otherIdno, false},
      {"alarms of its own device", alarmsOf(ownIdno), ownIdno, true},
      {"alarms of another company's device", alarmsOf(otherIdno), otherIdno, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string reply = Query(c.request);
    // A query about a foreign device is not an error: the reply has status 200 and simply does not
    // name the device.
    EXPECT_NE(reply.find("<StatusCode>200</StatusCode>"), std::string::npos) << reply;
    EXPECT_EQ(reply.find("<c>" + c.idno + "</c>") != std::string::npos, c.answered) << reply;
  }
}

TEST_F(WiroxSessionTest, StatusShieldsMapTabsAndDriveStatusAsRecords) {
  sim_->Update([](qorvisim::SimSettings& s) { s.build = 8211220; });
  ASSERT_EQ(Login(), WIROX_LOGIN_SUCCESS);
  std::string idno = fleet_.vehicles[3].devices[0].idno;
  Inbox<TypedRecord> inbox;
  void* handle = nullptr;
  WIROX_DEVOpenDevStatusDown(&handle);
  WIROX_DEVRegDevStatusCB(handle, &inbox, OnTyped<104>);
  // A device list is an array of 32-byte slots, one IDNO in each, padded with NULs. The zeroed
  // buffer provides the terminator as long as the IDNO is shorter than 32 bytes.
  char list[32] = {};
  std::memcpy(list, idno.data(), idno.size());
  WIROX_DEVSetStatusDevice(handle, list, 1);
  WIROX_DEVStartDevStatusDown(handle);
  auto state = inbox.Take();
  ASSERT_TRUE(state);
  EXPECT_EQ(state->type, WIROX_DOWN_DATA);
  EXPECT_EQ(TextAt(state->bytes, 0), idno);
  EXPECT_NE(IntAt(state->bytes, 72), 0);  // longitude
  EXPECT_EQ(inbox.Take()->type, WIROX_DOWN_FINISHED);
  WIROX_DEVCloseDevStatusDown(handle);

  auto shields = Download<4>(WIROX_DEVOpenArmShieldDown, WIROX_DEVRegArmShieldDownCB, WIROX_DEVStartArmShieldDown,
                             WIROX_DEVCloseArmShieldDown);
  // One record for each shield, in the fleet's order, and the end marker.
  ASSERT_EQ(shields.size(), fleet_.shields.size() + 1);
  EXPECT_EQ(IntAt(shields[0].bytes, 0), fleet_.shields[0]);

  // The same map tabs are fetched in two forms. The open decides which one comes, 672-byte short
  // records here and 216-byte objects below, while registration, start and close are shared.
  auto tabs = Download<672>(WIROX_DEVOpenMapTabDown, WIROX_DEVRegMapTabDownCB, WIROX_DEVStartMapTabDown,
                            WIROX_DEVCloseMapTabDown);
  ASSERT_EQ(tabs.size(), fleet_.mapTabs.size() + 1);
  EXPECT_EQ(tabs[0].type, WIROX_MAPTAB_SHORT);
  EXPECT_EQ(TextAt(tabs[0].bytes, 20), fleet_.mapTabs[0].name);
  auto objects = Download<216>(WIROX_DEVOpenMapTabDownEx, WIROX_DEVRegMapTabDownCB, WIROX_DEVStartMapTabDown,
                               WIROX_DEVCloseMapTabDown);
  ASSERT_EQ(objects.size(), fleet_.mapTabs.size() + 1);
  EXPECT_EQ(objects[0].type, WIROX_MAPTAB_OBJECT);
  EXPECT_EQ(IntAt(objects[0].bytes, 204), 1);  // one coordinate pair

  auto drive = Download<708>(WIROX_USROpenVehiDirveStatus, WIROX_USRSetVehiDirveStatus,
                             WIROX_USRStartVehiDirveStatus, WIROX_USRCloseVehiDirveStatus);
  // At least one data record besides the end marker.
  ASSERT_GT(drive.size(), 1u);
  EXPECT_FALSE(TextAt(drive[0].bytes, 448).empty());
}

TEST_F(WiroxSessionTest, TheVehicleStatusChannelGathersTheLatestStatesOfItsInterval) {
  ASSERT_EQ(Login(), WIROX_LOGIN_SUCCESS);
  Inbox<std::vector<std::string>> batches;  // the IDNOs of each call
  void* handle = nullptr;
  WIROX_VSOpenVehiStatus(&handle);
  // The states come as one block of 104-byte records that begin with their NUL-terminated IDNO, so
  // record i starts at i * 104.
  WIROX_VSSetStatusCB(handle, &batches, [](const void* states, const uint8_t*, int count, void* user) {
    std::vector<std::string> idnos;
    for (int i = 0; i < count; ++i) idnos.push_back(static_cast<const char*>(states) + i * 104);
    static_cast<Inbox<std::vector<std::string>>*>(user)->Put(idnos);
  });
  // The interval is in milliseconds, so the channel gathers for one second before it calls back.
  WIROX_VSSetUpdateVehiStatusElapse(handle, 1000);
  WIROX_VSStartVSChan(handle);
  // Every tick pushes each online vehicle once; ticks go on until the
  // interval ends, so each device has been pushed several times by then.
  std::optional<std::vector<std::string>> batch;
  // 200 waits of 20 ms allow up to four seconds, well beyond the interval, and the loop ends as
  // soon as the batch has come.
  for (int tick = 0; tick < 200 && !batch; ++tick) {
    sim_->Tick(1);
    batch = batches.Take(20ms);
  }
  // Closed before the checks: a failed ASSERT leaves the test at once, and the callback must not
  // write to the local inbox after that.
  WIROX_VSCloseVehiStatus(handle);
  ASSERT_TRUE(batch);
  EXPECT_GT(batch->size(), 1u);
  // A set of the IDNOs is as large as the batch only if no device is in it twice, although it was
  // pushed repeatedly.
  EXPECT_EQ(std::set<std::string>(batch->begin(), batch->end()).size(), batch->size());
}

// A device going offline cannot wait for the interval: its state comes at
// once, with its online flag clear.
TEST_F(WiroxSessionTest, TheVehicleStatusChannelReportsADeviceGoingOfflineAtOnce) {
  ASSERT_EQ(Login(), WIROX_LOGIN_SUCCESS);
  struct Report {
    std::string idno;
    int online;
  };
  Inbox<std::vector<Report>> calls;
  void* handle = nullptr;
  WIROX_VSOpenVehiStatus(&handle);
  WIROX_VSSetStatusCB(handle, &calls, [](const void* states, const uint8_t* online, int count, void* user) {
    std::vector<Report> reports;
    for (int i = 0; i < count; ++i) reports.push_back({static_cast<const char*>(states) + i * 104, online[i]});
    static_cast<Inbox<std::vector<Report>>*>(user)->Put(reports);
  });
  // Three minutes, while the loop below waits five seconds at most, 100 times 50 ms. A call that
  // comes in that time cannot be the interval's.
  WIROX_VSSetUpdateVehiStatusElapse(handle, 180000);
  WIROX_VSStartVSChan(handle);
  const std::string idno = fleet_.vehicles[0].devices[0].idno;
  std::optional<std::vector<Report>> call;
  // The device goes offline and back online in every attempt, because a change made before the
  // server knows the watch list is not reported.
  for (int attempt = 0; attempt < 100 && !call; ++attempt) {
    sim_->Tick(1);  // the watch list reaches the server on the session's thread
    sim_->SetOnline(idno, false);
    call = calls.Take(50ms);
    sim_->SetOnline(idno, true);
  }
  ASSERT_TRUE(call) << "nothing came before the interval ended";
  // The urgent call has just the device that went offline; the states of the other vehicles,
  // gathered from the tick, keep waiting.
  ASSERT_EQ(1u, call->size());
  EXPECT_EQ(idno, call->front().idno);
  EXPECT_EQ(0, call->front().online);
  WIROX_VSCloseVehiStatus(handle);
}

TEST_F(WiroxSessionTest, PushesReachTheChannelsOfTheirKindAndDevices) {
  ASSERT_EQ(Login(), WIROX_LOGIN_SUCCESS);
  std::string watched = fleet_.vehicles[0].devices[0].idno;
  char list[32] = {};
  std::memcpy(list, watched.data(), watched.size());

  Inbox<TypedRecord> gps, all, running, alarms;
  // Four channels listen at the same time: binary positions of one device, JSON of every kind
  // without a device list, running states of one device and alarms of one device.
  void *gpsHandle, *allHandle, *runHandle, *alarmHandle;
  WIROX_JsonOpenSubscribeEx(&gpsHandle, WIROX_SUBSCRIBE_GPS);
  WIROX_JsonRegSubscribeCB(gpsHandle, &gps, OnSubscribe);
  WIROX_JsonSetDataType(gpsHandle, WIROX_SUBSCRIBE_RECORD);
  WIROX_JsonSetSubscribeDevices(gpsHandle, list, 1);
  WIROX_JsonStartSubscribe(gpsHandle);
  WIROX_JsonOpenSubscribeEx(&allHandle, WIROX_SUBSCRIBE_ALL);
  WIROX_JsonRegSubscribeCB(allHandle, &all, OnSubscribe);
  WIROX_JsonSetDataType(allHandle, WIROX_SUBSCRIBE_JSON);
  WIROX_JsonStartSubscribe(allHandle);
  WIROX_VROpenVehiRun(&runHandle);
  WIROX_VRSetRunningCB(runHandle, &running, [](const void* record, void* user) {
    static_cast<Inbox<TypedRecord>*>(user)->Put({0, std::string(static_cast<const char*>(record), 104)});
  });
  WIROX_VRAddDevice(runHandle, 1, watched.c_str());
  WIROX_VRUpdateDeviceList(runHandle);
  WIROX_VRStartVRChan(runHandle);
  WIROX_VAOpenVehiAlarm(&alarmHandle);
  WIROX_VASetAlarmInfoCB(alarmHandle, &alarms, [](const void* record, int length, void* user) {
    static_cast<Inbox<TypedRecord>*>(user)->Put({length, std::string(static_cast<const char*>(record), length)});
  });
  WIROX_VASetAlarmDevice(alarmHandle, list, 1);
  WIROX_VAStartVAChan(alarmHandle);

  // The watch list reaches the server on the session's own thread: tick
  // until the first push has come through.
  std::optional<TypedRecord> record;
  for (int tick = 0; tick < 100 && !record; ++tick) {
    sim_->Tick(1);
    record = gps.Take(50ms);
  }
  ASSERT_TRUE(record);
  // The full record for a subscription has 1252 bytes, while the running channel copies a bare
  // state of 104.
  EXPECT_EQ(record->type, 1252);
  EXPECT_EQ(TextAt(record->bytes, 0), watched);
  EXPECT_EQ(record->bytes[100] & 1, 1);
  auto text = all.Take();
  ASSERT_TRUE(text);
  // The JSON subscription gets the same push as text. Comparing its start works because type is
  // the first key.
  EXPECT_EQ(text->bytes.rfind("{\"type\":\"gps\"", 0), 0u);
  auto run = running.Take();
  ASSERT_TRUE(run);
  EXPECT_EQ(TextAt(run->bytes, 0), watched);

  sim_->RaiseAlarm(watched, 52, 0);
  auto alarm = alarms.Take();
  ASSERT_TRUE(alarm);
  // An alarm record has 748 bytes, with its 16-bit alarm type at byte 144. The size is checked
  // before the copy so that nothing is read past the end.
  ASSERT_EQ(alarm->type, 748);
  ASSERT_GE(alarm->bytes.size(), 146u);
  int16_t type;
  std::memcpy(&type, alarm->bytes.data() + 144, 2);
  EXPECT_EQ(type, 52);

  // Nothing for devices outside the alarm channel's list.
  sim_->RaiseAlarm(fleet_.vehicles[1].devices[0].idno, 11, 0);
  // An absence can only be shown by waiting: 200 ms without a record counts as none.
  EXPECT_FALSE(alarms.Take(200ms));

  // Taking the callback away first keeps late pushes out of the local inbox while the channel is
  // stopped and closed.
  WIROX_JsonRegSubscribeCB(gpsHandle, nullptr, nullptr);
  WIROX_JsonStopSubscribe(gpsHandle);
  WIROX_JsonCloseSubscribe(gpsHandle);
  WIROX_JsonStopSubscribe(allHandle);
  WIROX_JsonCloseSubscribe(allHandle);
  WIROX_VRStopVRChan(runHandle);
  WIROX_VRCloseVehiRun(runHandle);
  WIROX_VAStopVAChan(alarmHandle);
  WIROX_VACloseVehiAlarm(alarmHandle);
}

// The urgent-alarm query returns the urgent alarms only, each as it was
// pushed: with the vehicle's position and the alarm's own fields.
TEST_F(WiroxSessionTest, TheUrgentAlarmQueryReturnsUrgentAlarmsWithTheirPosition) {
  ASSERT_EQ(Login(), WIROX_LOGIN_SUCCESS);
  const std::string idno = fleet_.vehicles[0].devices[0].idno;
  // Of these three types, 2 and 52 count as urgent and 11 does not, so two records are expected.
  sim_->RaiseAlarm(idno, 11, 0);
  sim_->RaiseAlarm(idno, 2, 0);
  sim_->RaiseAlarm(idno, 52, 0);
  Inbox<TypedRecord> records;
  void* handle = nullptr;
  ASSERT_EQ(WIROX_OpenAlarmQuery(&handle, 0, 0), WIROX_OK);
  WIROX_SetAlarmQueryDataCB(handle, &records, [](const void* record, int length, void* user) {
    static_cast<Inbox<TypedRecord>*>(user)->Put({length, std::string(static_cast<const char*>(record), length)});
  });
  // SYSTEMTIME: year, month, day of week, day, hour, minute, second, ms.
  const uint16_t begin[8] = {2000, 1, 0, 1, 0, 0, 0, 0};
  // The span from 2000 to 2100 holds the alarms just raised, whatever the clock of the machine
  // says.
  const uint16_t end[8] = {2100, 1, 0, 1, 0, 0, 0, 0};
  ASSERT_EQ(WIROX_StartAlarmUrgencyQuery(handle, 0, 0, begin, end), WIROX_OK);
  std::vector<int16_t> types;
  // Up to five seconds are allowed for the two expected records, and then another 300 ms to notice
  // a third that should not come.
  while (auto record = records.Take(types.size() < 2 ? 5000ms : 300ms)) {
    ASSERT_EQ(record->type, 748);
    int16_t type;
    int32_t longitude, latitude;
    std::memcpy(&type, record->bytes.data() + 144, 2);
    std::memcpy(&longitude, record->bytes.data() + 108, 4);
    std::memcpy(&latitude, record->bytes.data() + 112, 4);
    EXPECT_NE(longitude, 0) << type;
    EXPECT_NE(latitude, 0) << type;
    types.push_back(type);
  }
  // The alarms come back in the order in which they were raised.
  EXPECT_EQ(types, (std::vector<int16_t>{2, 52}));
  WIROX_SetAlarmQueryDataCB(handle, nullptr, nullptr);
  WIROX_StopAlarmQuery(handle);
  EXPECT_EQ(WIROX_CloseAlarmQuery(handle), WIROX_OK);
}

// A subscription of a large fleet makes a watch list far longer than a
// message header may be: the server still takes it whole, so pushes of a
// listed device come and those of an unlisted one do not.
TEST_F(WiroxSessionTest, AWatchListLongerThanAHeaderIsTakenWhole) {
  ASSERT_EQ(Login(), WIROX_LOGIN_SUCCESS);
  const std::string watched = fleet_.vehicles[0].devices[0].idno;
  const std::string unlisted = fleet_.vehicles[1].devices[0].idno;
  // 20000 slots of 32 bytes make 640000 bytes; the assertion below confirms that this is more than
  // a header may have.
  constexpr int kCount = 20000;
  std::vector<char> list(static_cast<size_t>(kCount) * 32, '\0');
  // "absent-" with 24 digits is 31 characters and fills a slot exactly with its terminator. These
  // devices do not exist and only give the list its length.
  for (int i = 0; i < kCount - 1; ++i) std::snprintf(&list[static_cast<size_t>(i) * 32], 32, "absent-%024d", i);
  // The real device stands in the last slot, so a list cut anywhere would lose it and no alarm
  // would come.
  std::memcpy(&list[static_cast<size_t>(kCount - 1) * 32], watched.data(), watched.size());
  ASSERT_GT(list.size(), wiroxwire::kMaxHeaderBytes);

  Inbox<TypedRecord> alarms;
  void* handle = nullptr;
  WIROX_VAOpenVehiAlarm(&handle);
  WIROX_VASetAlarmInfoCB(handle, &alarms, [](const void* record, int length, void* user) {
    static_cast<Inbox<TypedRecord>*>(user)->Put({length, std::string(static_cast<const char*>(record), length)});
  });
  WIROX_VASetAlarmDevice(handle, list.data(), kCount);
  WIROX_VAStartVAChan(handle);

  // The watch list reaches the server on the session's own thread.
  std::optional<TypedRecord> alarm;
  for (int attempt = 0; attempt < 100 && !alarm; ++attempt) {
    // The unlisted device's alarm is raised first, so if it were let through, it would arrive
    // ahead of the watched one. The types 11 and 52 tell the two apart.
    sim_->RaiseAlarm(unlisted, 11, 0);
    sim_->RaiseAlarm(watched, 52, 0);
    alarm = alarms.Take(50ms);
  }
  ASSERT_TRUE(alarm) << "the server did not take the watch list";
  // Checks the first alarm and then those of the other attempts, until 200 ms pass without a new
  // one.
  for (; alarm; alarm = alarms.Take(200ms)) {
    ASSERT_GE(alarm->bytes.size(), 146u);
    int16_t type = 0;
    std::memcpy(&type, alarm->bytes.data() + 144, 2);
    EXPECT_EQ(type, 52) << "an alarm of an unlisted device came";
  }
  WIROX_VAStopVAChan(handle);
  WIROX_VACloseVehiAlarm(handle);
}

// Pushes cross in batches: a burst longer than several full batches reaches
// each channel one record per call, every record whole and in order.
TEST_F(WiroxSessionTest, ABurstOfPushesArrivesOneRecordPerCallInOrder) {
  ASSERT_EQ(Login(), WIROX_LOGIN_SUCCESS);
  Inbox<TypedRecord> texts, records;
  void *allHandle, *gpsHandle;
  WIROX_JsonOpenSubscribeEx(&allHandle, WIROX_SUBSCRIBE_ALL);
  WIROX_JsonRegSubscribeCB(allHandle, &texts, OnSubscribe);
  WIROX_JsonSetDataType(allHandle, WIROX_SUBSCRIBE_JSON);
  WIROX_JsonStartSubscribe(allHandle);
  WIROX_JsonOpenSubscribeEx(&gpsHandle, WIROX_SUBSCRIBE_GPS);
  WIROX_JsonRegSubscribeCB(gpsHandle, &records, OnSubscribe);
  WIROX_JsonSetDataType(gpsHandle, WIROX_SUBSCRIBE_RECORD);
  WIROX_JsonStartSubscribe(gpsHandle);

  // Returns the IDNO of a JSON push and stores its kind in type. A text that is not such a push
  // gives an empty string and leaves type as it was, so the comparisons below fail on it.
  auto idnoOf = [](const std::string& text, std::string* type) {
    rapidjson::Document doc;
    doc.Parse(text.data(), text.size());
    if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("idno") || !doc.HasMember("type")) return std::string();
    *type = doc["type"].GetString();
    return std::string(doc["idno"].GetString());
  };
  // The watch list reaches the server on the session's own thread; an alarm
  // then marks where the burst begins.
  bool watching = false;
  // Pushes sent before the server knows the subscription are lost, so single ones are sent until a
  // text arrives. Several may be on their way by then, and the marker separates them from the
  // burst.
  for (int tries = 0; tries < 100 && !watching; ++tries) {
    sim_->Burst(1);
    watching = texts.Take(50ms).has_value();
  }
  ASSERT_TRUE(watching);
  const std::string marker = fleet_.vehicles.back().devices.front().idno;
  sim_->RaiseAlarm(marker, 52, 0);
  // Three full batches and 17 records more, so the burst fills batches as well as ending in a
  // partly filled one.
  const int bursts = 3 * static_cast<int>(wiroxwire::PushBatch::kMaxRecords) + 17;
  sim_->Burst(bursts);

  int gpsTexts = 1;  // the one taken above
  std::string type;
  // Passes over what is left of the single pushes and counts it, since the record channel gets
  // those too.
  for (;;) {
    auto text = texts.Take();
    ASSERT_TRUE(text);
    const std::string idno = idnoOf(text->bytes, &type);
    if (type == "alarm" && idno == marker) break;
    if (type == "gps") ++gpsTexts;
  }
  // A burst goes through the devices vehicle by vehicle and starts again at the first one after
  // the last.
  std::vector<std::string> devices;  // a burst's order
  for (const qorvisim::SimVehicle& vehicle : fleet_.vehicles) {
    for (const qorvisim::SimDevice& device : vehicle.devices) devices.push_back(device.idno);
  }
  for (int n = 0; n < bursts; ++n) {
    auto text = texts.Take();
    ASSERT_TRUE(text) << "push " << n;
    // With 15 devices, push 17 would come from devices[17 % 15], the third one. A lost, doubled or
    // swapped push shifts the sequence and fails here.
    ASSERT_EQ(idnoOf(text->bytes, &type), devices[n % devices.size()]) << "push " << n;
    ASSERT_EQ(type, "gps");
    ++gpsTexts;
  }
  std::string lastIdno;
  // The position channel must have as many records as the other had texts of type gps. The marker
  // alarm is not among them.
  for (int n = 0; n < gpsTexts; ++n) {
    auto record = records.Take();
    ASSERT_TRUE(record) << "record " << n << " of " << gpsTexts;
    ASSERT_EQ(record->type, 1252);
    lastIdno = TextAt(record->bytes, 0);
  }
  // The last push has the index bursts - 1. Together with the empty inbox below, this shows that
  // both channels ended at the same push.
  EXPECT_EQ(lastIdno, devices[(bursts - 1) % devices.size()]);
  EXPECT_FALSE(records.Take(100ms));

  WIROX_JsonRegSubscribeCB(gpsHandle, nullptr, nullptr);
  WIROX_JsonStopSubscribe(gpsHandle);
  WIROX_JsonCloseSubscribe(gpsHandle);
  WIROX_JsonRegSubscribeCB(allHandle, nullptr, nullptr);
  WIROX_JsonStopSubscribe(allHandle);
  WIROX_JsonCloseSubscribe(allHandle);
}

// Every push a burst queues reaches the subscription's callback, and nothing
// more, also after one subscription stops and the next starts. An answered
// download marks where the server has caught up: the server handles the
// session's messages in order and sends its answer behind the pushes queued
// before it.
TEST_F(WiroxSessionTest, EveryPushOfABurstReachesTheSubscriptionOnce) {
  ASSERT_EQ(Login(), WIROX_LOGIN_SUCCESS);
  // Runs a complete download and returns true once its end marker has come. What was sent to the
  // server before it has been handled by then, and the pushes queued before its answer have
  // arrived.
  auto caughtUp = [&] {
    auto answer = Download<324>(WIROX_DOWNOpenAppInfo, WIROX_DOWNRegAppInfoCB, WIROX_DOWNStartAppInfo,
                                WIROX_DOWNCloseAppInfo);
    return !answer.empty() && answer.back().type == WIROX_DOWN_FINISHED;
  };
  // The callback runs on the library's thread while the test reads the count, so both take the
  // mutex.
  struct Counter {
    std::mutex mutex;
    int records = 0;
  };
  auto onRecord = [](const char*, int length, void* user) {
    auto* counter = static_cast<Counter*>(user);
    std::lock_guard<std::mutex> lock(counter->mutex);
    // Only whole position records are counted; one of a wrong length would show up as a missing
    // one.
    if (length == 1252) ++counter->records;
  };
  size_t devices = 0;
  for (const qorvisim::SimVehicle& vehicle : fleet_.vehicles) devices += vehicle.devices.size();
  ASSERT_GT(devices, fleet_.vehicles.size()) << "the fixture needs vehicles with several devices";
  // The first count fills several batches. The second is one more than there are devices, so the
  // burst comes round to the first device again.
  const int bursts[] = {3 * static_cast<int>(wiroxwire::PushBatch::kMaxRecords) + 17, static_cast<int>(devices) + 1};
  for (int count : bursts) {
    SCOPED_TRACE(count);
    Counter counter;
    void* handle = nullptr;
    WIROX_JsonOpenSubscribeEx(&handle, WIROX_SUBSCRIBE_GPS);
    WIROX_JsonRegSubscribeCB(handle, &counter, onRecord);
    WIROX_JsonSetDataType(handle, WIROX_SUBSCRIBE_RECORD);
    WIROX_JsonStartSubscribe(handle);
    // The subscription has to be known to the server before the burst, or the first pushes would
    // go to nobody and the count would be too low.
    ASSERT_TRUE(caughtUp());
    EXPECT_EQ(sim_->Burst(count), count);
    // The second wait brings in the rest of the burst, so the count is final and can be compared
    // exactly instead of as a minimum.
    ASSERT_TRUE(caughtUp());
    {
      std::lock_guard<std::mutex> lock(counter.mutex);
      EXPECT_EQ(counter.records, count);
    }
    WIROX_JsonStopSubscribe(handle);
    WIROX_JsonCloseSubscribe(handle);
  }
}

// A push whose data no record can be made of is logged with its type and
// device, never dropped unseen; the pushes after it still arrive.
TEST_F(WiroxSessionTest, PushesWhoseDataCannotBeReadAreLogged) {
  ASSERT_EQ(Login(), WIROX_LOGIN_SUCCESS);
  Inbox<TypedRecord> gps, alarms;
  void *gpsHandle, *alarmHandle;
  WIROX_JsonOpenSubscribeEx(&gpsHandle, WIROX_SUBSCRIBE_GPS);
  WIROX_JsonRegSubscribeCB(gpsHandle, &gps, OnSubscribe);
  WIROX_JsonSetDataType(gpsHandle, WIROX_SUBSCRIBE_RECORD);
  WIROX_JsonStartSubscribe(gpsHandle);
  WIROX_JsonOpenSubscribeEx(&alarmHandle, WIROX_SUBSCRIBE_ALARM);
  WIROX_JsonRegSubscribeCB(alarmHandle, &alarms, OnSubscribe);
  WIROX_JsonSetDataType(alarmHandle, WIROX_SUBSCRIBE_RECORD);
  WIROX_JsonStartSubscribe(alarmHandle);
  ASSERT_EQ(Download<324>(WIROX_DOWNOpenAppInfo, WIROX_DOWNRegAppInfoCB, WIROX_DOWNStartAppInfo,
                          WIROX_DOWNCloseAppInfo).back().type, WIROX_DOWN_FINISHED);  // the watch list is there

  struct Case {
    const char* push;
    const char* text;
  };
  const Case cases[] = {
      {"gps", R"({"type":"gps","data":{"state":)"},       // cut off
      {"gps", R"({"type":"gps","idno":"x"})"},             // no data
      {"gps", R"({"type":"gps","data":{"speed":12}})"},     // neither state part
      {"alarm", R"({"type":"alarm","data":{"state":{}}})"},  // no alarm list
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].text);
    // A different vehicle for each case, so a log line found below belongs to this case and not to
    // an earlier one with the same push type.
    const std::string idno = fleet_.vehicles[i].devices[0].idno;
    sim_->InjectPush(cases[i].push, idno, cases[i].text);
    // A burst starts with the first device, so the good push is expected from vehicle 0, whichever
    // device the bad one named.
    ASSERT_EQ(sim_->Burst(1), 1);  // a good one behind it
    auto record = gps.Take();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->type, 1252);
    EXPECT_EQ(TextAt(record->bytes, 0), fleet_.vehicles[0].devices[0].idno);
    // The good push may share the bad one's message.
    const std::string end = "pushes from the server: their data could not be read (first: " +
                            std::string(cases[i].push) + " of " + idno + ")";
    const std::vector<std::string> lines = wiroxhook::LogLines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
      // The size check comes first because the subtraction below would wrap around on a line
      // shorter than the expected end.
      return line.rfind("ignored 1 of ", 0) == 0 && line.size() > end.size() &&
             line.compare(line.size() - end.size(), end.size(), end) == 0;
    }));
  }
  // No wait is needed: the bad alarm was the last case, and the good push sent behind it has
  // already been received.
  EXPECT_FALSE(alarms.Take(0ms));

  WIROX_JsonStopSubscribe(gpsHandle);
  WIROX_JsonCloseSubscribe(gpsHandle);
  WIROX_JsonStopSubscribe(alarmHandle);
  WIROX_JsonCloseSubscribe(alarmHandle);
}

// A client of another protocol version gets a clear refusal, then the end
// of the connection.
TEST_F(WiroxSessionTest, APeerOfAnotherProtocolVersionIsRefused) {
  namespace asio = boost::asio;
  namespace beast = boost::beast;
  asio::io_context io;
  asio::ssl::context ssl(asio::ssl::context::tls_client);
  // The library sends its own version in its hello, so an old client has to be played with a bare
  // WebSocket over TLS.
  beast::websocket::stream<beast::ssl_stream<asio::ip::tcp::socket>> ws(io, ssl);
  // The layers are set up from the bottom: TCP, then TLS, then the WebSocket upgrade. No
  // verification mode is set on the context, so the simulator's certificate is accepted here
  // without a pin.
  beast::get_lowest_layer(ws).connect({asio::ip::make_address("127.0.0.1"), sim_->Port()});
  ws.next_layer().handshake(asio::ssl::stream_base::client);
  ws.handshake("127.0.0.1", "/session");
  ws.binary(true);
  // A hello in the right form whose version is one below the current, so the version is the only
  // thing to refuse.
  const std::string hello =
      "{\"type\":\"hello\",\"version\":" + std::to_string(wiroxwire::kProtocolVersion - 1) + ",\"client\":\"old\"}";
  ws.write(asio::buffer(hello));
  beast::flat_buffer buffer;
  ws.read(buffer);
  rapidjson::Document answer;
  const std::string text = beast::buffers_to_string(buffer.data());
  answer.Parse(text.data(), text.size());
  ASSERT_TRUE(answer.IsObject()) << text;
  EXPECT_STREQ(answer["type"].GetString(), "error");
  EXPECT_EQ(answer["code"].GetInt(), WIROX_LOGIN_PROTOCOL);
  // The message names the version the server speaks, so a user can see what the client would need.
  EXPECT_NE(std::string(answer["message"].GetString()).find(std::to_string(wiroxwire::kProtocolVersion)),
            std::string::npos);
  // A read appends to the buffer, so the first answer is removed before the next read.
  buffer.clear();
  beast::error_code error;
  // The overload with an error code reports the closed connection as a value; the other one would
  // throw.
  ws.read(buffer, error);
  EXPECT_TRUE(error);
}

TEST_F(WiroxSessionTest, XmlQueriesTravelAsUserTransparentData) {
  ASSERT_EQ(Login(), WIROX_LOGIN_SUCCESS);
  std::string drivers = Query(
      "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<Request>\n    <Action>XGET_VEHICLE_DRIVERS</Action>\n</Request>\n");
  EXPECT_NE(drivers.find("<StatusCode>200</StatusCode>"), std::string::npos);
  EXPECT_NE(drivers.find("<fields>IDNO,DriverName,DriverTele</fields>"), std::string::npos);
  EXPECT_NE(drivers.find(fleet_.vehicles[0].devices[0].idno), std::string::npos);
  // An action the server does not know is answered with status 404 inside the XML. The transfer
  // itself still finishes, so Query returns the text.
  std::string unknown = Query("<Request><Action>XNOTHING</Action></Request>");
  EXPECT_NE(unknown.find("<StatusCode>404</StatusCode>"), std::string::npos);

  // The simulator refuses the next two starts, so the third one on the same handle must work.
  sim_->Update([](qorvisim::SimSettings& s) { s.userTransRefusals = 2; });
  Inbox<TypedRecord> inbox;
  void* handle = nullptr;
  WIROX_OpenUserTransparent(&handle);
  WIROX_RegUserTransparentCB(handle, &inbox, OnUserTrans);
  const char request[] = "<Request><Action>XGET_VEHICLE_DRIVERS</Action></Request>";
  // request is an array, so sizeof counts the terminating NUL too, as Query does with size() + 1.
  WIROX_SetUserTransData(handle, request, sizeof(request));
  // A start waits only briefly for the server's answer: a refusal that comes later
  // reaches the callback as a failure instead of the start's result.
  auto refused = [&] {
    if (WIROX_StartUserTransparent(handle) != WIROX_OK) return true;
    auto outcome = inbox.Take();
    return outcome && outcome->type == WIROX_USERTRANS_FAILED;
  };
  EXPECT_TRUE(refused());
  EXPECT_TRUE(refused());
  EXPECT_FALSE(refused());
  WIROX_CloseUserTransparent(handle);
}

TEST_F(WiroxSessionTest, CommandRequestsAnswerThroughReleasedOnceMessages) {
  ASSERT_EQ(Login(), WIROX_LOGIN_SUCCESS);
  int live = wiroxhook::LiveMCMessages();
  // The server is told to answer with 5. A result other than 0 must turn the message type into a
  // failed reply and still be readable from it.
  sim_->Update([](qorvisim::SimSettings& s) { s.jt809Result = 5; });
  Inbox<void*> replies;
  char record[580] = {};
  record[0] = 6;
  void* request = nullptr;
  ASSERT_EQ(WIROX_MCJT809Business(record, &replies, OnMC, &request), WIROX_OK);
  auto reply = replies.Take();
  ASSERT_TRUE(reply);
  EXPECT_EQ(WIROX_MCMsgGetType(*reply), WIROX_MC_REPLY_FAILED);
  EXPECT_EQ(WIROX_MCMsgGetResult(*reply), 5);
  EXPECT_EQ(WIROX_MCReleaseMsg(*reply), WIROX_OK);
  // The message and the request handle are separate things, and each has its own release.
  EXPECT_EQ(WIROX_MCReleaseHandle(request), WIROX_OK);

  std::string idno = fleet_.vehicles[2].devices[0].idno;
  // This call gives no request handle, so only the message is released afterwards.
  ASSERT_EQ(WIROX_MCReadDevStatus(idno.c_str(), &replies, OnMC), WIROX_OK);
  reply = replies.Take();
  ASSERT_TRUE(reply);
  EXPECT_EQ(WIROX_MCMsgGetResult(*reply), 0);
  EXPECT_STREQ(WIROX_MCMsgGetIdno(*reply), idno.c_str());
  int length = 0;
  EXPECT_NE(WIROX_MCMsgGetData(*reply, &length), nullptr);
  EXPECT_EQ(length, 380);
  WIROX_MCReleaseMsg(*reply);

  // A single reply that was not released would leave the count higher than at the start.
  EXPECT_EQ(wiroxhook::LiveMCMessages(), live);
}

// A control command carries a password the server checks: only the admin's
// account password gets the command carried out; any other is answered with
// the wrong-password code.
TEST_F(WiroxSessionTest, AControlCommandWithAWrongPasswordIsRefused) {
  ASSERT_EQ(Login(), WIROX_LOGIN_SUCCESS);
  Inbox<void*> messages;
  // The answers to control commands come through this general message callback, not through one
  // given with the request.
  WIROX_MCRegMsgCB(&messages, OnMC);
  const std::string idno = fleet_.vehicles[1].devices[0].idno;
  const struct {
    const char* password;
    // The third password differs from the right one in its capitals only, and the empty one must
    // not count as no check at all.
    int result;
  } cases[] = {{"zzzz", 2}, {"", 2}, {"gr33n-harbour", 2}, {kPassword, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.password);
    // Sending succeeds with a wrong password too; the refusal is in the message that comes back.
    ASSERT_EQ(WIROX_MCSendCtrl(idno.c_str(), 3, "", c.password), WIROX_OK);
    auto message = messages.Take();
    ASSERT_TRUE(message);
    EXPECT_EQ(WIROX_MCMsgGetType(*message), 4);
    EXPECT_EQ(WIROX_MCMsgGetResult(*message), c.result);
    // Value 0 repeats the number of the command, 3, so the answer can be matched to what was sent,
    // refused or not.
    EXPECT_EQ(WIROX_MCMsgGetValue(*message, 0), 3);
    EXPECT_STREQ(WIROX_MCMsgGetIdno(*message), idno.c_str());
    WIROX_MCReleaseMsg(*message);
  }
  // The callback points at the local messages inbox, so it is taken back before the test ends.
  WIROX_MCRegMsgCB(nullptr, nullptr);
}

// A new GPS report interval is answered by the device's notice: the interval
// taken, a refusal, or no such device.
TEST_F(WiroxSessionTest, AGpsIntervalIsAnsweredByTheDevicesNotice) {
  ASSERT_EQ(Login(), WIROX_LOGIN_SUCCESS);
  Inbox<void*> messages;
  WIROX_MCRegMsgCB(&messages, OnMC);
  const std::string taking = fleet_.vehicles[1].devices[0].idno, refusing = fleet_.vehicles[2].devices[0].idno;
  // The simulator is told what the two devices answer, so the outcomes do not depend on how the
  // fleet was generated.
  sim_->Tasks().SetRefusal(taking, 0);
  sim_->Tasks().SetRefusal(refusing, qorvisim::kTaskRefused);
  const struct {
    std::string idno;
    int result;
  } cases[] = {{taking, 0}, {refusing, 2}, {"NO-SUCH-DEVICE", 21}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.idno);
    // 45 is the new interval. The call returns WIROX_OK for an unknown device as well; that the
    // device does not exist is told by result 21 in the notice.
    ASSERT_EQ(WIROX_MCSetGpsInterval(c.idno.c_str(), 1, 0, 45, 2), WIROX_OK);
    auto message = messages.Take();
    ASSERT_TRUE(message);
    EXPECT_EQ(WIROX_MCMsgGetType(*message), 7);
    EXPECT_EQ(WIROX_MCMsgGetResult(*message), c.result);
    // The notice repeats the requested interval even when it was refused.
    EXPECT_EQ(WIROX_MCMsgGetValue(*message, 1), 45);
    EXPECT_STREQ(WIROX_MCMsgGetIdno(*message), c.idno.c_str());
    WIROX_MCReleaseMsg(*message);
  }
  WIROX_MCRegMsgCB(nullptr, nullptr);
}

TEST_F(WiroxSessionTest, ChangedPasswordLogsInAndTheOldOneNoLonger) {
  ASSERT_EQ(Login(), WIROX_LOGIN_SUCCESS);
  Inbox<void*> replies;
  void* request = nullptr;
  ASSERT_EQ(WIROX_MCChangeUsrPwd("wrong-old", "Blue-Lagoon-7", &replies, OnMC, &request), WIROX_OK);
  auto reply = replies.Take();
  ASSERT_TRUE(reply);
  // A wrong old password is answered with 72. That nothing was changed by it shows in the next
  // request, where kPassword is still accepted as the old one.
  EXPECT_EQ(WIROX_MCMsgGetResult(*reply), 72);
  WIROX_MCReleaseMsg(*reply);
  WIROX_MCReleaseHandle(request);

  ASSERT_EQ(WIROX_MCChangeUsrPwd(kPassword, "Blue-Lagoon-7", &replies, OnMC, &request), WIROX_OK);
  reply = replies.Take();
  ASSERT_TRUE(reply);
  EXPECT_EQ(WIROX_MCMsgGetResult(*reply), 0);
  WIROX_MCReleaseMsg(*reply);
  WIROX_MCReleaseHandle(request);
  // The new password is tried with fresh logins, because the running session was opened with the
  // old one.
  WIROX_LogoutDirSvr();
  EXPECT_EQ(Login("admin", kPassword), WIROX_LOGIN_PASSWORD_ERROR);
  WIROX_LogoutDirSvr();
  EXPECT_EQ(Login("admin", "Blue-Lagoon-7"), WIROX_LOGIN_SUCCESS);
}

TEST_F(WiroxSessionTest, ALostServerEndsChannelsAndTheSessionComesBack) {
  ASSERT_EQ(Login(), WIROX_LOGIN_SUCCESS);
  // Remembered before the server goes, as the client will look for it at the same port again.
  unsigned short port = sim_->Port();
  Inbox<TypedRecord> trans;
  void* handle = nullptr;
  WIROX_OpenUserTransparent(&handle);
  WIROX_RegUserTransparentCB(handle, &trans, OnUserTrans);
  char session[64];
  WIROX_GetSession(session, sizeof(session));

  sim_.reset();  // the server goes away
  EXPECT_EQ(LoginCodes().Take().value_or(-100), WIROX_LOGIN_CONNECTING);
  const char request[] = "<Request><Action>XGET_VEHICLE_DRIVERS</Action></Request>";
  WIROX_SetUserTransData(handle, request, sizeof(request));
  // Without a connection the start fails at once instead of waiting for the server.
  EXPECT_NE(WIROX_StartUserTransparent(handle), WIROX_OK);

  StartSim(port);
  // Nothing here calls Login: the library reconnects and logs in by itself, and reports it as a
  // success.
  EXPECT_EQ(LoginCodes().Take().value_or(-100), WIROX_LOGIN_SUCCESS);
  char renewed[64];
  WIROX_GetSession(renewed, sizeof(renewed));
  // The renewed login gets a token of its own, so one that a caller stored earlier is out of date.
  EXPECT_STRNE(session, renewed);
  // The handle outlived the lost connection and still has the request set while the server was
  // away, so a new start is enough.
  EXPECT_EQ(WIROX_StartUserTransparent(handle), WIROX_OK);
  auto reply = trans.Take();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->type, WIROX_USERTRANS_FINISHED);
  WIROX_CloseUserTransparent(handle);
}

// An ended login keeps nothing of its session in memory, whatever its
// network thread still had waiting: a status interval, a pending reconnection.
TEST_F(WiroxSessionTest, AnEndedLoginLeavesNoSessionBehind) {
  ASSERT_EQ(Login(), WIROX_LOGIN_SUCCESS);
  void* handle = nullptr;
  WIROX_VSOpenVehiStatus(&handle);
  WIROX_VSSetStatusCB(handle, nullptr, [](const void*, const uint8_t*, int, void*) {});
  // With a minute's interval, its timer is still waiting when the session ends, which is the state
  // this test is about.
  WIROX_VSSetUpdateVehiStatusElapse(handle, 60000);
  WIROX_VSStartVSChan(handle);
  for (int tick = 0; tick < 5; ++tick) sim_->Tick(1);
  // A second login without a logout in between replaces the first session, so exactly one may be
  // left alive.
  EXPECT_EQ(Login(), WIROX_LOGIN_SUCCESS);  // the first login ends here
  EXPECT_EQ(wiroxhook::LiveSessions(), 1);

  const unsigned short port = sim_->Port();
  sim_.reset();
  // Waiting for this code makes sure that the library is trying to reconnect when the logout
  // comes.
  EXPECT_EQ(LoginCodes().Take().value_or(-100), WIROX_LOGIN_CONNECTING);
  WIROX_LogoutDirSvr();
  EXPECT_EQ(wiroxhook::LiveSessions(), 0);
  // The channel handle belongs to the caller and not to the session, so it is still there to be
  // closed.
  WIROX_VSCloseVehiStatus(handle);
  StartSim(port);
}

TEST_F(WiroxSessionTest, TheServerEndsTheSessionWithItsCode) {
  ASSERT_EQ(Login(), WIROX_LOGIN_SUCCESS);
  Inbox<TypedRecord> inbox;
  void* handle = nullptr;
  // Opened while the session lives and closed after its end, to show that a handle stays valid for
  // its close.
  WIROX_OpenAlarmQuery(&handle, 0, 0);
  sim_->EndSessions(WIROX_LOGIN_ELSEWHERE);
  EXPECT_EQ(LoginCodes().Take().value_or(-100), WIROX_LOGIN_ELSEWHERE);
  EXPECT_FALSE(LoginCodes().Take(300ms));  // no reconnection after an ended session
  EXPECT_EQ(WIROX_CloseAlarmQuery(handle), WIROX_OK);
}

// The callers close the program only on the codes of an ended session: any
// other reason the server gives comes as a server error.
TEST_F(WiroxSessionTest, AnEndingWithAnotherCodeComesAsAServerError) {
  ASSERT_EQ(Login(), WIROX_LOGIN_SUCCESS);
  // This code is one the client does not pass on from an ending; the callback gets the server
  // error in its place.
  sim_->EndSessions(WIROX_LOGIN_EXPIRED);
  EXPECT_EQ(LoginCodes().Take().value_or(-100), WIROX_LOGIN_SERVER_ERROR);
}

TEST_F(WiroxSessionTest, OpenCloseCyclesWithASessionLeaveNoHandle) {
  ASSERT_EQ(Login(), WIROX_LOGIN_SUCCESS);
  int before = wiroxhook::HandleCount();
  // Declared outside the loop, so a reply that is late for one round still finds a living inbox in
  // the next.
  Inbox<TypedRecord> inbox;
  for (int i = 0; i < 50; ++i) {
    void* handle = nullptr;
    WIROX_JsonOpenDown(&handle, 2, 96, 97);
    WIROX_JsonRegDownExCB(handle, &inbox, OnJson);
    WIROX_JsonStartDown(handle);
    if (i % 2 == 0) inbox.Take();  // half close with the reply still in flight
    WIROX_JsonStopDown(handle);
    // The close must succeed whether or not the reply has come, and the second close must see that
    // the handle is gone.
    EXPECT_EQ(WIROX_JsonCloseDown(handle), WIROX_OK);
    EXPECT_EQ(WIROX_JsonCloseDown(handle), WIROX_ERR_HANDLE);
  }
  EXPECT_EQ(wiroxhook::HandleCount(), before);
}

}  // namespace
