// Replies of the task families as the library takes them from the server. A
// session without a network, logged in once by an honest server, is the
// library's current login. Each input sends one request of the kind its first
// byte names and answers it: the second byte is the result, the third the
// reply's value, the rest its body. The library splits the body into records,
// reads the FTP task list, the ids of a bulk map request or the reply text,
// and hands them to the callbacks, which read every byte they are given.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "Library.h"
#include "ScramSha256.h"
#include "Session.h"
#include "WireFrame.h"
#include "WireHeader.h"
#include "wirox.h"
#include "wirox_tasks.h"

namespace {

using wiroxwire::ScramSha256;
using wiroxwire::WireFrame;
using wiroxwire::WireHeader;

constexpr char kUser[] = "operator";
constexpr char kPassword[] = "Quiet-Meadow-42";
constexpr char kIdno[] = "10001";

volatile uint8_t g_sink;

// Reads `size` bytes at `data`, so that the sanitizer sees a record that does not lie whole in its reply.
void Touch(const void* data, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  uint8_t sum = 0;
  for (size_t i = 0; i < size; ++i) sum ^= bytes[i];
  g_sink = sum;
}

size_t g_recordSize = 0;

void OnTyped(int type, const void* record, void*) {
  if (record != nullptr) Touch(record, g_recordSize);
}

void OnRecord(const void* record, void*) { Touch(record, WIROX_DLOAD_TASK_RECORD_SIZE); }
void OnQuery(int, int, void*) {}
void OnCount(int, void*) {}

void OnFtpList(int code, intptr_t parameter, void*) {
  if (code != WIROX_CMD_DATA) return;
  const auto* list = reinterpret_cast<const uint8_t*>(parameter);
  Touch(list, WIROX_FTP_TASK_LIST_HEADER + list[WIROX_FTP_TASK_LIST_HEADER - 1] * WIROX_FTP_TASK_RECORD_SIZE);
}

void OnText(int code, intptr_t parameter, void*) {
  if (code == WIROX_CMD_DATA) Touch(reinterpret_cast<const char*>(parameter), std::strlen(reinterpret_cast<const char*>(parameter)));
}

void OnCode(int, intptr_t, void*) {}

void OnMessage(void* message, void*) {
  int length = 0;
  const void* data = WIROX_MCMsgGetData(message, &length);
  if (data != nullptr && length > 0) Touch(data, static_cast<size_t>(length));
  for (int index = 0; index < 2; ++index) {
    if (const char* text = WIROX_MCMsgGetText(message, index)) Touch(text, std::strlen(text));
  }
  WIROX_MCReleaseMsg(message);
}

// The wire id of the last request the session sent.
class Outbox {
 public:
  void Put(std::string_view frame) { last_.assign(frame.data(), frame.size()); }

  std::string Field(const char* name) const {
    rapidjson::Document header;
    std::string_view body;
    std::string error;
    if (!WireFrame::Decode(last_, &header, &body, &error)) std::abort();
    return std::string(WireFrame::String(header, name));
  }

  int64_t Id() const {
    rapidjson::Document header;
    std::string_view body;
    std::string error;
    if (!WireFrame::Decode(last_, &header, &body, &error)) std::abort();
    return WireFrame::Int(header, "id", -1);
  }

 private:
  std::string last_;
};

Outbox& Sent() {
  static auto* outbox = new Outbox;
  return *outbox;
}

std::shared_ptr<wirox::Session> LoggedInSession() {
  auto session = std::make_shared<wirox::Session>(wirox::LoginParams{"fuzz.invalid", 6605, kUser, kPassword});
  session->RunWithoutNetwork([](std::string_view frame) { Sent().Put(frame); });
  const wiroxwire::ScramVerifier verifier = ScramSha256::MakeVerifier(kPassword);
  session->Receive(WireFrame::Encode(WireHeader("hello").Set("version", wiroxwire::kProtocolVersion).Value()));
  auto exchange = ScramSha256::ServerFirst(Sent().Field("data"), verifier);
  if (!exchange) std::abort();
  session->Receive(WireFrame::Encode(WireHeader("login-challenge").Set("data", exchange->serverFirst).Value()));
  auto proof = ScramSha256::ServerFinal(*exchange, Sent().Field("data"), verifier);
  if (!proof) std::abort();
  session->Receive(WireFrame::Encode(WireHeader("login-result").Set("code", 0).Set("data", *proof)
                                         .Set("session", "S-1").Set("account", kUser).Set("userId", 7)
                                         .Set("svrVersion", 2).Value()));
  if (!session->LoggedIn()) std::abort();
  return session;
}

// One query session of a family: opened, started, and closed after its reply.
struct QueryKind {
  size_t recordSize;
  int (*open)(void**);
  int (*start)(void*);
  int (*close)(void*);
};

int OpenDload(void** handle) {
  const int result = WIROX_OpenDloadTaskQuery(handle, 0, 20);
  WIROX_SetDloadTaskQueryMsgCB(*handle, nullptr, OnQuery);
  WIROX_SetDloadTaskQueryCountCB(*handle, nullptr, OnCount);
  WIROX_SetDloadTaskQueryDataCB(*handle, nullptr, OnRecord);
  return result;
}

int StartDload(void* handle) {
  const uint16_t time[8] = {2026, 1, 0, 1};
  return WIROX_StartDloadTaskQuery(handle, kIdno, 1, -1, "", time, time);
}

int OpenOflFiles(void** handle) {
  const int result = WIROX_OFLOpenGetFileInfo(handle);
  WIROX_OFLSetGetFileInfoCB(*handle, nullptr, OnTyped);
  return result;
}

int OpenOflTask(void** handle) {
  const int result = WIROX_OFLOpenGetDevOflTask(handle);
  WIROX_OFLSetGetDevTaskInfo(*handle, kIdno, 2);
  WIROX_OFLSetGetDevTaskCB(*handle, nullptr, OnTyped);
  return result;
}

int OpenFences(void** handle) {
  const int result = WIROX_USROpenDevFence(handle);
  WIROX_USRSetDevFence(*handle, nullptr, OnTyped);
  return result;
}

int OpenOil(void** handle) {
  const int result = WIROX_USROpenDevOliResistance(handle);
  WIROX_USRSetDevOliResistanceCB(*handle, nullptr, OnTyped);
  return result;
}

const QueryKind kQueries[] = {
    {WIROX_OFL_FILE_RECORD_SIZE, OpenOflFiles, WIROX_OFLStartGetOflFileInfo, WIROX_OFLCloseGetFileInfo},
    {WIROX_OFL_TASK_RECORD_SIZE, OpenOflTask, WIROX_OFLStartGetDevTask, WIROX_OFLCloseGetDevTask},
    {WIROX_DEV_FENCE_RECORD_SIZE, OpenFences, WIROX_USRStartDevFence, WIROX_USRCloseDevFence},
    {WIROX_OIL_RECORD_SIZE, OpenOil, WIROX_USRStartDevOliResistance, WIROX_USRCloseDevOliResistance},
    {WIROX_DLOAD_TASK_RECORD_SIZE, OpenDload, StartDload, WIROX_CloseDloadTaskQuery},
};

// One command request; the request handle it leaves, if any.
void* SendCommand(int kind) {
  void* request = nullptr;
  switch (kind) {
    case 0: {
      const std::string query(64, '\0');
      WIROX_MCGetFtpTask1078(query.data(), static_cast<int>(query.size()), nullptr, OnFtpList, &request);
      break;
    }
    case 1: {
      const std::string object(WIROX_MAP_OBJECT_FIXED_SIZE, '\0');
      const WIROX_MAP_MARKER_ITEM items[2] = {{object.data(), nullptr, 0}, {object.data(), nullptr, 0}};
      WIROX_CMDAddMapMarkers(items, 2, nullptr, OnCode, &request);
      break;
    }
    case 2: WIROX_MCDelDevOflFiles("1001,1002", nullptr, OnText, &request); break;
    default: WIROX_MCSendText(kIdno, "fuzz", nullptr, OnMessage); break;
  }
  return request;
}

void Answer(wirox::Session& session, const uint8_t* data, size_t size) {
  const int result = size > 1 ? static_cast<int8_t>(data[1]) % 3 : 0;
  const int value = size > 2 ? data[2] : 0;
  const std::string_view body = size > 3 ? std::string_view(reinterpret_cast<const char*>(data) + 3, size - 3) : "";
  session.Receive(WireFrame::Encode(
      WireHeader("reply").Set("id", Sent().Id()).Set("result", result).Set("value0", value).Value(), body));
}

// The library's call record and log lines kept from one input would
// otherwise look like a leak of the next.
void ForgetRecords() {
  wirox::Library& lib = wirox::Library::Get();
  std::lock_guard<std::mutex> lock(lib.mutex);
  lib.calls.clear();
  lib.logLines.clear();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  wirox::Library& lib = wirox::Library::Get();
  std::shared_ptr<wirox::Session> session = LoggedInSession();
  std::lock_guard<std::mutex> lock(lib.mutex);
  // Nothing may reconnect to a real server while an input runs.
  lib.reconnectDelayMs = 3600 * 1000;
  lib.session = session;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::shared_ptr<wirox::Session> session = wirox::Library::Get().CurrentSession();
  constexpr size_t kQueryKinds = sizeof(kQueries) / sizeof(kQueries[0]);
  const size_t kind = data[0] % (kQueryKinds + 4);
  if (kind < kQueryKinds) {
    const QueryKind& query = kQueries[kind];
    g_recordSize = query.recordSize;
    void* handle = nullptr;
    if (query.open(&handle) != WIROX_OK) std::abort();
    if (query.start(handle) != WIROX_OK) std::abort();
    Answer(*session, data, size);
    query.close(handle);
  } else {
    void* request = SendCommand(static_cast<int>(kind - kQueryKinds));
    Answer(*session, data, size);
    if (request != nullptr) WIROX_CMDReleaseHandle(request);
  }
  ForgetRecords();
  return 0;
}
