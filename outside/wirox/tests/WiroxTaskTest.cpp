// The task families against qorvi-sim: offline files and tasks, fences and
// fuel tables, the download-task query, FTP tasks, map objects and device
// commands, end to end through the C API; their result codes, stops, lost
// connections and a restarted sim.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <optional>

#include "Fleet.h"
#include "Inbox.h"
#include "SimServer.h"
#include "TaskDesk.h"
#include "WiroxSimTest.h"
#include "wirox.h"
#include "wirox_testhook.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The fleet is generated with this password and Login sends it, so both must use the same
// constant.
constexpr const char* kPassword = "Bl00m-Quay";


// One callback of a session, a code-form or an MC-form request.
struct Event {
  // Holds a record type, a result code or one of the made-up markers the query callbacks below
  // use, depending on which callback filled it.
  int code = 0;
  intptr_t parameter = 0;
  // A copy of what the callback was given, so a test can read it after the callback has returned.
  std::string bytes;
};

// The callback receives no length, so the record size is a template argument and has to match the
// family being registered. A null record gives an Event with empty bytes.
template <size_t Size>
void OnRecord(int type, const void* record, void* user) {
  static_cast<Inbox<Event>*>(user)->Put(
      {type, 0, record != nullptr ? std::string(static_cast<const char*>(record), Size) : std::string()});
}

// Keeps the parameter as a plain number, even for WIROX_CMD_DATA. It therefore suits requests
// whose data is an id; answers that point to a list or text need OnFtpList or OnReplyText.
void OnCode(int code, intptr_t parameter, void* user) { static_cast<Inbox<Event>*>(user)->Put({code, parameter, {}}); }

// For WIROX_CMD_DATA the parameter is a pointer to a list: a header whose last byte is the record
// count, then the records. The length to copy is computed from that count.
void OnFtpList(int code, intptr_t parameter, void* user) {
  Event event{code, parameter, {}};
  if (code == WIROX_CMD_DATA) {
    const char* list = reinterpret_cast<const char*>(parameter);
    // The cast to uint8_t keeps counts above 127 from turning negative on platforms where char is
    // signed.
    const size_t count = static_cast<uint8_t>(list[WIROX_FTP_TASK_LIST_HEADER - 1]);
    event.bytes.assign(list, WIROX_FTP_TASK_LIST_HEADER + count * WIROX_FTP_TASK_RECORD_SIZE);
  }
  static_cast<Inbox<Event>*>(user)->Put(event);
}

// Treats the parameter of a WIROX_CMD_DATA answer as zero-terminated text and copies it. The
// parameter is stored as 0, because the pointer is of no use to a test once the callback is over.
void OnReplyText(int code, intptr_t parameter, void* user) {
  static_cast<Inbox<Event>*>(user)->Put(
      {code, 0, code == WIROX_CMD_DATA ? std::string(reinterpret_cast<const char*>(parameter)) : std::string()});
}

// An MC message read and released at once.
void OnMessage(void* message, void* user) {
  Event event{WIROX_MCMsgGetResult(message), WIROX_MCMsgGetValue(message, 0), {}};
  int length = 0;
  const void* data = WIROX_MCMsgGetData(message, &length);
  if (data != nullptr) event.bytes.assign(static_cast<const char*>(data), length);
  const char* text = WIROX_MCMsgGetText(message, 0);
  // Non-empty text replaces any data already copied. The "text:" prefix lets a test tell a text
  // answer from a data answer holding the same bytes.
  if (text != nullptr && *text != '\0') event.bytes = std::string("text:") + text;
  // The release comes after both copies, since data and text are read through pointers obtained
  // from the message.
  WIROX_MCReleaseMsg(message);
  static_cast<Inbox<Event>*>(user)->Put(event);
}

// Copies the record for the map configuration part alone; other parts and the end code arrive with
// empty bytes and the part number as parameter.
void OnUserInfoPart(int type, unsigned part, const void* record, void* user) {
  const bool mapConfig = type == WIROX_DOWN_DATA && part == WIROX_USER_MAP_CONFIG;
  static_cast<Inbox<Event>*>(user)->Put(
      {type, static_cast<intptr_t>(part),
       mapConfig ? std::string(static_cast<const char*>(record), WIROX_USER_MAP_CONFIG_SIZE) : std::string()});
}

// Works out the record's length from its type, as the callback passes none. An object has a
// variable length: the point count sits at byte 204 and each point takes 8 bytes, so 2 points add
// 16 to the fixed part. Any other type leaves the size 0 and gives empty bytes, which
// MapTabDownload takes as the end.
void OnMapTab(int type, const void* record, void* user) {
  size_t size = 0;
  if (type == WIROX_MAPTAB_SHORT) size = WIROX_MAP_MARKER_RECORD_SIZE;
  if (type == WIROX_MAPTAB_LONG) size = WIROX_MAP_LINE_RECORD_SIZE;
  if (type == WIROX_MAPTAB_OBJECT) {
    int32_t points;
    std::memcpy(&points, static_cast<const char*>(record) + 204, 4);
    size = WIROX_MAP_OBJECT_FIXED_SIZE + static_cast<size_t>(points) * 8;
  }
  static_cast<Inbox<Event>*>(user)->Put({type, 0, std::string(static_cast<const char*>(record), size)});
}

// The download-task query reports through three callbacks that share one inbox. Messages keep
// their own code, the count is marked -100 and a record WIROX_QUERY_FINISHED + 100; DloadPage
// sorts them by these values, so a marker must differ from the real message codes.
void OnQueryMsg(int code, int parameter, void* user) { static_cast<Inbox<Event>*>(user)->Put({code, parameter, {}}); }
void OnQueryCount(int count, void* user) { static_cast<Inbox<Event>*>(user)->Put({-100, count, {}}); }
void OnDloadRecord(const void* record, void* user) {
  static_cast<Inbox<Event>*>(user)->Put(
      {WIROX_QUERY_FINISHED + 100, 0, std::string(static_cast<const char*>(record), WIROX_DLOAD_TASK_RECORD_SIZE)});
}

// memcpy reads the int in the machine's byte order and lets the offset be unaligned. The caller
// makes sure that offset + 4 lies within the bytes.
int32_t IntAt(const std::string& bytes, size_t offset) {
  int32_t value;
  std::memcpy(&value, bytes.data() + offset, 4);
  return value;
}
void PutInt(std::string& bytes, size_t offset, int32_t value) { std::memcpy(bytes.data() + offset, &value, 4); }
// Writes no terminator. The records here start out filled with zeros, so the text ends properly as
// long as it is shorter than its field.
void PutText(std::string& bytes, size_t offset, const std::string& text) {
  std::memcpy(bytes.data() + offset, text.data(), text.size());
}
// Reads up to the first zero byte, or to the end of the string if there is none.
std::string TextAt(const std::string& bytes, size_t offset) { return std::string(bytes.c_str() + offset); }

// Laid out like the Windows SYSTEMTIME, with the day of the week between month and day. An
// initialiser such as {2026, 12, 0, 1, ...} therefore means 1 December, with the weekday left 0.
struct SystemTime {
  uint16_t year, month, dayOfWeek, day, hour, minute, second, ms;
};
// The record builders copy exactly 16 bytes from this struct, so padding or an added field must
// fail the build.
static_assert(sizeof(SystemTime) == 16);

// Together with kFarAhead this gives a period wide enough to take in the 2026 dates of the task
// records, so the period does not filter them out.
constexpr SystemTime kLongAgo{2000, 1, 0, 1, 0, 0, 0, 0};
constexpr SystemTime kFarAhead{2099, 12, 0, 31, 23, 59, 59, 0};

class WiroxTaskTest : public WiroxSimTest {
 protected:
  // The order matters. The scratch folder comes first because the sim's data folder lies in it,
  // the device numbers must be known before StartSim sets the refusals, and the login callback
  // must be registered before Login waits for a code.
  void SetUp() override {
    OpenScratch("wirox-task");
    fleet_ = qorvisim::Fleet::Generate(8, 7, kPassword);
    for (const qorvisim::SimVehicle& vehicle : fleet_.vehicles) idnos_.push_back(vehicle.devices.at(0).idno);
    WIROX_RegLoginMsg(nullptr, OnLogin);
    StartSim();
    // A fatal failure in SetUp makes gtest skip the test body, so the tests can rely on being
    // logged in.
    ASSERT_EQ(Login(), WIROX_LOGIN_SUCCESS);
  }

  // Port 0 is used when any port will do; Login asks the sim for the real one. A test that wants
  // the library to find a restarted sim by itself passes the old port instead.
  void StartSim(unsigned short port = 0) {
    qorvisim::SimOptions options = QuietSimOptions(port);
    options.settings.seed = 7;
    WiroxSimTest::StartSim(options);
    // A failed ASSERT in the base StartSim returns from that function alone. Without this check
    // the code below would go on to use a sim that did not start.
    if (HasFatalFailure()) return;
    // The devices the tests use take commands; the last one refuses them.
    for (size_t i = 0; i + 1 < idnos_.size(); ++i) sim_->Tasks().SetRefusal(idnos_[i], 0);
    sim_->Tasks().SetRefusal(idnos_.back(), qorvisim::kTaskRefused);
  }

  int Login() {
    // Throws away codes left over from an earlier login or a lost connection, so that the code
    // returned below belongs to this login.
    while (LoginCodes().Take(0ms)) {
    }
    EXPECT_EQ(WIROX_LoginDirSvr("127.0.0.1", sim_->Port(), "", "admin", kPassword, 1), WIROX_OK);
    // -100 stands for no code arriving before Take gave up.
    return LoginCodes().Take().value_or(-100);
  }

  // Runs a record session to its end: the records, then the end code.
  template <size_t Size>
  std::pair<std::vector<std::string>, int> Session(int (*open)(void**), int (*reg)(void*, void*, FUNTypedDataCB),
                                                   int (*start)(void*), int (*stop)(void*), int (*close)(void*),
                                                   const std::function<void(void*)>& set = {}) {
    // The library gets a pointer to this local inbox as user data. The session must be stopped and
    // closed before the function returns, or a late callback would write into a dead object.
    Inbox<Event> inbox;
    void* handle = nullptr;
    EXPECT_EQ(open(&handle), WIROX_OK);
    // Filters go in after the open, which creates the handle they apply to, and before the start,
    // which sends the query.
    if (set) set(handle);
    EXPECT_EQ(reg(handle, &inbox, OnRecord<Size>), WIROX_OK);
    EXPECT_EQ(start(handle), WIROX_OK);
    std::vector<std::string> records;
    // Stays -100 if Take times out before an end code arrives, which makes a silent session differ
    // from a finished or failed one.
    int end = -100;
    while (auto event = inbox.Take()) {
      // Any code other than WIROX_DOWN_DATA ends the session, success and failure alike, so
      // callers have to check the second value before trusting the records.
      if (event->code != WIROX_DOWN_DATA) {
        end = event->code;
        break;
      }
      records.push_back(event->bytes);
    }
    EXPECT_EQ(stop(handle), WIROX_OK);
    EXPECT_EQ(close(handle), WIROX_OK);
    return {records, end};
  }

  // Lists the offline files of one type. An empty tag leaves the list unfiltered by version, while
  // a tag that no file matches gives an empty list that still ends normally.
  std::pair<std::vector<std::string>, int> OflFiles(int fileType, const char* tag = "") {
    return Session<WIROX_OFL_FILE_RECORD_SIZE>(
        WIROX_OFLOpenGetFileInfo, WIROX_OFLSetGetFileInfoCB, WIROX_OFLStartGetOflFileInfo, WIROX_OFLStopGetFileInfo,
        WIROX_OFLCloseGetFileInfo, [&](void* handle) {
          WIROX_OFLSetGetFileInfo(handle, fileType, 1, 2, 3, 4);
          WIROX_OFLSetQueryInfo(handle, tag, &kLongAgo, &kFarAhead);
        });
  }

  // Asks for the offline task of one device and one file type. A device without a task gives no
  // record but still ends with WIROX_DOWN_FINISHED.
  std::pair<std::vector<std::string>, int> OflTask(const std::string& idno, int fileType) {
    return Session<WIROX_OFL_TASK_RECORD_SIZE>(
        WIROX_OFLOpenGetDevOflTask, WIROX_OFLSetGetDevTaskCB, WIROX_OFLStartGetDevTask, WIROX_OFLStopGetDevTask,
        WIROX_OFLCloseGetDevTask, [&](void* handle) { WIROX_OFLSetGetDevTaskInfo(handle, idno.c_str(), fileType); });
  }

  // Takes no filter, so the records cover the fences of the whole fleet, one record for each
  // vehicle and area.
  std::pair<std::vector<std::string>, int> Fences() {
    return Session<WIROX_DEV_FENCE_RECORD_SIZE>(WIROX_USROpenDevFence, WIROX_USRSetDevFence, WIROX_USRStartDevFence,
                                                WIROX_USRStopDevFence, WIROX_USRCloseDevFence);
  }

  // Like Fences, this lists the tables of the whole fleet; the device number is at the start of
  // each record.
  std::pair<std::vector<std::string>, int> OilTables() {
    return Session<WIROX_OIL_RECORD_SIZE>(WIROX_USROpenDevOliResistance, WIROX_USRSetDevOliResistanceCB,
                                          WIROX_USRStartDevOliResistance, WIROX_USRStopDevOliResistance,
                                          WIROX_USRCloseDevOliResistance);
  }

  // A code-form request: its answers up to the last (2 or 3), then released.
  std::vector<Event> Command(const std::function<int(void*, FUNCmdMsgCB, void**)>& send,
                             FUNCmdMsgCB callback = OnCode) {
    // As in Session, the callback writes to this local inbox, so the request has to be released
    // before returning.
    Inbox<Event> inbox;
    void* request = nullptr;
    EXPECT_EQ(send(&inbox, callback, &request), WIROX_OK);
    EXPECT_NE(request, nullptr);
    std::vector<Event> events;
    while (auto event = inbox.Take()) {
      events.push_back(*event);
      // With OnCode, data answers may come several times before the closing code: adding two map
      // objects gives DATA, DATA, SUCCESS. With any other callback the first event already holds
      // the whole answer, and waiting for more would run into Take's timeout.
      if (event->code != WIROX_CMD_DATA || callback != OnCode) break;
    }
    EXPECT_EQ(WIROX_CMDReleaseHandle(request), WIROX_OK);
    return events;
  }

  // Reduces the answers to the closing code, or -100 if nothing arrived. Tests that need the
  // parameter, such as a new id or a refusal reason, call Command instead.
  int CommandCode(const std::function<int(void*, FUNCmdMsgCB, void**)>& send) {
    auto events = Command(send);
    return events.empty() ? -100 : events.back().code;
  }

  // An MC-form request: (result, value 0, data or "text:" text).
  Event Message(const std::function<int(void*, FUNMCMsgCB, void**)>& send) {
    // Waits for a single answer, as an MC-form request is taken to reply once. If nothing comes,
    // the result is -100, which the tests' comparisons with 0 or a task code then report.
    Inbox<Event> inbox;
    void* request = nullptr;
    EXPECT_EQ(send(&inbox, OnMessage, &request), WIROX_OK);
    Event event = inbox.Take().value_or(Event{-100, 0, {}});
    // Some calls, such as WIROX_MCSendPtz and WIROX_MCSendText, have no request argument. The
    // pointer then stays null and there is nothing to release.
    if (request != nullptr) {
      EXPECT_EQ(WIROX_MCReleaseHandle(request), WIROX_OK);
    }
    return event;
  }

  // Lays device numbers out in fixed-width slots: number i starts at i * WIROX_IDNO_SLOT and is
  // padded with zeros. The result carries no count, so the caller passes it separately and it must
  // match.
  std::string Slots(std::initializer_list<std::string> idnos) {
    std::string slots(idnos.size() * WIROX_IDNO_SLOT, '\0');
    size_t i = 0;
    for (const std::string& idno : idnos) PutText(slots, i++ * WIROX_IDNO_SLOT, idno);
    return slots;
  }

  // A fence rule with the area at byte 44 and a limit of 80 at byte 56. The device field at byte 4
  // stays empty, because the vehicles are named by the target slots; listed records come back with
  // it filled in.
  std::string FenceRecord(int area) {
    std::string record(WIROX_DEV_FENCE_RECORD_SIZE, '\0');
    PutInt(record, 44, area);
    PutInt(record, 48, 1);
    PutInt(record, 56, 80);
    return record;
  }

  // An FTP task for one device, covering 1 December 2026 from 00:00:00 to 23:59:59. The two times
  // lie back to back: 118 + 16 = 134.
  std::string FtpRecord(const std::string& idno) {
    std::string record(WIROX_FTP_TASK_RECORD_SIZE, '\0');
    PutText(record, 4, "S1");
    PutText(record, 44, idno);
    const SystemTime begin{2026, 12, 0, 1, 0, 0, 0, 0}, end{2026, 12, 0, 1, 23, 59, 59, 0};
    std::memcpy(record.data() + 118, &begin, 16);
    std::memcpy(record.data() + 134, &end, 16);
    return record;
  }

  // Builds a query of 60 leading bytes, 40 bytes for each device and one closing byte: 61 bytes
  // without a device, 101 with one. The device count is at byte 56. An empty idno writes count 0,
  // which asks for the tasks of the whole fleet.
  std::string FtpQuery(const std::string& idno) {
    std::string query(61 + (idno.empty() ? 0 : 40), '\0');
    query[0] = 1;
    std::memcpy(query.data() + 2, &kLongAgo, 16);
    std::memcpy(query.data() + 18, &kFarAhead, 16);
    query[52] = 100;
    PutInt(query, 56, idno.empty() ? 0 : 1);
    if (!idno.empty()) PutText(query, 60, idno);
    return query;
  }

  // An empty string means the query failed or went unanswered. A successful query without tasks
  // still returns the header, so the two cases can be told apart by size.
  std::string FtpList(const std::string& idno) {
    const std::string query = FtpQuery(idno);
    auto events = Command(
        [&](void* user, FUNCmdMsgCB cb, void** request) {
          return WIROX_MCGetFtpTask1078(query.data(), static_cast<int>(query.size()), user, cb, request);
        },
        OnFtpList);
    return !events.empty() && events[0].code == WIROX_CMD_DATA ? events[0].bytes : std::string();
  }

  // Packs an operation at byte 1, the id count at byte 4 and the ids from byte 8, followed by one
  // closing byte. One id gives 13 bytes. The sim checks the count against the length.
  std::string Control(int operation, std::initializer_list<int> ids) {
    std::string control(9 + 4 * ids.size(), '\0');
    control[0] = 1;
    control[1] = static_cast<char>(operation);
    PutInt(control, 4, static_cast<int32_t>(ids.size()));
    size_t at = 8;
    // Advances the position and writes at its old value, so the ids land at 8, 12, 16 and so on.
    for (int id : ids) PutInt(control, (at += 4) - 4, id);
    return control;
  }

  // A download task starting at 08:00 on the given day of November 2026; the same time is written
  // to both time fields. The day is stored unchecked, so callers keep it within the month.
  std::string DloadRecord(const std::string& idno, const std::string& label, int day) {
    std::string record(WIROX_DLOAD_TASK_RECORD_SIZE, '\0');
    PutText(record, 4, idno);
    PutInt(record, 68, 99);
    PutInt(record, 72, 1);
    const SystemTime start{2026, 11, 0, static_cast<uint16_t>(day), 8, 0, 0, 0};
    std::memcpy(record.data() + 76, &start, 16);
    std::memcpy(record.data() + 92, &start, 16);
    PutText(record, 112, label);
    return record;
  }

  // One page of the download-task query: (count, records, end code).
  struct Page {
    // -1 means that no count callback came, which differs from a count of 0 for a query without
    // matches.
    int total = -1;
    std::vector<std::string> records;
    int end = -100;
  };
  // Fetches up to 20 tasks of the first device, starting at row first. State -1 and an empty label
  // switch those two filters off. The total counts the matches over all pages, not the rows of
  // this page.
  Page DloadPage(int first, int state = -1, const char* label = "") {
    Inbox<Event> inbox;
    void* handle = nullptr;
    EXPECT_EQ(WIROX_OpenDloadTaskQuery(&handle, first, 20), WIROX_OK);
    WIROX_SetDloadTaskQueryMsgCB(handle, &inbox, OnQueryMsg);
    WIROX_SetDloadTaskQueryCountCB(handle, &inbox, OnQueryCount);
    WIROX_SetDloadTaskQueryDataCB(handle, &inbox, OnDloadRecord);
    EXPECT_EQ(WIROX_StartDloadTaskQuery(handle, idnos_[0].c_str(), 1, state, label, &kLongAgo, &kFarAhead), WIROX_OK);
    Page page;
    while (auto event = inbox.Take()) {
      // The two markers are tested before the end code, since any remaining event is taken as the
      // end of the query.
      if (event->code == -100) {
        page.total = static_cast<int>(event->parameter);
      } else if (event->code == WIROX_QUERY_FINISHED + 100) {
        page.records.push_back(event->bytes);
      } else {
        page.end = event->code;
        break;
      }
    }
    WIROX_StopDloadTaskQuery(handle);
    WIROX_CloseDloadTaskQuery(handle);
    return page;
  }

  // The user-information download: the map configuration part.
  std::string MapConfigDownload() {
    Inbox<Event> inbox;
    void* handle = nullptr;
    WIROX_DEVOpenUserInfoDown(&handle);
    WIROX_DEVRegUserInfoDownCB(handle, &inbox, OnUserInfoPart);
    // The mask asks for this one part. That matters because the loop below keeps the last data
    // event, and OnUserInfoPart stores other parts with empty bytes, which would overwrite the
    // configuration.
    WIROX_DEVSetUserInfoConfigDown(handle, 1 << WIROX_USER_MAP_CONFIG);
    WIROX_DEVStartUserInfoDown(handle);
    std::string record;
    while (auto event = inbox.Take()) {
      if (event->code != WIROX_DOWN_DATA) break;
      record = event->bytes;
    }
    WIROX_DEVStopUserInfoDown(handle);
    WIROX_DEVCloseUserInfoDown(handle);
    return record;
  }

  // The first int of every arm-shield record.
  std::vector<int> ShieldDownload() {
    // Records are read as 16 bytes, of which the comparison needs the leading int, the alarm type.
    // The order of arrival is kept, so the tests also check the order.
    auto [records, end] = Session<16>(WIROX_DEVOpenArmShieldDown, WIROX_DEVRegArmShieldDownCB,
                                      WIROX_DEVStartArmShieldDown, WIROX_DEVStopArmShieldDown,
                                      WIROX_DEVCloseArmShieldDown);
    EXPECT_EQ(end, WIROX_DOWN_FINISHED);
    std::vector<int> types;
    for (const std::string& record : records) types.push_back(IntAt(record, 0));
    return types;
  }

  // The map-tab download's records by id, each with its callback type.
  std::map<int, Event> MapTabDownload(int (*open)(void**)) {
    Inbox<Event> inbox;
    void* handle = nullptr;
    open(&handle);
    WIROX_DEVRegMapTabDownCB(handle, &inbox, OnMapTab);
    WIROX_DEVStartMapTabDown(handle);
    std::map<int, Event> tabs;
    while (auto event = inbox.Take()) {
      if (event->code == WIROX_DOWN_FINISHED || event->bytes.empty()) break;
      // Byte 0 holds the id in each of the forms, so one map serves them all. Two records with the
      // same id would collapse into one and show up as a wrong size in the tests.
      tabs[IntAt(event->bytes, 0)] = *event;
    }
    WIROX_DEVStopMapTabDown(handle);
    WIROX_DEVCloseMapTabDown(handle);
    return tabs;
  }

  // The first device of each vehicle, in fleet order. The last entry is the device that StartSim
  // makes refuse commands, so tests use the front ones for requests that should succeed.
  std::vector<std::string> idnos_;
};

// Follows an offline task through set, copy, delete and bulk set, reading it back with OflTask
// after each kind of change, and ends by deleting a file.
TEST_F(WiroxTaskTest, OfflineFilesAndTasksEndToEnd) {
  auto [upgrades, end] = OflFiles(2);
  ASSERT_EQ(end, WIROX_DOWN_FINISHED);
  ASSERT_EQ(upgrades.size(), 2u);  // the sim's two upgrade modules of the first kind
  for (const std::string& file : upgrades) EXPECT_EQ(IntAt(file, 112), 2);
  EXPECT_TRUE(OflFiles(2, "no-such-version").first.empty());
  const int fileId = IntAt(upgrades[0], 0);

  // No task yet: the query ends without a record.
  auto none = OflTask(idnos_[0], 2);
  EXPECT_TRUE(none.first.empty());
  EXPECT_EQ(none.second, WIROX_DOWN_FINISHED);

  // The id at byte 0 is left 0 and assigned by the sim, which the read-back checks. The caller
  // fills in the device at byte 4, the file type at 44 and the file id at 48.
  std::string task(WIROX_OFL_TASK_RECORD_SIZE, '\0');
  PutText(task, 4, idnos_[0]);
  PutInt(task, 44, 2);
  PutInt(task, 48, fileId);
  EXPECT_EQ(CommandCode([&](void* u, FUNCmdMsgCB cb, void** r) { return WIROX_MCSetDevOflTask(task.data(), u, cb, r); }),
            WIROX_CMD_SUCCESS);
  auto set = OflTask(idnos_[0], 2);
  ASSERT_EQ(set.first.size(), 1u);
  EXPECT_NE(IntAt(set.first[0], 0), 0);
  EXPECT_EQ(IntAt(set.first[0], 48), fileId);
  // A listed task embeds its file record from byte 100. The file's text field is at byte 4 of that
  // record, hence 100 + 4 against plain 4 in the file list.
  EXPECT_EQ(TextAt(set.first[0], 100 + 4), TextAt(upgrades[0], 4));  // the task's file record

  // The task of the first device is copied to the next two; the two 2s in the call are the target
  // count and the file type.
  const std::string targets = Slots({idnos_[1], idnos_[2]});
  EXPECT_EQ(CommandCode([&](void* u, FUNCmdMsgCB cb, void** r) {
              return WIROX_MCCopyDevOflTask(targets.data(), 2, 2, idnos_[0].c_str(), u, cb, r);
            }),
            WIROX_CMD_SUCCESS);
  EXPECT_EQ(OflTask(idnos_[2], 2).first.size(), 1u);
  const std::string second = Slots({idnos_[2]});
  EXPECT_EQ(CommandCode([&](void* u, FUNCmdMsgCB cb, void** r) {
              return WIROX_MCDelDevOflTask(second.data(), 1, u, cb, r);
            }),
            WIROX_CMD_SUCCESS);
  EXPECT_TRUE(OflTask(idnos_[2], 2).first.empty());
  // The device's only task has just been deleted, so the same request has nothing left to delete
  // and must fail instead of passing silently.
  EXPECT_EQ(CommandCode([&](void* u, FUNCmdMsgCB cb, void** r) {
              return WIROX_MCDelDevOflTask(second.data(), 1, u, cb, r);
            }),
            WIROX_CMD_FAILED);

  const std::string many = Slots({idnos_[3], idnos_[4]});
  EXPECT_EQ(CommandCode([&](void* u, FUNCmdMsgCB cb, void** r) {
              return WIROX_MCSetMulDevOflTask(many.data(), 2, fileId, 2, u, cb, r);
            }),
            WIROX_CMD_SUCCESS);
  EXPECT_EQ(OflTask(idnos_[4], 2).first.size(), 1u);

  // Deleting files answers the outcome as text: "0", or the result code.
  struct Case {
    std::string ids;
    std::string reply;
  } cases[] = {{"999999", "2"}, {"1,x", "1"}, {std::to_string(IntAt(upgrades[1], 0)), "0"}};
  for (const Case& c : cases) {
    auto events = Command(
        [&](void* u, FUNCmdMsgCB cb, void** r) { return WIROX_MCDelDevOflFiles(c.ids.c_str(), u, cb, r); },
        OnReplyText);
    ASSERT_EQ(events.size(), 1u) << c.ids;
    EXPECT_EQ(events[0].code, WIROX_CMD_DATA);
    EXPECT_EQ(events[0].bytes, c.reply) << c.ids;
  }
  // Two upgrade files were listed at the start and one was deleted, which leaves one.
  EXPECT_EQ(OflFiles(2).first.size(), 1u);
}

TEST_F(WiroxTaskTest, FencesAndFuelTablesEndToEnd) {
  const std::string fence = FenceRecord(31);
  const std::string targets = Slots({idnos_[0], idnos_[1]});
  EXPECT_EQ(CommandCode([&](void* u, FUNCmdMsgCB cb, void** r) {
              return WIROX_MCSetDevFence(fence.data(), targets.data(), 2, u, cb, r);
            }),
            WIROX_CMD_SUCCESS);
  // Setting the same area again replaces the vehicles' rules.
  EXPECT_EQ(CommandCode([&](void* u, FUNCmdMsgCB cb, void** r) {
              return WIROX_MCSetDevFence(fence.data(), targets.data(), 2, u, cb, r);
            }),
            WIROX_CMD_SUCCESS);
  const auto listed = Fences();
  // The delete below uses this name inside a lambda. A structured binding could not be captured
  // there before C++20, so the pair is kept whole and its first half gets a reference.
  const auto& fences = listed.first;
  EXPECT_EQ(listed.second, WIROX_DOWN_FINISHED);
  // Two vehicles were set twice with the same area. Two records, not four, show that the second
  // set replaced the first.
  ASSERT_EQ(fences.size(), 2u);
  EXPECT_EQ(TextAt(fences[0], 4), idnos_[0]);
  EXPECT_EQ(IntAt(fences[1], 44), 31);
  EXPECT_EQ(IntAt(fences[1], 56), 80);

  // A listed record names both vehicle and area, so it can be handed back as it is to delete that
  // one fence; the other vehicle keeps its own.
  EXPECT_EQ(CommandCode([&](void* u, FUNCmdMsgCB cb, void** r) { return WIROX_MCDelDevFence(fences[0].data(), 1, u, cb, r); }),
            WIROX_CMD_SUCCESS);
  EXPECT_EQ(Fences().first.size(), 1u);
  const std::string unknown = Slots({"no-such-device"});
  auto refused = Command([&](void* u, FUNCmdMsgCB cb, void** r) {
    return WIROX_MCSetDevFence(fence.data(), unknown.data(), 1, u, cb, r);
  });
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_EQ(refused[0].code, WIROX_CMD_FAILED);
  // On failure the parameter carries the sim's reason, here that the device is not known.
  EXPECT_EQ(refused[0].parameter, qorvisim::kTaskNotFound);

  // Both tables go in one buffer, one record after the other. Each holds the device at byte 0, the
  // two comma-separated lists at 40 and 552, and a number at 36.
  std::string tables(2 * WIROX_OIL_RECORD_SIZE, '\0');
  for (int i = 0; i < 2; ++i) {
    PutText(tables, i * WIROX_OIL_RECORD_SIZE, idnos_[i]);
    PutInt(tables, i * WIROX_OIL_RECORD_SIZE + 36, 15);
    PutText(tables, i * WIROX_OIL_RECORD_SIZE + 40, "10,50,90");
    PutText(tables, i * WIROX_OIL_RECORD_SIZE + 552, "0,60,120");
  }
  EXPECT_EQ(CommandCode([&](void* u, FUNCmdMsgCB cb, void** r) {
              return WIROX_MCSetDevOliResistance(tables.data(), 2, u, cb, r);
            }),
            WIROX_CMD_SUCCESS);
  auto oil = OilTables();
  EXPECT_EQ(oil.second, WIROX_DOWN_FINISHED);
  ASSERT_EQ(oil.first.size(), 2u);
  EXPECT_EQ(TextAt(oil.first[1], 552), "0,60,120");
}

TEST_F(WiroxTaskTest, DownloadTasksComeInPages) {
  std::string records;
  // Every third task from i = 0 is labelled "night", which makes 15 of the 45. The days run from 1
  // to 28 and then start again, so they are valid in any month.
  for (int i = 0; i < 45; ++i) records += DloadRecord(idnos_[0], i % 3 == 0 ? "night" : "day", 1 + i % 28);
  // Task 46 belongs to another device. It would push the totals below to 46 if the query ignored
  // the device number.
  records += DloadRecord(idnos_[1], "day", 2);
  EXPECT_EQ(CommandCode([&](void* u, FUNCmdMsgCB cb, void** r) {
              return WIROX_MCAddDevDloadTask(records.data(), 46, u, cb, r);
            }),
            WIROX_CMD_SUCCESS);

  // The 45 tasks of the device split into pages of 20, 20 and 5. A start beyond the end gives no
  // rows but still the full total. The label filter lowers the total itself: 15 matches, all on
  // one page.
  struct Case {
    int first;
    const char* label;
    int total;
    size_t rows;
  } cases[] = {{0, "", 45, 20}, {20, "", 45, 20}, {40, "", 45, 5}, {60, "", 45, 0}, {0, "night", 15, 15}};
  for (const Case& c : cases) {
    Page page = DloadPage(c.first, -1, c.label);
    EXPECT_EQ(page.end, WIROX_QUERY_FINISHED);
    EXPECT_EQ(page.total, c.total) << c.first << c.label;
    EXPECT_EQ(page.records.size(), c.rows) << c.first << c.label;
  }
  EXPECT_EQ(DloadPage(0, 1).total, 0);  // every task is new (state 0)

  Page page = DloadPage(0);
  const int id = IntAt(page.records[0], 0);
  EXPECT_EQ(CommandCode([&](void* u, FUNCmdMsgCB cb, void** r) { return WIROX_MCDelDevDloadTask(&id, 1, u, cb, r); }),
            WIROX_CMD_SUCCESS);
  EXPECT_EQ(DloadPage(0).total, 44);
  // The id is gone by now, so deleting it a second time has to be reported as a failure.
  EXPECT_EQ(CommandCode([&](void* u, FUNCmdMsgCB cb, void** r) { return WIROX_MCDelDevDloadTask(&id, 1, u, cb, r); }),
            WIROX_CMD_FAILED);
}

// Takes one FTP task through adding, the four control operations and deletion, and checks its
// state in the list after each step.
TEST_F(WiroxTaskTest, FtpTasksEndToEnd) {
  const std::string task = FtpRecord(idnos_[0]);
  auto added = Command([&](void* u, FUNCmdMsgCB cb, void** r) { return WIROX_MCAddFtpTask1078(task.data(), u, cb, r, 1, 1); });
  ASSERT_EQ(added.size(), 1u);
  EXPECT_EQ(added[0].code, WIROX_CMD_SUCCESS);
  // On success the parameter is the id of the new task; on failure the same field holds the
  // reason, as the refused device shows next.
  const int id = static_cast<int>(added[0].parameter);
  EXPECT_GT(id, 0);
  // The refusing device does not take the task.
  const std::string refused = FtpRecord(idnos_.back());
  auto failed = Command([&](void* u, FUNCmdMsgCB cb, void** r) { return WIROX_MCAddFtpTask1078(refused.data(), u, cb, r, 1, 1); });
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_EQ(failed[0].code, WIROX_CMD_FAILED);
  EXPECT_EQ(failed[0].parameter, qorvisim::kTaskRefused);

  std::string list = FtpList(idnos_[0]);
  // The size is checked first, because the reads below index past the header and need exactly one
  // record there.
  ASSERT_EQ(list.size(), WIROX_FTP_TASK_LIST_HEADER + WIROX_FTP_TASK_RECORD_SIZE);
  EXPECT_EQ(IntAt(list, WIROX_FTP_TASK_LIST_HEADER), id);
  EXPECT_EQ(list[WIROX_FTP_TASK_LIST_HEADER + 164], 0);  // new

  // The operations are applied one after another to the same task, and each must leave it in the
  // state beside it. The state is byte 164 of the record.
  struct Case {
    int operation;
    int state;
  } cases[] = {{0, 4}, {1, 2}, {2, 7}, {3, 2}};
  for (const Case& c : cases) {
    const std::string control = Control(c.operation, {id});
    EXPECT_EQ(CommandCode([&](void* u, FUNCmdMsgCB cb, void** r) {
                return WIROX_MCUpdataFtpTask1078(control.data(), static_cast<int>(control.size()), u, cb, r);
              }),
              WIROX_CMD_SUCCESS);
    // Asks for the whole fleet's tasks. The refused task was not stored, so the first record is
    // still the one being controlled.
    EXPECT_EQ(FtpList("")[WIROX_FTP_TASK_LIST_HEADER + 164], c.state) << c.operation;
  }
  const std::string del = Control(0, {id});
  EXPECT_EQ(CommandCode([&](void* u, FUNCmdMsgCB cb, void** r) {
              return WIROX_MCDelFtpTask1078(del.data(), static_cast<int>(del.size()), u, cb, r);
            }),
            WIROX_CMD_SUCCESS);
  // A header without records: the query worked and no task is left.
  EXPECT_EQ(FtpList("").size(), WIROX_FTP_TASK_LIST_HEADER);
  // A control record whose count does not match its length is refused.
  std::string bad = Control(0, {id});
  // The buffer holds one id and is 13 bytes long, while a count of 5 would need 9 + 20 = 29.
  PutInt(bad, 4, 5);
  auto malformed = Command([&](void* u, FUNCmdMsgCB cb, void** r) {
    return WIROX_MCDelFtpTask1078(bad.data(), static_cast<int>(bad.size()), u, cb, r);
  });
  ASSERT_EQ(malformed.size(), 1u);
  EXPECT_EQ(malformed[0].parameter, qorvisim::kTaskMalformed);
}

// Adds map objects in bulk, as a line and as a single marker, then deletes some of them. For the
// user settings it checks that the sim accepts them; reading them back is left to
// WhatTheUserSetsComesBackInTheDownloads.
TEST_F(WiroxTaskTest, MapObjectsAndUserSettings) {
  std::string point(WIROX_MAP_OBJECT_FIXED_SIZE, '\0'), area(WIROX_MAP_OBJECT_FIXED_SIZE, '\0');
  PutInt(point, 4, 1);
  PutInt(point, 204, 1);
  PutInt(area, 4, 3);
  PutInt(area, 204, 3);
  // Three coordinate pairs shared by both objects. The count at byte 204 decides how many are
  // read: the point uses the first pair, the area all three.
  const float points[6] = {114.1f, 22.5f, 114.2f, 22.6f, 114.3f, 22.5f};
  const WIROX_MAP_MARKER_ITEM items[2] = {{point.data(), points, 0}, {area.data(), points, 0}};
  auto bulk = Command([&](void* u, FUNCmdMsgCB cb, void** r) { return WIROX_CMDAddMapMarkers(items, 2, u, cb, r); });
  // One data answer with a new id for each object, in addition to the closing code: 2 + 1 = 3.
  ASSERT_EQ(bulk.size(), 3u);
  EXPECT_EQ(bulk[0].code, WIROX_CMD_DATA);
  EXPECT_EQ(bulk[1].code, WIROX_CMD_DATA);
  EXPECT_NE(bulk[0].parameter, bulk[1].parameter);
  EXPECT_EQ(bulk[2].code, WIROX_CMD_SUCCESS);

  std::string line(WIROX_MAP_LINE_RECORD_SIZE, '\0');
  // A line stores its coordinates as two comma-separated texts, one for each axis, so entry n of
  // one belongs to entry n of the other.
  PutText(line, 672, "114.1,114.2");
  PutText(line, 110672, "22.5,22.6");
  auto added = Command([&](void* u, FUNCmdMsgCB cb, void** r) { return WIROX_CMDAddMapLine(line.data(), u, cb, r); });
  ASSERT_EQ(added.size(), 2u);
  EXPECT_EQ(added[0].code, WIROX_CMD_DATA);
  EXPECT_EQ(added[1].code, WIROX_CMD_SUCCESS);

  std::string marker(WIROX_MAP_MARKER_RECORD_SIZE, '\0');
  PutInt(marker, 4, 1);
  Event made = Message([&](void* u, FUNMCMsgCB cb, void** r) { return WIROX_MCAddMapMarker(marker.data(), u, cb, r); });
  EXPECT_EQ(made.code, 0);
  const int id = static_cast<int>(made.parameter);
  EXPECT_GT(id, 0);
  // The rows run in order and the second depends on the first: the marker is deleted, then no
  // longer found. The last row shows that an id from WIROX_CMDAddMapLine is accepted by the same
  // delete call.
  struct Case {
    int id;
    int result;
  } deletions[] = {{id, 0}, {id, qorvisim::kTaskNotFound}, {static_cast<int>(added[0].parameter), 0}};
  for (const Case& c : deletions) {
    EXPECT_EQ(Message([&](void* u, FUNMCMsgCB cb, void** r) { return WIROX_MCDelMapMarker(c.id, u, cb, r); }).code,
              c.result);
  }

  std::string config(WIROX_USER_MAP_CONFIG_SIZE, '\0');
  PutInt(config, 4, 114000000);
  EXPECT_EQ(Message([&](void* u, FUNMCMsgCB cb, void** r) { return WIROX_MCSetUsrMapConfig(config.data(), u, cb, r); }).code,
            0);
  const int types[3] = {2, 11, 49};
  EXPECT_EQ(Message([&](void* u, FUNMCMsgCB cb, void** r) { return WIROX_MCSetUsrAlarmShield(types, 3, u, cb, r); }).code, 0);
  // A null list with count 0 is valid here and clears the shield, unlike the null record pointers
  // refused in BadArgumentsAndHandlesAreRefused.
  EXPECT_EQ(Message([&](void* u, FUNMCMsgCB cb, void** r) { return WIROX_MCSetUsrAlarmShield(nullptr, 0, u, cb, r); }).code, 0);
}

// An object of the fleet file is deleted like one a user added: it leaves the
// download, and a second delete finds nothing.
TEST_F(WiroxTaskTest, AFleetMapObjectCanBeDeleted) {
  ASSERT_FALSE(fleet_.mapTabs.empty());
  const int id = fleet_.mapTabs.front().id;
  // Makes sure the object is delivered before it is deleted, otherwise its absence afterwards
  // would prove nothing.
  ASSERT_EQ(MapTabDownload(WIROX_DEVOpenMapTabDown).count(id), 1u);
  for (int result : {0, static_cast<int>(qorvisim::kTaskNotFound)}) {
    EXPECT_EQ(Message([&](void* u, FUNMCMsgCB cb, void** r) { return WIROX_MCDelMapMarker(id, u, cb, r); }).code, result);
  }
  const auto tabs = MapTabDownload(WIROX_DEVOpenMapTabDown);
  EXPECT_EQ(tabs.count(id), 0u);
  // The fixture's fleet_ still counts the deleted object, hence the minus one. The size also shows
  // that no other object was lost.
  EXPECT_EQ(tabs.size(), fleet_.mapTabs.size() - 1);
}

// A set followed by the login-time download that carries it gives back what was set.
TEST_F(WiroxTaskTest, WhatTheUserSetsComesBackInTheDownloads) {
  const std::string fleetCentre = MapConfigDownload();
  ASSERT_EQ(fleetCentre.size(), size_t{WIROX_USER_MAP_CONFIG_SIZE}) << "a user who set nothing starts on the fleet";
  int32_t centre[3];
  memcpy(centre, fleetCentre.data() + 4, sizeof(centre));
  EXPECT_NE(centre[0], 0);
  EXPECT_NE(centre[1], 0);
  EXPECT_EQ(centre[2], 12);
  std::string config(WIROX_USER_MAP_CONFIG_SIZE, '\0');
  // The centre is stored as whole millionths: 114057900 is the position the marker further down
  // writes as "114.057900".
  PutInt(config, 4, 114057900);
  PutInt(config, 8, 22543100);
  PutInt(config, 12, 15);
  ASSERT_EQ(Message([&](void* u, FUNMCMsgCB cb, void** r) { return WIROX_MCSetUsrMapConfig(config.data(), u, cb, r); }).code,
            0);
  // Compares the whole record, so bytes the test left at zero must come back as zero too.
  EXPECT_EQ(MapConfigDownload(), config);

  EXPECT_EQ(ShieldDownload(), fleet_.shields);
  const int types[3] = {2, 11, 49};
  ASSERT_EQ(Message([&](void* u, FUNMCMsgCB cb, void** r) { return WIROX_MCSetUsrAlarmShield(types, 3, u, cb, r); }).code, 0);
  EXPECT_EQ(ShieldDownload(), std::vector<int>(types, types + 3));
  ASSERT_EQ(Message([&](void* u, FUNMCMsgCB cb, void** r) { return WIROX_MCSetUsrAlarmShield(nullptr, 0, u, cb, r); }).code, 0);
  // A user who cleared the shield gets an empty list, not the fleet's default types that were
  // delivered before the first set.
  EXPECT_EQ(ShieldDownload(), std::vector<int>());

  const size_t fleetTabs = fleet_.mapTabs.size();
  ASSERT_EQ(MapTabDownload(WIROX_DEVOpenMapTabDown).size(), fleetTabs);
  // Category, parameter, shared flag and the 32 attribute bytes travel unchanged.
  auto carried = [](std::string& record, size_t attributesAt) {
    PutInt(record, 8, 3);
    PutInt(record, 12, -77);
    PutInt(record, 16, 1);
    for (size_t i = 0; i < 32; ++i) record[attributesAt + i] = static_cast<char>(0xA0 + i);
  };
  auto sameCarried = [](const std::string& got, const std::string& sent, size_t attributesAt) {
    // Twelve bytes from offset 8 cover the three ints in one comparison.
    EXPECT_EQ(got.substr(8, 12), sent.substr(8, 12));
    EXPECT_EQ(got.substr(attributesAt, 32), sent.substr(attributesAt, 32));
  };
  std::string marker(WIROX_MAP_MARKER_RECORD_SIZE, '\0');
  PutInt(marker, 4, 1);
  carried(marker, 638);
  PutText(marker, 20, "Depot");
  PutText(marker, 52, "114.057900");
  PutText(marker, 308, "22.543100");
  PutText(marker, 564, "00FF00");
  PutText(marker, 574, "gate 3");
  const int markerId =
      static_cast<int>(Message([&](void* u, FUNMCMsgCB cb, void** r) { return WIROX_MCAddMapMarker(marker.data(), u, cb, r); })
                           .parameter);
  std::string object(WIROX_MAP_OBJECT_FIXED_SIZE, '\0');
  PutInt(object, 4, 3);
  PutText(object, 20, "Yard");
  carried(object, 126);
  PutInt(object, 204, 2);
  // Quarters and halves are exact in a float, so the points can later be compared byte for byte.
  const float points[4] = {114.25f, 22.5f, 114.5f, 22.75f};
  const WIROX_MAP_MARKER_ITEM item{object.data(), points, 0};
  auto bulk = Command([&](void* u, FUNCmdMsgCB cb, void** r) { return WIROX_CMDAddMapMarkers(&item, 1, u, cb, r); });
  ASSERT_EQ(bulk.size(), 2u);
  const int objectId = static_cast<int>(bulk[0].parameter);

  auto tabs = MapTabDownload(WIROX_DEVOpenMapTabDown);
  // Both additions appear in the plain download, on top of the fleet's own objects.
  EXPECT_EQ(tabs.size(), fleetTabs + 2);
  ASSERT_EQ(tabs.count(markerId), 1u);
  // operator[] would insert an empty Event for a missing id; the ASSERT on the count above rules
  // that out.
  const Event& shortForm = tabs[markerId];
  EXPECT_EQ(shortForm.code, WIROX_MAPTAB_SHORT);
  EXPECT_EQ(IntAt(shortForm.bytes, 4), 1);
  for (size_t at : {20, 52, 308, 564, 574}) EXPECT_EQ(TextAt(shortForm.bytes, at), TextAt(marker, at)) << at;
  sameCarried(shortForm.bytes, marker, 638);
  // The Ex form is needed to get the object together with its points, which the plain form used
  // above is not asked for here.
  auto objects = MapTabDownload(WIROX_DEVOpenMapTabDownEx);
  ASSERT_EQ(objects.count(objectId), 1u);
  const Event& objectForm = objects[objectId];
  EXPECT_EQ(objectForm.code, WIROX_MAPTAB_OBJECT);
  EXPECT_EQ(TextAt(objectForm.bytes, 20), "Yard");
  sameCarried(objectForm.bytes, object, 126);
  ASSERT_EQ(IntAt(objectForm.bytes, 204), 2);
  // The points follow directly after the fixed part. The count of 2 was asserted first, so these
  // 16 bytes are present in the copy.
  EXPECT_EQ(std::memcmp(objectForm.bytes.data() + WIROX_MAP_OBJECT_FIXED_SIZE, points, sizeof(points)), 0);

  ASSERT_EQ(Message([&](void* u, FUNMCMsgCB cb, void** r) { return WIROX_MCDelMapMarker(markerId, u, cb, r); }).code, 0);
  EXPECT_EQ(MapTabDownload(WIROX_DEVOpenMapTabDown).count(markerId), 0u);
}

// Device commands for a device that takes them, an unknown one and one that refuses.
TEST_F(WiroxTaskTest, DeviceCommandsAnswerPerDevice) {
  const std::string good = idnos_[0], unknown = "no-such-device", refusing = idnos_.back();
  // The text at byte 0 is what a device that accepts the dispatch sends back as its answer.
  std::string dispatch(WIROX_DISPATCH_RECORD_SIZE, '\0');
  PutText(dispatch, 0, "A1B2C3");
  PutInt(dispatch, 40, 1);
  std::string config(WIROX_DEV_CFG_BUFFER_SIZE, '\0');
  PutInt(config, 0, 5);
  PutText(config, 4, "query");
  std::string motion(WIROX_MOTION_RECORD_SIZE, '\0');
  PutInt(motion, 0, 0x7FF);
  PutInt(motion, 36, 1);
  // Each command has one common signature, so the loop can send it to three devices. Lambdas that
  // leave the last parameter unnamed wrap calls without a request handle.
  PutInt(motion, 40, 2);
  using Send = std::function<int(const std::string&, void*, FUNMCMsgCB, void**)>;
  struct Case {
    const char* name;
    Send send;
    std::string goodData;  // what a device that takes it answers
    // False means the command is not tried on the refusing device.
    bool refusable;
  } cases[] = {
      {"ptz", [](const std::string& idno, void* u, FUNMCMsgCB cb, void**) {
         return WIROX_MCSendPtz(idno.c_str(), 0, 21, 5, 0, u, cb); }, "", true},
      {"text", [](const std::string& idno, void* u, FUNMCMsgCB cb, void**) {
         return WIROX_MCSendText(idno.c_str(), "hello", u, cb); }, "", true},
      {"text ex", [](const std::string& idno, void* u, FUNMCMsgCB cb, void**) {
         return WIROX_MCSendTextEx(idno.c_str(), "你好", u, cb); }, "", true},
      {"long text", [](const std::string& idno, void* u, FUNMCMsgCB cb, void**) {
         // 1024 characters are accepted by this call, whereas WIROX_MCSendText refuses 256. The
         // temporary string lives until the end of the full expression, so the pointer is valid
         // during the call.
         return WIROX_MCSendTextMoreEx(idno.c_str(), std::string(1024, 'x').c_str(), u, cb); }, "", true},
      {"dispatch", [&](const std::string& idno, void* u, FUNMCMsgCB cb, void** r) {
         return WIROX_MCSendDispatchCommand(idno.c_str(), dispatch.data(), u, cb, r); }, "text:A1B2C3", true},
      {"port data", [](const std::string& idno, void* u, FUNMCMsgCB cb, void** r) {
         return WIROX_MCTransparentPortData(idno.c_str(), 1, "15", 2, u, cb, r); }, "text:15", true},
      {"config", [&](const std::string& idno, void* u, FUNMCMsgCB cb, void** r) {
         return WIROX_MCTransparentConfig(idno.c_str(), 7, config.data(), u, cb, r); }, "", true},
      {"motion set", [&](const std::string& idno, void* u, FUNMCMsgCB cb, void** r) {
         return WIROX_MCSetMotionParam(idno.c_str(), 1, motion.data(), u, cb, r); }, "", false},
      {"motion read", [](const std::string& idno, void* u, FUNMCMsgCB cb, void** r) {
         return WIROX_MCReadMotionParam(idno.c_str(), 1, u, cb, r); }, "", false},
      {"flow adjust", [](const std::string& idno, void* u, FUNMCMsgCB cb, void** r) {
         return WIROX_MCAdjustNetFlowStatistics(idno.c_str(), 321, u, cb, r); }, "", false},
      {"flow read", [](const std::string& idno, void* u, FUNMCMsgCB cb, void** r) {
         return WIROX_MCReadNetFlowStatistics(idno.c_str(), u, cb, r); }, "", false},
  };
  // The order of the table matters for the checks after the loop: the motion set and the flow
  // adjustment leave values on the good device that are read back there.
  for (const Case& c : cases) {
    Event taken = Message([&](void* u, FUNMCMsgCB cb, void** r) { return c.send(good, u, cb, r); });
    EXPECT_EQ(taken.code, 0) << c.name;
    if (!c.goodData.empty()) {
      EXPECT_EQ(taken.bytes, c.goodData) << c.name;
    }
    EXPECT_EQ(Message([&](void* u, FUNMCMsgCB cb, void** r) { return c.send(unknown, u, cb, r); }).code,
              qorvisim::kTaskNotFound)
        << c.name;
    if (c.refusable) {
      EXPECT_EQ(Message([&](void* u, FUNMCMsgCB cb, void** r) { return c.send(refusing, u, cb, r); }).code,
                qorvisim::kTaskRefused)
          << c.name;
    }
  }
  // What was set reads back.
  Event read = Message([&](void* u, FUNMCMsgCB cb, void** r) { return WIROX_MCReadMotionParam(good.c_str(), 1, u, cb, r); });
  // Compares the full record, so the fields the test left at zero must come back unchanged as
  // well.
  EXPECT_EQ(read.bytes, motion);
  Event flow = Message([&](void* u, FUNMCMsgCB cb, void** r) { return WIROX_MCReadNetFlowStatistics(good.c_str(), u, cb, r); });
  ASSERT_EQ(flow.bytes.size(), static_cast<size_t>(WIROX_NET_FLOW_RECORD_SIZE));
  float month;
  std::memcpy(&month, flow.bytes.data() + 68, 4);
  // The flow adjustment in the table sent 321. A float holds that whole number exactly, so a plain
  // equality works.
  EXPECT_EQ(month, 321.0f);
  EXPECT_EQ(Message([&](void* u, FUNMCMsgCB cb, void** r) { return WIROX_MCClearNetFlowStatistics(good.c_str(), u, cb, r); }).code, 0);
  // A refused text carries the device's reply text.
  Event busy = Message([&](void* u, FUNMCMsgCB cb, void**) { return WIROX_MCSendText(refusing.c_str(), "hi", u, cb); });
  EXPECT_EQ(busy.bytes, "text:device busy");
  // This call takes no callback, so its return code is the one thing to check.
  EXPECT_EQ(WIROX_MCSendSMSEx(good.c_str(), 9, "13800000000", "#123#"), WIROX_OK);
}

TEST_F(WiroxTaskTest, InjectedFailuresReachEachFamily) {
  // An arbitrary code that the sim is told to fail with; the tests look for the same number coming
  // back.
  constexpr int kCode = 77;
  const std::string fence = FenceRecord(5), target = Slots({idnos_[0]});
  struct Case {
    const char* family;
    // The families report failure in different ways, so each lambda translates its own into
    // WIROX_DOWN_FAILED and the loop needs a single comparison. "fence" appears twice, once for
    // listing and once for setting.
    std::function<int()> run;  // the code or result the family reports
  } cases[] = {
      {"ofl", [&] { return OflFiles(2).second; }},
      {"fence", [&] { return Fences().second; }},
      {"oil", [&] { return OilTables().second; }},
      {"dload", [&] {
         Page page = DloadPage(0);
         return page.end == WIROX_QUERY_FAILED ? WIROX_DOWN_FAILED : page.end;
       }},
      {"fence", [&] {
         auto events = Command([&](void* u, FUNCmdMsgCB cb, void** r) {
           return WIROX_MCSetDevFence(fence.data(), target.data(), 1, u, cb, r);
         });
         return events.back().code == WIROX_CMD_FAILED && events.back().parameter == kCode ? WIROX_DOWN_FAILED : 0;
       }},
      {"ftp", [&] { return FtpList("").empty() ? WIROX_DOWN_FAILED : 0; }},
      {"ptz", [&] {
         return Message([&](void* u, FUNMCMsgCB cb, void**) {
                  return WIROX_MCSendPtz(idnos_[0].c_str(), 0, 1, 1, 0, u, cb);
                }).code == kCode ? WIROX_DOWN_FAILED : 0;
       }},
  };
  // Each family runs twice, with the failure set and after it is cleared with 0. The second run
  // shows that the first failed because of the injection and that the family recovers.
  for (const Case& c : cases) {
    sim_->Tasks().SetFailure(c.family, kCode);
    EXPECT_EQ(c.run(), WIROX_DOWN_FAILED) << c.family;
    sim_->Tasks().SetFailure(c.family, 0);
    EXPECT_NE(c.run(), WIROX_DOWN_FAILED) << c.family;
  }
  // The download-task query reports the code itself.
  sim_->Tasks().SetFailure("dload", kCode);
  // The query is written out by hand because DloadPage drops the parameter of the end event, and
  // the code is found there.
  Inbox<Event> inbox;
  void* handle = nullptr;
  WIROX_OpenDloadTaskQuery(&handle, 0, 20);
  WIROX_SetDloadTaskQueryMsgCB(handle, &inbox, OnQueryMsg);
  WIROX_StartDloadTaskQuery(handle, idnos_[0].c_str(), 1, -1, "", &kLongAgo, &kFarAhead);
  auto event = inbox.Take();
  ASSERT_TRUE(event);
  EXPECT_EQ(event->code, WIROX_QUERY_FAILED);
  EXPECT_EQ(event->parameter, kCode);
  WIROX_StopDloadTaskQuery(handle);
  WIROX_CloseDloadTaskQuery(handle);
}

// After a stop or a release returns, nothing more arrives; the session can
// start again.
TEST_F(WiroxTaskTest, StopInTheMiddleDeliversNothingAfter) {
  const std::string fence = FenceRecord(9), targets = Slots({idnos_[0], idnos_[1], idnos_[2]});
  ASSERT_EQ(CommandCode([&](void* u, FUNCmdMsgCB cb, void** r) {
              return WIROX_MCSetDevFence(fence.data(), targets.data(), 3, u, cb, r);
            }),
            WIROX_CMD_SUCCESS);
  Inbox<Event> inbox;
  void* handle = nullptr;
  ASSERT_EQ(WIROX_USROpenDevFence(&handle), WIROX_OK);
  WIROX_USRSetDevFence(handle, &inbox, OnRecord<WIROX_DEV_FENCE_RECORD_SIZE>);
  // Stopping right after starting, twenty times over, gives the sim's answers many chances to
  // arrive around the stop.
  for (int round = 0; round < 20; ++round) {
    ASSERT_EQ(WIROX_USRStartDevFence(handle), WIROX_OK);
    ASSERT_EQ(WIROX_USRStopDevFence(handle), WIROX_OK);
  }
  // Events delivered before a stop returned are allowed, so they are emptied out first. Anything
  // that turns up in the 300 ms after that came too late.
  while (inbox.Take(0ms)) {
  }
  EXPECT_FALSE(inbox.Take(300ms)) << "a stopped session delivered";
  ASSERT_EQ(WIROX_USRStartDevFence(handle), WIROX_OK);
  int records = 0;
  while (auto event = inbox.Take()) {
    if (event->code != WIROX_DOWN_DATA) {
      EXPECT_EQ(event->code, WIROX_DOWN_FINISHED);
      break;
    }
    ++records;
  }
  // Exactly three records for the three vehicles: the restarted session works and gets no
  // leftovers from the stopped rounds.
  EXPECT_EQ(records, 3);
  EXPECT_EQ(WIROX_USRCloseDevFence(handle), WIROX_OK);
  // A closed handle is no longer known, so the second close must report it instead of using it.
  EXPECT_EQ(WIROX_USRCloseDevFence(handle), WIROX_ERR_HANDLE);

  Inbox<Event> released;
  void* request = nullptr;
  ASSERT_EQ(WIROX_MCSetDevFence(fence.data(), targets.data(), 3, &released, OnCode, &request), WIROX_OK);
  EXPECT_EQ(WIROX_CMDReleaseHandle(request), WIROX_OK);
  EXPECT_EQ(WIROX_CMDReleaseHandle(request), WIROX_ERR_HANDLE);
  // The same rule as for sessions: an answer may arrive before the release returns, but not after
  // it.
  while (released.Take(0ms)) {
  }
  EXPECT_FALSE(released.Take(300ms)) << "a released request answered";
}

TEST_F(WiroxTaskTest, WithoutAConnectionSessionsAndCommandsFail) {
  // Read while the sim still exists, because it has to come back on the same port.
  const unsigned short port = sim_->Port();
  sim_->Stop();
  // Waits until the library has noticed the lost connection. Without this the calls below could
  // still go out on the old one.
  ASSERT_EQ(LoginCodes().Take(), WIROX_LOGIN_CONNECTING);
  // The session still starts with WIROX_OK, as Session expects, and the failure arrives through
  // the callback. After a logout, by contrast, the start itself is refused with
  // WIROX_ERR_NOT_LOGGED.
  EXPECT_EQ(Fences().second, WIROX_DOWN_FAILED);
  EXPECT_EQ(OflTask(idnos_[0], 2).second, WIROX_DOWN_FAILED);
  Page page = DloadPage(0);
  EXPECT_EQ(page.end, WIROX_QUERY_FAILED);
  const std::string fence = FenceRecord(1), target = Slots({idnos_[0]});
  EXPECT_EQ(CommandCode([&](void* u, FUNCmdMsgCB cb, void** r) {
              return WIROX_MCSetDevFence(fence.data(), target.data(), 1, u, cb, r);
            }),
            WIROX_CMD_FAILED);
  EXPECT_NE(Message([&](void* u, FUNMCMsgCB cb, void**) { return WIROX_MCSendPtz(idnos_[0].c_str(), 0, 1, 1, 0, u, cb); }).code,
            0);
  // Back again, the same calls work.
  sim_.reset();
  StartSim(port);
  // There is no call to Login here: the library reconnects by itself, soon enough because
  // OpenScratch set a short reconnect delay.
  ASSERT_EQ(LoginCodes().Take(), WIROX_LOGIN_SUCCESS);
  EXPECT_EQ(Fences().second, WIROX_DOWN_FINISHED);
}

TEST_F(WiroxTaskTest, OfflineTasksFencesAndFtpTasksSurviveARestart) {
  auto files = OflFiles(4).first;
  ASSERT_FALSE(files.empty());
  std::string task(WIROX_OFL_TASK_RECORD_SIZE, '\0');
  PutText(task, 4, idnos_[1]);
  PutInt(task, 44, 4);
  PutInt(task, 48, IntAt(files[0], 0));
  ASSERT_EQ(CommandCode([&](void* u, FUNCmdMsgCB cb, void** r) { return WIROX_MCSetDevOflTask(task.data(), u, cb, r); }),
            WIROX_CMD_SUCCESS);
  const std::string fence = FenceRecord(12), target = Slots({idnos_[2]});
  ASSERT_EQ(CommandCode([&](void* u, FUNCmdMsgCB cb, void** r) {
              return WIROX_MCSetDevFence(fence.data(), target.data(), 1, u, cb, r);
            }),
            WIROX_CMD_SUCCESS);
  const std::string ftp = FtpRecord(idnos_[3]);
  ASSERT_EQ(CommandCode([&](void* u, FUNCmdMsgCB cb, void** r) { return WIROX_MCAddFtpTask1078(ftp.data(), u, cb, r, 1, 1); }),
            WIROX_CMD_SUCCESS);
  // Taken from the first sim so that whole records can be compared, including the ids it assigned.
  const auto before = OflTask(idnos_[1], 4).first;
  const auto fencesBefore = Fences().first;

  WIROX_LogoutDirSvr();
  sim_.reset();
  // The new sim uses the same data folder, since dir_ has not changed, but may get another port.
  // That is why the test logs out and calls Login again instead of waiting for a reconnect.
  StartSim();
  ASSERT_EQ(Login(), WIROX_LOGIN_SUCCESS);
  EXPECT_EQ(OflTask(idnos_[1], 4).first, before);
  EXPECT_EQ(Fences().first, fencesBefore);
  EXPECT_EQ(FtpList(idnos_[3]).size(), WIROX_FTP_TASK_LIST_HEADER + WIROX_FTP_TASK_RECORD_SIZE);
  EXPECT_EQ(OflFiles(4).first, files);
}

TEST_F(WiroxTaskTest, AnUnreadableTaskFileStopsTheSimStarting) {
  WIROX_LogoutDirSvr();
  // The sim is destroyed before its task file is overwritten, so it cannot write its own version
  // over the broken one.
  sim_.reset();
  std::ofstream((dir_ / "sim" / "tasks.json").string()) << "{not json";
  qorvisim::SimOptions options;
  options.dataDir = (dir_ / "sim").string();
  options.port = 0;
  // A sim of its own instead of StartSim, which asserts that the start succeeds.
  qorvisim::SimServer sim(fleet_, options);
  std::string error;
  EXPECT_FALSE(sim.Start(&error));
  // The message must name the file, so that whoever starts the sim knows which one to look at.
  EXPECT_NE(error.find("tasks.json"), std::string::npos) << error;
}

TEST_F(WiroxTaskTest, BadArgumentsAndHandlesAreRefused) {
  void* request = nullptr;
  // A non-null buffer for calls that should be refused because of another argument; the bytes
  // after the first are zero.
  const char tooLong[300] = {'1'};
  std::string longIdno(300, 'x');
  struct Case {
    const char* name;
    std::function<int()> call;
    int expected;
  } cases[] = {
      {"null records", [&] { return WIROX_MCSetDevOliResistance(nullptr, 1, nullptr, OnCode, &request); },
       WIROX_ERR_ARGUMENT},
      {"no count", [&] { return WIROX_MCAddDevDloadTask(tooLong, 0, nullptr, OnCode, &request); }, WIROX_ERR_ARGUMENT},
      {"no handle place", [&] { return WIROX_MCSetDevOflTask(tooLong, nullptr, OnCode, nullptr); }, WIROX_ERR_ARGUMENT},
      {"long idno", [&] { return WIROX_MCSendText(longIdno.c_str(), "x", nullptr, nullptr); }, WIROX_ERR_ARGUMENT},
      {"long text", [&] { return WIROX_MCSendText("1", std::string(256, 'x').c_str(), nullptr, nullptr); },
       WIROX_ERR_ARGUMENT},
      {"ftp length", [&] { return WIROX_MCGetFtpTask1078(tooLong, -1, nullptr, OnCode, &request); }, WIROX_ERR_ARGUMENT},
      {"page size", [&] { return WIROX_OpenDloadTaskQuery(&request, 0, 0); }, WIROX_ERR_ARGUMENT},
      {"null period", [&] {
         // The session is opened properly so that the missing start time is what gets refused, not
         // the handle.
         void* handle = nullptr;
         WIROX_OFLOpenGetFileInfo(&handle);
         int result = WIROX_OFLSetQueryInfo(handle, "", nullptr, &kFarAhead);
         WIROX_OFLCloseGetFileInfo(handle);
         return result;
       }, WIROX_ERR_ARGUMENT},
      {"foreign handle", [&] { return WIROX_USRStartDevFence(reinterpret_cast<void*>(0x1234)); }, WIROX_ERR_HANDLE},
      {"wrong family", [&] {
         // A live handle of the fuel-table family: being valid is not enough, it must also belong
         // to the family of the call.
         void* handle = nullptr;
         WIROX_USROpenDevOliResistance(&handle);
         int result = WIROX_USRStartDevFence(handle);
         WIROX_USRCloseDevOliResistance(handle);
         return result;
       }, WIROX_ERR_HANDLE},
      {"null release", [&] { return WIROX_CMDReleaseHandle(nullptr); }, WIROX_ERR_HANDLE},
  };
  for (const Case& c : cases) EXPECT_EQ(c.call(), c.expected) << c.name;

  // Opening and closing a session work without a login; starting it or sending a request does not.
  WIROX_LogoutDirSvr();
  void* handle = nullptr;
  ASSERT_EQ(WIROX_USROpenDevFence(&handle), WIROX_OK);
  EXPECT_EQ(WIROX_USRStartDevFence(handle), WIROX_ERR_NOT_LOGGED);
  EXPECT_EQ(WIROX_USRCloseDevFence(handle), WIROX_OK);
  EXPECT_EQ(WIROX_MCDelMapMarker(5, nullptr, OnMessage, &request), WIROX_ERR_NOT_LOGGED);
  // A refused request leaves the caller's pointer null, so there is nothing to release. The
  // refused calls in the table above share this variable and must have left it null too.
  EXPECT_EQ(request, nullptr);
}

}  // namespace
