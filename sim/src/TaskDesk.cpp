/*
 * Keeps the simulated server's task and setting records and answers the requests that read or
 * change them. Answer takes an op name and a message body, picks the handler from one table,
 * decodes the body and runs the handler with the mutex held. Handlers check the request, change
 * byte records in the tables of store_, and pass their result through Saved, which writes the
 * store to disk when the result is a success. The public methods called from outside Answer take
 * the same mutex themselves, so a handler must not call them. Load has to come before requests, as
 * it fills the store.
 */
#include "TaskDesk.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iostream>
#include <vector>

#include "WireFrame.h"

namespace qorvisim {

namespace {

using wiroxwire::WireFrame;

// Byte sizes and offsets of fixed binary records. The same bytes are checked in requests, kept in
// the store and sent back, so changing a number here also changes how records already in a data
// folder are read.
constexpr size_t kOflFileSize = 256;
constexpr size_t kOflInfoSize = 232;  // OflFileInfo, the description of an upload
constexpr size_t kOflTaskSize = 356;
// The file's own 256-byte record is embedded from here to the end of a task: 100 + 256 = 356, the
// task size.
constexpr size_t kOflTaskHead = 100;
constexpr size_t kOflTaskStateAt = 68;  // the state, then when it came (SYSTEMTIME)
constexpr int kOflFileDevParam = 3;
constexpr size_t kFenceSize = 604;
constexpr size_t kOilSize = 1064;
constexpr size_t kDloadSize = 688;
constexpr size_t kFtpSize = 168;
constexpr size_t kFtpListHeader = 252;
constexpr size_t kMarkerSize = 672;
// A line starts with the same layout as a marker and adds two coordinate texts of 110000 bytes
// each: 672 + 2 * 110000 = 220672.
constexpr size_t kLineSize = 220672;
// The part of a map object before its points; each point adds two 4-byte floats.
constexpr size_t kObjectFixed = 208;
constexpr size_t kMapTabAttributes = 32;
constexpr size_t kMapConfigSize = 144;
constexpr size_t kNetFlowSize = 108;
constexpr size_t kMotionSize = 44;
constexpr size_t kDispatchSize = 308;
constexpr size_t kCfgBufferSize = 1028;
constexpr size_t kIdnoSlot = 32;
// Upper bound on counts taken from a request, tested before they are multiplied by a record size
// or used to build a list.
constexpr int kMaxItems = 100000;

// Reads through memcpy because fields may lie at any alignment. A field that would run past the
// end reads as 0, so callers that must tell a missing field from a zero check the size first.
int32_t Int32At(std::string_view bytes, size_t offset) {
  int32_t value = 0;
  if (offset + 4 <= bytes.size()) std::memcpy(&value, bytes.data() + offset, 4);
  return value;
}

// Overwrites four bytes in place and does not grow the string; the record must already reach
// offset + 4. The same holds for the other Put helpers.
void PutInt32(std::string& bytes, size_t offset, int32_t value) { std::memcpy(bytes.data() + offset, &value, 4); }

void PutFloat(std::string& bytes, size_t offset, float value) { std::memcpy(bytes.data() + offset, &value, 4); }

// Unlike Int32At this has no length test, so the caller must know that the record holds offset + 4
// bytes.
float FloatAt(std::string_view bytes, size_t offset) {
  float value = 0;
  std::memcpy(&value, bytes.data() + offset, 4);
  return value;
}

// A zero-terminated text in a fixed field.
std::string TextAt(std::string_view bytes, size_t offset, size_t size) {
  // The field may be cut short by the end of the bytes, and a field with no zero in it is returned
  // whole.
  if (offset >= bytes.size()) return {};
  std::string_view field = bytes.substr(offset, size);
  return std::string(field.substr(0, field.find('\0')));
}

// Clears the whole field first, so that nothing of a longer old text stays behind the new one, and
// copies at most size - 1 bytes so that a zero ends it: a 64-byte field keeps 63 bytes of text.
void PutText(std::string& bytes, size_t offset, size_t size, std::string_view text) {
  std::memset(bytes.data() + offset, 0, size);
  std::memcpy(bytes.data() + offset, text.data(), std::min(text.size(), size - 1));
}

// A SYSTEMTIME (eight 16-bit fields) as "YYYY-MM-DD HH:MM:SS".
std::string TimeAt(std::string_view bytes, size_t offset) {
  // Fields 2 (the weekday) and 7 (milliseconds) are left out of the text. The zero-padded,
  // largest-unit-first form makes plain string comparison follow time order, which the list
  // queries rely on. Bytes too short for a time give all zeros, which sorts before any real one.
  uint16_t f[8] = {};
  if (offset + 16 <= bytes.size()) std::memcpy(f, bytes.data() + offset, 16);
  char text[64];
  std::snprintf(text, sizeof(text), "%04u-%02u-%02u %02u:%02u:%02u", f[0], f[1], f[3], f[4], f[5], f[6]);
  return text;
}

// std::tm counts years from 1900 and months from 0, hence the two additions. The weekday stands
// between month and day in a SYSTEMTIME, and milliseconds are set to 0.
void PutTime(std::string& bytes, size_t offset, const std::tm& time) {
  const uint16_t f[8] = {static_cast<uint16_t>(time.tm_year + 1900), static_cast<uint16_t>(time.tm_mon + 1),
                         static_cast<uint16_t>(time.tm_wday), static_cast<uint16_t>(time.tm_mday),
                         static_cast<uint16_t>(time.tm_hour), static_cast<uint16_t>(time.tm_min),
                         static_cast<uint16_t>(time.tm_sec), 0};
  std::memcpy(bytes.data() + offset, f, 16);
}

// Uses localtime_r, which fills the caller's struct, rather than localtime, whose result is shared
// between threads.
std::tm LocalTime(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  return local;
}

std::tm Now() { return LocalTime(std::time(nullptr)); }

// The 32-byte IDNO slots of a request.
std::vector<std::string> Slots(std::string_view bytes, size_t count) {
  // Stops at the last whole slot, even when count asks for more. Empty slots are kept as empty
  // strings, so the result lines up with the request.
  std::vector<std::string> idnos;
  for (size_t i = 0; i < count && (i + 1) * kIdnoSlot <= bytes.size(); ++i) {
    idnos.push_back(TextAt(bytes, i * kIdnoSlot, kIdnoSlot));
  }
  return idnos;
}

// The 32-bit FNV-1a hash with the seed mixed into its starting value. It gives the same number on
// each run, unlike what std::hash promises, so a device's behaviour can be repeated by using the
// same seed.
uint32_t Mix(uint32_t seed, std::string_view text) {
  uint32_t hash = 2166136261u ^ seed;
  for (char c : text) hash = (hash ^ static_cast<uint8_t>(c)) * 16777619u;
  return hash;
}

TaskAnswer Result(int result) {
  TaskAnswer answer;
  answer.result = result;
  return answer;
}

}  // namespace

// One decoded message as the handlers see it: the JSON parameters, the binary part after them, and
// who asked. The records are a view and not a copy, so a handler that stores or alters them first
// makes a std::string.
struct TaskDesk::Request {
  rapidjson::Document params;
  std::string_view records;
  std::string user;
  int company = 0;

  int Int(const char* name, int fallback = 0) const {
    return static_cast<int>(WireFrame::Int(params, name, fallback));
  }
  std::string Text(const char* name) const { return std::string(WireFrame::String(params, name)); }
  // `count` records of `size` bytes, nothing over.
  bool Holds(size_t count, size_t size) const { return count <= kMaxItems && records.size() == count * size; }
};

// Builds two lookups from the fleet: a device's company by its idno, used to filter fences, and
// its idno by its numeric id, used by ServiceState. The ids of the fleet's own map tabs are kept
// so that DelMapMarker can recognise them.
TaskDesk::TaskDesk(const Fleet& fleet, uint32_t seed) : seed_(seed) {
  for (const SimVehicle& vehicle : fleet.vehicles) {
    for (const SimDevice& device : vehicle.devices) {
      companyOf_[device.idno] = vehicle.company;
      idnoOf_[device.id] = device.idno;
    }
  }
  for (const SimMapTab& tab : fleet.mapTabs) fleetMapTabs_.insert(tab.id);
}

bool TaskDesk::Load(const std::string& dataDir, std::string* error, std::time_t clockStart) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The order matters: the store must be read before it can tell whether it is fresh, and the
  // seeded files must exist before they are dated. When reading fails, nothing is seeded and the
  // caller gets the error.
  if (!store_.Load(dataDir, error)) return false;
  if (store_.Fresh()) SeedFiles(seed_);
  // A clockStart of 0 stands for the present time.
  DateSeededFiles(clockStart != 0 ? clockStart : std::time(nullptr));
  return true;
}

std::optional<TaskAnswer> TaskDesk::Answer(std::string_view op, std::string_view body, const std::string& user,
                                           int company) {
  // Maps each op to its family and handler. The family is the unit in which SetFailure injects
  // errors, so a new family name must be added to IsFamily as well.
  static const std::map<std::string_view, std::pair<const char*, Handler>> kOps = {
      {"ofl-files", {"ofl", &TaskDesk::OflFiles}},
      {"ofl-task", {"ofl", &TaskDesk::OflTask}},
      {"set-ofl-task", {"ofl", &TaskDesk::SetOflTask}},
      {"copy-ofl-task", {"ofl", &TaskDesk::CopyOflTask}},
      {"del-ofl-task", {"ofl", &TaskDesk::DelOflTask}},
      {"set-mul-ofl-task", {"ofl", &TaskDesk::SetMulOflTask}},
      {"del-ofl-files", {"ofl", &TaskDesk::DelOflFiles}},
      {"dev-fences", {"fence", &TaskDesk::DevFences}},
      {"set-dev-fence", {"fence", &TaskDesk::SetDevFence}},
      {"del-dev-fence", {"fence", &TaskDesk::DelDevFence}},
      {"oil-tables", {"oil", &TaskDesk::OilTables}},
      {"set-oil-tables", {"oil", &TaskDesk::SetOilTables}},
      {"dload-tasks", {"dload", &TaskDesk::DloadTasks}},
      {"add-dload-tasks", {"dload", &TaskDesk::AddDloadTasks}},
      {"del-dload-tasks", {"dload", &TaskDesk::DelDloadTasks}},
      {"ftp-add", {"ftp", &TaskDesk::FtpAdd}},
      {"ftp-query", {"ftp", &TaskDesk::FtpQuery}},
      {"ftp-del", {"ftp", &TaskDesk::FtpDel}},
      {"ftp-state", {"ftp", &TaskDesk::FtpState}},
      {"map-line", {"map", &TaskDesk::MapLine}},
      {"map-markers", {"map", &TaskDesk::MapMarkers}},
      {"map-marker", {"map", &TaskDesk::MapMarker}},
      {"del-map-marker", {"map", &TaskDesk::DelMapMarker}},
      {"user-map-config", {"config", &TaskDesk::UserMapConfig}},
      {"alarm-shield", {"config", &TaskDesk::AlarmShield}},
      {"ptz", {"ptz", &TaskDesk::Ptz}},
      {"text", {"text", &TaskDesk::Text}},
      {"sms", {"text", &TaskDesk::Sms}},
      {"dispatch", {"text", &TaskDesk::Dispatch}},
      {"port-data", {"text", &TaskDesk::PortData}},
      {"transparent-config", {"text", &TaskDesk::TransparentConfig}},
      {"net-flow-read", {"net-flow", &TaskDesk::NetFlowRead}},
      {"net-flow-set", {"net-flow", &TaskDesk::NetFlowSet}},
      {"net-flow-clear", {"net-flow", &TaskDesk::NetFlowClear}},
      {"net-flow-adjust", {"net-flow", &TaskDesk::NetFlowAdjust}},
      {"motion-read", {"motion", &TaskDesk::MotionRead}},
      {"motion-set", {"motion", &TaskDesk::MotionSet}},
  };
  auto found = kOps.find(op);
  // An unknown op gives no answer at all, which lets the caller tell it from an op that was
  // handled and failed.
  if (found == kOps.end()) return std::nullopt;
  std::lock_guard<std::mutex> lock(mutex_);
  // An injected failure is answered before the body is decoded, so it hides even a malformed
  // request, and no handler runs.
  auto failure = failures_.find(found->second.first);
  if (failure != failures_.end()) return Result(failure->second);
  Request request;
  std::string error;
  if (!WireFrame::Decode(body, &request.params, &request.records, &error)) return Result(kTaskMalformed);
  request.user = user;
  request.company = company;
  return (this->*found->second.second)(request);
}

bool TaskDesk::IsFamily(const std::string& family) {
  static const std::set<std::string> kFamilies = {"ofl", "fence", "oil", "dload", "ftp", "map",
                                                  "config", "ptz", "text", "net-flow", "motion"};
  // The names here match the families in the table of Answer.
  return kFamilies.count(family) > 0;
}

void TaskDesk::SetFailure(const std::string& family, int code) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Code 0 removes the injected failure, and the family's handlers run again.
  if (code == 0) {
    failures_.erase(family);
  } else {
    failures_[family] = code;
  }
}

void TaskDesk::SetRefusal(const std::string& idno, int code) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The code is kept even when it means success: an entry takes precedence over the one-in-eight
  // rule in Refusal, so this can also make a device accept that would otherwise refuse.
  refusals_[idno] = code;
}

std::string TaskDesk::Stored(const std::string& table, const std::string& key) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Find leaves the store as it is when the table does not exist. A missing table, a missing key
  // and an empty value all come back as an empty string.
  const TaskStore::Table* found = store_.Find(table);
  if (found == nullptr) return {};
  const auto entry = found->find(key);
  return entry != found->end() ? entry->second : std::string();
}

// Handles a text command of the form prefix, kind, device id. "@#,1,1,17" gives kind 1 for device
// 17; the reply is the same prefix followed by the result code. Text that does not fit is answered
// as malformed, and the kind is stored per device only if the device accepts.
std::string TaskDesk::ServiceState(std::string_view request) {
  static constexpr std::string_view kPrefix = "@#,1,";
  int kind = -1;
  int devId = 0;
  char tail = 0;
  // Cuts at the first zero byte and makes a copy, since sscanf needs a terminated string and a
  // view does not promise one.
  const std::string text(request.substr(0, request.find('\0')));
  int result = kTaskMalformed;
  if (text.rfind(kPrefix, 0) == 0 &&
      std::sscanf(text.c_str() + kPrefix.size(), "%d,%d%c", &kind, &devId, &tail) == 2 && (kind == 0 || kind == 1)) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto idno = idnoOf_.find(devId);
    result = idno == idnoOf_.end() ? kTaskNotFound : Refusal(idno->second);
    if (result == kTaskOk) {
      store_.Get("service-state")[idno->second] = std::to_string(kind);
      Saved({});
    }
  }
  return std::string(kPrefix) + std::to_string(result);
}

// Besides the devices set to refuse, one device in eight refuses its
// commands, the same ones under the same seed.
int TaskDesk::Refusal(const std::string& idno) const {
  auto found = refusals_.find(idno);
  if (found != refusals_.end()) return found->second;
  // The remainder is 7 for one hash value in eight. Seed and idno are its only inputs, so the
  // refusing devices stay the same between runs.
  return Mix(seed_, idno) % 8 == 7 ? kTaskRefused : kTaskOk;
}

// Handlers that change the store return through here. A failed result skips the write. A failed
// write is reported on stderr but leaves the answer a success, and the change stays in memory,
// where the next save takes it up. The caller must hold the mutex.
TaskAnswer TaskDesk::Saved(TaskAnswer answer) {
  std::string error;
  if (answer.result == kTaskOk && !store_.Save(&error)) std::cerr << "qorvi-sim: " << error << std::endl;
  return answer;
}

// ---- offline files and tasks ----

void TaskDesk::SeedFiles(uint32_t seed) {
  static const struct {
    const char* name;
    int type;
  } kFiles[] = {{"mdvr-main.bin", 2}, {"mdvr-main-beta.bin", 2}, {"mdvr-mcu.bin", 4},
                {"mdvr-mcu-beta.bin", 4}, {"params-default.cfg", 3}, {"wifi-areas.dat", 5}};
  for (const auto& file : kFiles) {
    // Lies between 100 and 999 and follows from seed and file name. A build of 437 gives the
    // version "V1.7,20260437".
    const uint32_t build = Mix(seed, file.name) % 900 + 100;
    const std::string version = "V1." + std::to_string(build % 10) + "," + std::to_string(20260000 + build);
    // The key alone matters here; the empty value marks the id as one of the server's own files,
    // for DateSeededFiles.
    store_.Get("ofl-seeded")[TaskStore::IdKey(NewOfflineFile(file.name, file.type, version))];
  }
}

// The server's own files are dated a day apart up to the day before the
// clock's start (at 08:00), at every start, so that the client's default
// query of the last week lists them however old the data folder is.
void TaskDesk::DateSeededFiles(std::time_t clockStart) {
  constexpr std::time_t kDay = 24 * 60 * 60;
  auto& files = store_.Get("ofl-files");
  // Counts down over the seeded ids: with six of them the first is dated six days before the start
  // and the last one day before.
  std::time_t daysBefore = static_cast<std::time_t>(store_.Get("ofl-seeded").size());
  for (const auto& seeded : store_.Get("ofl-seeded")) {
    std::tm day = LocalTime(clockStart - daysBefore-- * kDay);
    day.tm_hour = 8;
    day.tm_min = 0;
    day.tm_sec = 0;
    auto file = files.find(seeded.first);
    // A seeded file may have been deleted by DelOflFiles, which leaves its mark in "ofl-seeded".
    // It still uses up its day, so the other files keep their dates.
    if (file != files.end()) PutTime(file->second, 240, day);
  }
}

// The locking form for callers outside the desk. Load already holds the mutex when it seeds, so
// SeedFiles goes through NewOfflineFile instead; std::mutex cannot be locked twice by one thread.
int TaskDesk::AddOfflineFile(const std::string& name, int fileType, const std::string& version) {
  std::lock_guard<std::mutex> lock(mutex_);
  const int id = NewOfflineFile(name, fileType, version);
  Saved({});
  return id;
}

int TaskDesk::NewOfflineFile(const std::string& name, int fileType, const std::string& version) {
  const int id = store_.NextId();
  StoreOfflineFile(id, name, fileType, version);
  return id;
}

// Takes an id before any record exists, so that an upload can name its folder and description with
// it. AddUploadedOfflineFile later stores the file under the same id, and both share the counter
// of the desk's own records, so the two cannot clash. Saving at once records that the id is taken.
int TaskDesk::NewUploadId() {
  std::lock_guard<std::mutex> lock(mutex_);
  const int id = store_.NextId();
  Saved({});
  return id;
}

void TaskDesk::AddUploadedOfflineFile(int fileId, std::string_view info) {
  // A description that is too short is dropped without a word; the upload keeps its id but does
  // not show up among the offline files.
  if (info.size() < kOflInfoSize) return;
  std::lock_guard<std::mutex> lock(mutex_);
  // The description has the layout of a file record without its leading 4-byte id, so each field
  // sits 4 bytes earlier than in StoreOfflineFile: the type at 108 instead of 112, the version at
  // 116 instead of 120.
  StoreOfflineFile(fileId, TextAt(info, 0, 64), Int32At(info, 108), TextAt(info, 116, 116));
  Saved({});
}

void TaskDesk::StoreOfflineFile(int id, const std::string& name, int fileType, const std::string& version) {
  // Starts from zeros, so the bytes between the fields set below are defined. The time at 240
  // takes the last 16 bytes of the 256.
  std::string record(kOflFileSize, '\0');
  PutInt32(record, 0, id);
  PutText(record, 4, 64, name);
  PutInt32(record, 112, fileType);
  PutText(record, 120, 116, version);
  PutTime(record, 240, Now());
  store_.Get("ofl-files")[TaskStore::IdKey(id)] = record;
}

// Lists the files of one type, with optional bounds on their time and a text to be found in the
// version. Times compare as strings, so the bounds must have the form TimeAt writes; an end bound
// that lacks the time of day leaves out that day's files, because the longer text sorts after it.
TaskAnswer TaskDesk::OflFiles(const Request& request) {
  const int type = request.Int("fileType");
  const std::string tag = request.Text("tag");
  const std::string begin = request.Text("begin"), end = request.Text("end");
  TaskAnswer answer;
  for (const auto& [key, record] : store_.Get("ofl-files")) {
    const std::string time = TimeAt(record, 240);
    if (Int32At(record, 112) != type || (!begin.empty() && time < begin) || (!end.empty() && time > end)) continue;
    if (!tag.empty() && TextAt(record, 120, 116).find(tag) == std::string::npos) continue;
    answer.body += record;
  }
  return answer;
}

TaskAnswer TaskDesk::OflTask(const Request& request) {
  const std::string idno = request.Text("idno");
  if (!Known(idno)) return Result(kTaskNotFound);
  TaskAnswer answer;
  auto& tasks = store_.Get("ofl-tasks");
  auto found = tasks.find(idno);
  // A device has one task at most. When it has none, or one for another file type, the answer is a
  // success with an empty body.
  if (found != tasks.end() && Int32At(found->second, 44) == request.Int("fileType")) answer.body = found->second;
  return answer;
}

namespace {

// A device's task for file `file` (an OflFileRecord), made now.
std::string MakeOflTask(int taskId, const std::string& idno, const std::string& file) {
  // The state at 68 and its time start as zeros, so setting a task again also resets its progress.
  std::string task(kOflTaskSize, '\0');
  PutInt32(task, 0, taskId);
  PutText(task, 4, 40, idno);
  PutInt32(task, 44, Int32At(file, 112));
  PutInt32(task, 48, Int32At(file, 0));
  PutTime(task, 52, Now());
  // Embeds a copy of the file record, so the task still describes its file after the file is
  // deleted. The source must hold the full 256 bytes.
  std::memcpy(task.data() + kOflTaskHead, file.data(), kOflFileSize);
  return task;
}

}  // namespace

TaskAnswer TaskDesk::SetOflTask(const Request& request) {
  if (!request.Holds(1, kOflTaskSize)) return Result(kTaskMalformed);
  const std::string idno = TextAt(request.records, 4, 40);
  // Of the caller's task record just the idno and the file id are used; the rest is built afresh
  // from the stored file.
  auto file = store_.Get("ofl-files").find(TaskStore::IdKey(Int32At(request.records, 48)));
  if (!Known(idno) || file == store_.Get("ofl-files").end()) return Result(kTaskNotFound);
  std::string& task = store_.Get("ofl-tasks")[idno];
  // Replacing a device's task keeps its task id; an empty string means the entry was just created
  // by the lookup above and needs a new one.
  const int taskId = task.empty() ? store_.NextId() : Int32At(task, 0);
  task = MakeOflTask(taskId, idno, file->second);
  TaskAnswer answer;
  answer.value0 = taskId;
  return Saved(answer);
}

TaskAnswer TaskDesk::CopyOflTask(const Request& request) {
  const int count = request.Int("count");
  if (count < 0 || !request.Holds(count, kIdnoSlot)) return Result(kTaskMalformed);
  auto& tasks = store_.Get("ofl-tasks");
  auto from = tasks.find(request.Text("from"));
  if (from == tasks.end()) return Result(kTaskNotFound);
  // A copy is needed, because the source device may be among the targets and its task is then
  // rewritten in the loop.
  const std::string file = from->second.substr(kOflTaskHead);
  for (const std::string& idno : Slots(request.records, count)) {
    // Unknown and empty slots are passed over here, whereas SetMulOflTask refuses the whole
    // request for one unknown device.
    if (idno.empty() || !Known(idno)) continue;
    std::string& task = tasks[idno];
    task = MakeOflTask(task.empty() ? store_.NextId() : Int32At(task, 0), idno, file);
  }
  return Saved({});
}

TaskAnswer TaskDesk::DelOflTask(const Request& request) {
  const int count = request.Int("count");
  if (count < 0 || !request.Holds(count, kIdnoSlot)) return Result(kTaskMalformed);
  size_t removed = 0;
  for (const std::string& idno : Slots(request.records, count)) removed += store_.Get("ofl-tasks").erase(idno);
  // One removed task is enough for success; devices without a task are ignored.
  return Saved(Result(removed > 0 ? kTaskOk : kTaskNotFound));
}

TaskAnswer TaskDesk::SetMulOflTask(const Request& request) {
  const int count = request.Int("count");
  if (count < 0 || !request.Holds(count, kIdnoSlot)) return Result(kTaskMalformed);
  auto file = store_.Get("ofl-files").find(TaskStore::IdKey(request.Int("fileId")));
  if (file == store_.Get("ofl-files").end()) return Result(kTaskNotFound);
  // Checks the devices in a pass of their own, so that a refusal leaves no task half handed out.
  for (const std::string& idno : Slots(request.records, count)) {
    if (!Known(idno)) return Result(kTaskNotFound);
  }
  for (const std::string& idno : Slots(request.records, count)) {
    std::string& task = store_.Get("ofl-tasks")[idno];
    task = MakeOflTask(task.empty() ? store_.NextId() : Int32At(task, 0), idno, file->second);
  }
  return Saved({});
}

// Returns copies of the ids, so the caller can work on the tasks without the lock and report back
// through SetTaskState.
std::vector<OflConfigTask> TaskDesk::WaitingConfigTasks() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<OflConfigTask> waiting;
  for (const auto& [idno, task] : store_.Get("ofl-tasks")) {
    if (Int32At(task, 44) == kOflFileDevParam && Int32At(task, kOflTaskStateAt) == kOflTaskWaiting) {
      waiting.push_back({idno, Int32At(task, 0), Int32At(task, 48)});
    }
  }
  return waiting;
}

void TaskDesk::SetTaskState(const OflConfigTask& taken, OflTaskState state) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto task = store_.Get("ofl-tasks").find(taken.idno);
  // The task may have been deleted or replaced since WaitingConfigTasks returned it. Since a
  // replaced task keeps its id, the file id is compared too; a report that no longer fits is
  // dropped.
  if (task == store_.Get("ofl-tasks").end() || Int32At(task->second, 0) != taken.taskId ||
      Int32At(task->second, 48) != taken.fileId) {
    return;
  }
  PutInt32(task->second, kOflTaskStateAt, state);
  PutTime(task->second, kOflTaskStateAt + 4, Now());
  Saved({});
}

std::optional<OflTaskState> TaskDesk::TaskState(const std::string& idno) {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto task = store_.Get("ofl-tasks").find(idno);
  if (task == store_.Get("ofl-tasks").end()) return std::nullopt;
  return static_cast<OflTaskState>(Int32At(task->second, kOflTaskStateAt));
}

TaskAnswer TaskDesk::DelOflFiles(const Request& request) {
  const std::string ids = request.Text("ids");
  auto& files = store_.Get("ofl-files");
  std::vector<std::string> keys;
  // Running while at <= size makes an empty list or a trailing comma produce an empty piece, which
  // is malformed. For "3,17" the pieces are "3" and "17", then at becomes 5 and the loop ends; for
  // "3," the second piece is empty.
  for (size_t at = 0; at <= ids.size();) {
    size_t comma = std::min(ids.find(',', at), ids.size());
    const std::string piece = ids.substr(at, comma - at);
    // Nine digits at most keep std::stoi within int: 999999999 is below 2147483647.
    if (piece.empty() || piece.find_first_not_of("0123456789") != std::string::npos || piece.size() > 9) {
      return Result(kTaskMalformed);
    }
    keys.push_back(TaskStore::IdKey(std::stoi(piece)));
    at = comma + 1;
  }
  // All ids must exist before the first file goes, so a wrong id deletes nothing. An id given
  // twice passes and its second erase does nothing.
  for (const std::string& key : keys) {
    if (files.count(key) == 0) return Result(kTaskNotFound);
  }
  for (const std::string& key : keys) files.erase(key);
  return Saved({});
}

// ---- device fences and fuel tables ----

TaskAnswer TaskDesk::DevFences(const Request& request) {
  TaskAnswer answer;
  for (const auto& [key, record] : store_.Get("fences")) {
    auto company = companyOf_.find(TextAt(record, 4, 32));
    // Company 0 sees every fence. Another company sees those of its own devices, so a fence whose
    // device is not in the fleet is hidden from it.
    if (request.company == 0 || (company != companyOf_.end() && company->second == request.company)) {
      answer.body += record;
    }
  }
  return answer;
}

TaskAnswer TaskDesk::SetDevFence(const Request& request) {
  const int count = request.Int("count");
  // The request is one fence record followed by the target slots: for two devices 604 + 2 * 32 =
  // 668 bytes.
  if (count < 1 || request.records.size() != kFenceSize + static_cast<size_t>(count) * kIdnoSlot ||
      count > kMaxItems) {
    return Result(kTaskMalformed);
  }
  const std::vector<std::string> targets = Slots(request.records.substr(kFenceSize), count);
  for (const std::string& idno : targets) {
    if (!Known(idno)) return Result(kTaskNotFound);
  }
  auto& fences = store_.Get("fences");
  const int area = Int32At(request.records, 44);
  for (const std::string& idno : targets) {
    std::string record(request.records.substr(0, kFenceSize));
    // The one rule sent serves as a template; each target gets its own copy with its own idno.
    PutText(record, 4, 32, idno);
    // One rule per vehicle and area: setting it again replaces it.
    int id = 0;
    for (const auto& [key, old] : fences) {
      if (TextAt(old, 4, 32) == idno && Int32At(old, 44) == area) id = Int32At(old, 0);
    }
    // An id of 0 means the scan found no rule for this device and area. Since the table is updated
    // inside the loop, a device named twice finds the rule it has just been given and does not get
    // a second.
    if (id == 0) id = store_.NextId();
    PutInt32(record, 0, id);
    fences[TaskStore::IdKey(id)] = record;
  }
  return Saved({});
}

TaskAnswer TaskDesk::DelDevFence(const Request& request) {
  const int count = request.Int("count", 1);
  if (count < 1 || !request.Holds(count, kFenceSize)) return Result(kTaskMalformed);
  auto& fences = store_.Get("fences");
  size_t removed = 0;
  // Just the id at the start of each record is used; the other fields need not match the stored
  // fence.
  for (int i = 0; i < count; ++i) removed += fences.erase(TaskStore::IdKey(Int32At(request.records, i * kFenceSize)));
  return Saved(Result(removed > 0 ? kTaskOk : kTaskNotFound));
}

TaskAnswer TaskDesk::OilTables(const Request&) {
  TaskAnswer answer;
  for (const auto& [idno, record] : store_.Get("oil")) answer.body += record;
  return answer;
}

TaskAnswer TaskDesk::SetOilTables(const Request& request) {
  const int count = request.Int("count");
  if (count < 0 || !request.Holds(count, kOilSize)) return Result(kTaskMalformed);
  // All devices are checked before a table is stored, so one unknown device changes nothing.
  for (int i = 0; i < count; ++i) {
    if (!Known(TextAt(request.records, i * kOilSize, 32))) return Result(kTaskNotFound);
  }
  for (int i = 0; i < count; ++i) {
    std::string record(request.records.substr(i * kOilSize, kOilSize));
    // One table per device: a later record for the same device replaces the earlier one, also
    // within a request.
    store_.Get("oil")[TextAt(record, 0, 32)] = record;
  }
  return Saved({});
}

// ---- WiFi download tasks ----

TaskAnswer TaskDesk::DloadTasks(const Request& request) {
  const std::string idno = request.Text("idno"), label = request.Text("label");
  const std::string begin = request.Text("begin"), end = request.Text("end");
  const int state = request.Int("state", -1);
  // The page size is held to 0..1000. A count of 0 returns no records but still the total.
  const int first = std::max(0, request.Int("first")), count = std::clamp(request.Int("count", 20), 0, 1000);
  TaskAnswer answer;
  int index = 0;
  for (const auto& [key, record] : store_.Get("dload")) {
    const std::string start = TimeAt(record, 76);
    if ((!idno.empty() && TextAt(record, 4, 64) != idno) || (state != -1 && Int32At(record, 108) != state) ||
        (!label.empty() && TextAt(record, 112, 256).find(label) == std::string::npos) ||
        (!begin.empty() && start < begin) || (!end.empty() && start > end)) {
      continue;
    }
    // index counts the matches and not the stored records: first 20 with count 20 returns matches
    // 20 to 39. Counting goes on past the page, so value0 can carry the number of all matches.
    if (index >= first && index < first + count) answer.body += record;
    ++index;
  }
  answer.value0 = index;
  return answer;
}

TaskAnswer TaskDesk::AddDloadTasks(const Request& request) {
  const int count = request.Int("count");
  if (count < 1 || !request.Holds(count, kDloadSize)) return Result(kTaskMalformed);
  for (int i = 0; i < count; ++i) {
    if (!Known(TextAt(request.records, i * kDloadSize + 4, 64))) return Result(kTaskNotFound);
  }
  TaskAnswer answer;
  for (int i = 0; i < count; ++i) {
    std::string record(request.records.substr(i * kDloadSize, kDloadSize));
    const int id = store_.NextId();
    PutInt32(record, 0, id);
    // The state is set to 0 whatever the caller sent, as is the id above.
    PutInt32(record, 108, 0);
    store_.Get("dload")[TaskStore::IdKey(id)] = record;
    // The answer has room for one id here, so it gives that of the first task.
    if (i == 0) answer.value0 = id;
  }
  return Saved(answer);
}

TaskAnswer TaskDesk::DelDloadTasks(const Request& request) {
  const int count = request.Int("count");
  if (count < 1 || !request.Holds(count, 4)) return Result(kTaskMalformed);
  size_t removed = 0;
  for (int i = 0; i < count; ++i) removed += store_.Get("dload").erase(TaskStore::IdKey(Int32At(request.records, i * 4)));
  return Saved(Result(removed > 0 ? kTaskOk : kTaskNotFound));
}

// ---- FTP upload tasks ----

TaskAnswer TaskDesk::FtpAdd(const Request& request) {
  if (!request.Holds(1, kFtpSize)) return Result(kTaskMalformed);
  std::string record(request.records);
  const std::string idno = TextAt(record, 44, 40);
  if (!Known(idno)) return Result(kTaskNotFound);
  // Refusal is asked before an id is taken, so a refused task leaves no trace in the store.
  if (int refusal = Refusal(idno)) return Result(refusal);
  const int id = store_.NextId();
  PutInt32(record, 0, id);
  // The task's state byte, which FtpState changes later.
  record[164] = 0;
  store_.Get("ftp")[TaskStore::IdKey(id)] = record;
  TaskAnswer answer;
  answer.value0 = id;
  answer.idno = idno;
  return Saved(answer);
}

TaskAnswer TaskDesk::FtpQuery(const Request& request) {
  std::string_view query = request.records;
  if (query.size() < 61) return Result(kTaskMalformed);
  const int32_t count = Int32At(query, 56);
  // The fixed size counts one byte more than the offset where the names start: with two devices
  // the query has 61 + 80 = 141 bytes, and the names stand at 60 and 100.
  if (count < 0 || count > kMaxItems || query.size() != 61 + static_cast<size_t>(count) * 40) {
    return Result(kTaskMalformed);
  }
  std::set<std::string> devices;
  for (int i = 0; i < count; ++i) devices.insert(TextAt(query, 60 + i * 40, 40));
  const std::string begin = TimeAt(query, 2), end = TimeAt(query, 18);
  TaskAnswer answer;
  answer.body.assign(kFtpListHeader, '\0');
  int found = 0;
  for (const auto& [key, record] : store_.Get("ftp")) {
    // An empty device list asks for the tasks of all devices.
    if (!devices.empty() && devices.count(TextAt(record, 44, 40)) == 0) continue;
    // Keeps a task when its time span overlaps the queried one: its end must not lie before the
    // query's begin, nor its start after the query's end.
    if (TimeAt(record, 134) < begin || TimeAt(record, 118) > end) continue;
    // The number of tasks goes into a single byte, the last of the header, so 255 is the most one
    // answer can announce.
    if (found == 255) break;
    answer.body += record;
    ++found;
  }
  answer.body[kFtpListHeader - 1] = static_cast<char>(found);
  return answer;
}

namespace {

// The task ids of a deletion or state change, or nothing when malformed.
std::optional<std::vector<int>> ControlIds(std::string_view control) {
  if (control.size() < 9) return std::nullopt;
  const int32_t count = Int32At(control, 4);
  // The ids start at 8 while the fixed size is 9: a control with two ids has 17 bytes, and they
  // are read at 8 and 12.
  if (count < 1 || count > kMaxItems || control.size() != 9 + static_cast<size_t>(count) * 4) return std::nullopt;
  std::vector<int> ids;
  for (int i = 0; i < count; ++i) ids.push_back(Int32At(control, 8 + i * 4));
  return ids;
}

}  // namespace

TaskAnswer TaskDesk::FtpDel(const Request& request) {
  auto ids = ControlIds(request.records);
  if (!ids) return Result(kTaskMalformed);
  size_t removed = 0;
  for (int id : *ids) removed += store_.Get("ftp").erase(TaskStore::IdKey(id));
  return Saved(Result(removed > 0 ? kTaskOk : kTaskNotFound));
}

TaskAnswer TaskDesk::FtpState(const Request& request) {
  auto ids = ControlIds(request.records);
  if (!ids) return Result(kTaskMalformed);
  // Pause leaves a task paused, continue and run downloading, cancel cancelled.
  static const char kStates[] = {4, 2, 7, 2};
  // ControlIds has accepted the records, so there are at least 9 bytes and byte 1 exists. The
  // operation is an index into kStates; 4 and above are malformed.
  const uint8_t operation = static_cast<uint8_t>(request.records[1]);
  if (operation >= sizeof(kStates)) return Result(kTaskMalformed);
  auto& tasks = store_.Get("ftp");
  size_t changed = 0;
  for (int id : *ids) {
    auto task = tasks.find(TaskStore::IdKey(id));
    // Unknown ids are passed over; the request fails as not found if none of them matched.
    if (task == tasks.end()) continue;
    task->second[164] = kStates[operation];
    ++changed;
  }
  return Saved(Result(changed > 0 ? kTaskOk : kTaskNotFound));
}

// ---- map objects ----

namespace {

// The id an object request gets: its own when it modifies a known object.
int ObjectId(TaskStore& store, const TaskStore::Table& table, std::string_view record, size_t modifyAt) {
  // The caller's id counts only when the modify byte is set and the id is in this table; otherwise
  // a new id is given, so a request cannot choose its own. The record must be longer than
  // modifyAt, which the callers check beforehand.
  const int id = Int32At(record, 0);
  if (record[modifyAt] != 0 && table.count(TaskStore::IdKey(id)) > 0) return id;
  return store.NextId();
}

}  // namespace

TaskAnswer TaskDesk::MapLine(const Request& request) {
  if (!request.Holds(1, kLineSize)) return Result(kTaskMalformed);
  auto& lines = store_.Get("map-lines");
  std::string record(request.records);
  const int id = ObjectId(store_, lines, record, 642);
  PutInt32(record, 0, id);
  // The type field, which MapTabHead reads back, is 9 for every line regardless of what was sent.
  PutInt32(record, 4, 9);
  lines[TaskStore::IdKey(id)] = record;
  TaskAnswer answer;
  answer.value0 = id;
  return Saved(answer);
}

TaskAnswer TaskDesk::MapMarkers(const Request& request) {
  const int count = request.Int("count");
  if (count < 1 || count > kMaxItems) return Result(kTaskMalformed);
  std::vector<std::string> objects;
  std::string_view rest = request.records;
  // Objects vary in length, so each is measured by its own point count at 204: three points make
  // 208 + 3 * 8 = 232 bytes. The whole list is cut up and checked before anything is stored, so a
  // malformed tail leaves the table untouched.
  for (int i = 0; i < count; ++i) {
    if (rest.size() < kObjectFixed) return Result(kTaskMalformed);
    const int32_t points = Int32At(rest, 204);
    if (points < 0 || points > kMaxItems || rest.size() < kObjectFixed + static_cast<size_t>(points) * 8) {
      return Result(kTaskMalformed);
    }
    objects.emplace_back(rest.substr(0, kObjectFixed + points * 8));
    rest.remove_prefix(objects.back().size());
  }
  if (!rest.empty()) return Result(kTaskMalformed);
  auto& table = store_.Get("map-objects");
  TaskAnswer answer;
  for (std::string& object : objects) {
    const int id = ObjectId(store_, table, object, 130);
    PutInt32(object, 0, id);
    table[TaskStore::IdKey(id)] = object;
    // The ids go back in the order of the objects, four bytes each, so the client can match them
    // by position.
    answer.body.append(reinterpret_cast<const char*>(&id), 4);
  }
  return Saved(answer);
}

TaskAnswer TaskDesk::MapMarker(const Request& request) {
  if (!request.Holds(1, kMarkerSize)) return Result(kTaskMalformed);
  auto& markers = store_.Get("map-markers");
  std::string record(request.records);
  const int id = ObjectId(store_, markers, record, 642);
  PutInt32(record, 0, id);
  markers[TaskStore::IdKey(id)] = record;
  TaskAnswer answer;
  answer.value0 = id;
  return Saved(answer);
}

TaskAnswer TaskDesk::DelMapMarker(const Request& request) {
  const std::string key = TaskStore::IdKey(request.Int("id"));
  size_t removed = 0;
  // The request does not say what kind of object it means. Ids of all three tables come from the
  // same counter, so trying each table finds the right one.
  for (const char* table : {"map-markers", "map-lines", "map-objects"}) removed += store_.Get(table).erase(key);
  auto& deletedFleetTabs = store_.Get("map-deleted");
  // A tab from the fleet is in none of the tables and cannot be erased, so its id is noted as
  // deleted, which IsMapTabDeleted reports. Deleting it a second time answers not found.
  if (removed == 0 && fleetMapTabs_.count(request.Int("id")) != 0 && deletedFleetTabs.count(key) == 0) {
    deletedFleetTabs[key] = std::string();
    removed = 1;
  }
  return Saved(Result(removed > 0 ? kTaskOk : kTaskNotFound));
}

TaskAnswer TaskDesk::UserMapConfig(const Request& request) {
  if (!request.Holds(1, kMapConfigSize)) return Result(kTaskMalformed);
  store_.Get("user-map-config")[request.user] = std::string(request.records);
  return Saved({});
}

TaskAnswer TaskDesk::AlarmShield(const Request& request) {
  const int count = request.Int("count");
  if (count < 0 || !request.Holds(count, 4)) return Result(kTaskMalformed);
  // A count of 0 stores an empty list, which StoredAlarmShield returns as an empty vector; it
  // gives nullopt for a user who has set none.
  store_.Get("alarm-shield")[request.user] = std::string(request.records);
  return Saved({});
}

std::string TaskDesk::StoredMapConfig(const std::string& user) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const TaskStore::Table* table = store_.Find("user-map-config");
  if (table == nullptr) return {};
  auto found = table->find(user);
  return found == table->end() ? std::string() : found->second;
}

std::optional<std::vector<int>> TaskDesk::StoredAlarmShield(const std::string& user) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const TaskStore::Table* table = store_.Find("alarm-shield");
  if (table == nullptr) return std::nullopt;
  auto found = table->find(user);
  if (found == table->end()) return std::nullopt;
  std::vector<int> types;
  for (size_t at = 0; at + 4 <= found->second.size(); at += 4) types.push_back(Int32At(found->second, at));
  return types;
}

namespace {

// The head both record forms share, and their 32 attribute bytes at `attributesAt`.
SimMapTab MapTabHead(std::string_view record, size_t attributesAt) {
  SimMapTab tab;
  tab.id = Int32At(record, 0);
  tab.type = Int32At(record, 4);
  tab.areaType = Int32At(record, 8);
  tab.param = Int32At(record, 12);
  tab.share = Int32At(record, 16);
  tab.name = TextAt(record, 20, 32);
  // These are the bytes as sent, and the fifth of them is the modify flag that ObjectId reads: 638
  // + 4 = 642 for markers and lines, 126 + 4 = 130 for objects.
  tab.attributes = std::string(record.substr(attributesAt, kMapTabAttributes));
  return tab;
}

// A marker or a line as the map-tab download lists it: the coordinate texts
// as they were sent.
SimMapTab MarkerTab(std::string_view record, size_t lngAt, size_t latAt, size_t textSize) {
  SimMapTab tab = MapTabHead(record, 638);
  tab.lng = TextAt(record, lngAt, textSize);
  tab.lat = TextAt(record, latAt, textSize);
  tab.color = TextAt(record, 564, 10);
  tab.text = TextAt(record, 574, 64);
  return tab;
}

// A map object: its float points as comma-separated degrees.
SimMapTab ObjectTab(std::string_view record) {
  SimMapTab tab = MapTabHead(record, 126);
  tab.number = Int32At(record, 200);
  tab.color = TextAt(record, 52, 10);
  tab.text = TextAt(record, 62, 64);
  // MapMarkers checked the count against the record's length before storing it, so the reads below
  // stay inside.
  const int32_t points = Int32At(record, 204);
  for (int32_t i = 0; i < points; ++i) {
    char lng[32], lat[32];
    std::snprintf(lng, sizeof(lng), "%.6f", FloatAt(record, kObjectFixed + i * 8));
    std::snprintf(lat, sizeof(lat), "%.6f", FloatAt(record, kObjectFixed + i * 8 + 4));
    // The separator goes before each value but the first, so two points give
    // "116.500000,116.750000" with no comma at the end. Both texts list the points in the same
    // order.
    tab.lng += (i > 0 ? "," : "") + std::string(lng);
    tab.lat += (i > 0 ? "," : "") + std::string(lat);
  }
  return tab;
}

}  // namespace

bool TaskDesk::IsMapTabDeleted(int id) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const TaskStore::Table* deleted = store_.Find("map-deleted");
  return deleted != nullptr && deleted->count(TaskStore::IdKey(id)) != 0;
}

std::vector<SimMapTab> TaskDesk::StoredMapTabs() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<SimMapTab> tabs;
  // Runs one table through its converter and skips a table that does not exist yet. The three
  // record layouts differ, so each gets its own converter.
  auto each = [&](const char* name, auto convert) {
    if (const TaskStore::Table* table = store_.Find(name)) {
      for (const auto& [key, record] : *table) tabs.push_back(convert(record));
    }
  };
  each("map-markers", [](std::string_view record) { return MarkerTab(record, 52, 308, 256); });
  // A line takes its coordinates from the two long texts behind the marker-sized head, and not
  // from the short fields at 52 and 308.
  each("map-lines", [](std::string_view record) { return MarkerTab(record, kMarkerSize, kMarkerSize + 110000, 110000); });
  each("map-objects", ObjectTab);
  return tabs;
}

// ---- device commands ----

TaskAnswer TaskDesk::Ptz(const Request& request) {
  const std::string idno = request.Text("idno");
  const int channel = request.Int("channel");
  if (!Known(idno)) return Result(kTaskNotFound);
  if (int refusal = Refusal(idno)) return Result(refusal);
  std::string state(12, '\0');
  PutInt32(state, 0, request.Int("command"));
  PutInt32(state, 4, request.Int("speed"));
  PutInt32(state, 8, request.Int("param"));
  // Keeps the last command per device and channel; an earlier one is overwritten.
  store_.Get("ptz")[idno + "/" + std::to_string(channel)] = state;
  TaskAnswer answer;
  answer.idno = idno;
  answer.value0 = request.Int("command");
  return Saved(answer);
}

int TaskDesk::DeviceAnswer(const std::string& idno) const {
  std::lock_guard<std::mutex> lock(mutex_);
  // ForDevice expects the mutex to be held, as it is in the handlers; this is the form for other
  // callers.
  return ForDevice(idno).result;
}

TaskAnswer TaskDesk::ForDevice(const std::string& idno) const {
  TaskAnswer answer;
  answer.idno = idno;
  // An unknown device is not found, and Refusal decides for a known one. The idno is filled in
  // either way, so that a failed answer names its device too.
  answer.result = !Known(idno) ? kTaskNotFound : Refusal(idno);
  return answer;
}

TaskAnswer TaskDesk::Text(const Request& request) {
  const std::string idno = request.Text("idno");
  TaskAnswer answer = ForDevice(idno);
  if (answer.result != kTaskOk) {
    answer.body = "device busy";
    return answer;
  }
  store_.Get("texts")[idno] = std::string(request.records);
  return Saved(answer);
}

TaskAnswer TaskDesk::Sms(const Request& request) {
  const std::string idno = request.Text("idno");
  if (!Known(idno)) return Result(kTaskNotFound);
  // Refusal is not asked here: the message is stored for any known device, as the SIM number, a
  // line break and the text.
  store_.Get("sms")[idno] = request.Text("sim") + "\n" + std::string(request.records);
  return Saved({});
}

TaskAnswer TaskDesk::Dispatch(const Request& request) {
  if (!request.Holds(1, kDispatchSize)) return Result(kTaskMalformed);
  const std::string idno = request.Text("idno");
  TaskAnswer answer = ForDevice(idno);
  // The text from the first 40 bytes is returned whether or not the device accepts.
  answer.body = TextAt(request.records, 0, 40);
  if (answer.result == kTaskOk) store_.Get("dispatch")[idno] = std::string(request.records);
  return Saved(answer);
}

TaskAnswer TaskDesk::PortData(const Request& request) {
  TaskAnswer answer = ForDevice(request.Text("idno"));
  // The device answers the bytes it got.
  if (answer.result == kTaskOk) answer.body = std::string(request.records);
  return answer;
}

TaskAnswer TaskDesk::TransparentConfig(const Request& request) {
  if (!request.Holds(1, kCfgBufferSize)) return Result(kTaskMalformed);
  TaskAnswer answer = ForDevice(request.Text("idno"));
  if (answer.result != kTaskOk) return answer;
  // The length comes from the caller, so it is held to the 1024 bytes that follow the 4-byte
  // length field in the 1028-byte buffer.
  const int32_t length = std::clamp(Int32At(request.records, 0), 0, 1024);
  std::string reply = "command=" + std::to_string(request.Int("command")) + ";" +
                      std::string(request.records.substr(4, static_cast<size_t>(length)));
  // The command prefix can push the reply over the room available: "command=5;" is 10 bytes, so
  // with 1024 bytes of data the last 10 are cut.
  reply.resize(std::min<size_t>(reply.size(), 1024));
  answer.body.assign(kCfgBufferSize, '\0');
  PutInt32(answer.body, 0, static_cast<int32_t>(reply.size()));
  std::memcpy(answer.body.data() + 4, reply.data(), reply.size());
  return answer;
}

// A device's traffic record: monitoring on, a 1024 MB month, figures of use
// that follow from the seed until someone sets or clears them.
std::string TaskDesk::NetFlowRecord(const std::string& idno) {
  // Creates the record on first use and leaves it in the table, so the next save of the store
  // writes it too. NetFlowRead does not save for it, since the same seed and device give the same
  // figures again. A hash of 1234567 gives 17 at offset 64 and 467 at 68.
  std::string& record = store_.Get("net-flow")[idno];
  if (record.empty()) {
    record.assign(kNetFlowSize, '\0');
    const uint32_t mix = Mix(seed_, idno);
    PutInt32(record, 0, 1);
    PutFloat(record, 12, 100);
    PutFloat(record, 16, 1024);
    PutInt32(record, 20, 80);
    PutInt32(record, 24, 90);
    PutInt32(record, 28, 1);
    PutFloat(record, 64, static_cast<float>(mix % 50));
    PutFloat(record, 68, static_cast<float>(mix % 700));
  }
  return record;
}

TaskAnswer TaskDesk::NetFlowRead(const Request& request) {
  const std::string idno = request.Text("idno");
  if (!Known(idno)) return Result(kTaskNotFound);
  TaskAnswer answer;
  answer.idno = idno;
  answer.body = NetFlowRecord(idno);
  return answer;
}

TaskAnswer TaskDesk::NetFlowSet(const Request& request) {
  const std::string idno = request.Text("idno");
  if (!request.Holds(1, kNetFlowSize)) return Result(kTaskMalformed);
  if (!Known(idno)) return Result(kTaskNotFound);
  // The used figures are the device's, not the caller's.
  const std::string old = NetFlowRecord(idno);
  std::string record(request.records);
  PutFloat(record, 64, FloatAt(old, 64));
  PutFloat(record, 68, FloatAt(old, 68));
  store_.Get("net-flow")[idno] = record;
  return Saved({});
}

TaskAnswer TaskDesk::NetFlowClear(const Request& request) {
  const std::string idno = request.Text("idno");
  if (!Known(idno)) return Result(kTaskNotFound);
  // Goes through NetFlowRecord so that a device not read before gets its default settings and not
  // an empty record, into which PutFloat could not write.
  std::string record = NetFlowRecord(idno);
  PutFloat(record, 64, 0);
  PutFloat(record, 68, 0);
  store_.Get("net-flow")[idno] = record;
  return Saved({});
}

TaskAnswer TaskDesk::NetFlowAdjust(const Request& request) {
  const std::string idno = request.Text("idno");
  const int month = request.Int("month", -1);
  if (!Known(idno)) return Result(kTaskNotFound);
  // A request without a month falls back to -1 and is refused here too.
  if (month < 0) return Result(kTaskMalformed);
  std::string record = NetFlowRecord(idno);
  PutFloat(record, 68, static_cast<float>(month));
  store_.Get("net-flow")[idno] = record;
  return Saved({});
}

TaskAnswer TaskDesk::MotionRead(const Request& request) {
  const std::string idno = request.Text("idno");
  if (!Known(idno)) return Result(kTaskNotFound);
  auto& table = store_.Get("motion");
  auto found = table.find(idno + "/" + std::to_string(request.Int("channel")));
  TaskAnswer answer;
  answer.idno = idno;
  answer.body = found != table.end() ? found->second : std::string(kMotionSize, '\0');
  // A channel with no stored record is answered with zeros and a sensitivity of 1; the default is
  // not put into the table.
  if (found == table.end()) PutInt32(answer.body, 40, 1);
  return answer;
}

TaskAnswer TaskDesk::MotionSet(const Request& request) {
  const std::string idno = request.Text("idno");
  if (!request.Holds(1, kMotionSize)) return Result(kTaskMalformed);
  if (!Known(idno)) return Result(kTaskNotFound);
  // The two fields are checked because MotionRead returns the stored bytes unchanged: the switch
  // must be 0 or 1 and the sensitivity 0 to 2. The other bytes are kept as sent.
  const int32_t on = Int32At(request.records, 36), sensitivity = Int32At(request.records, 40);
  if ((on != 0 && on != 1) || sensitivity < 0 || sensitivity > 2) return Result(kTaskMalformed);
  store_.Get("motion")[idno + "/" + std::to_string(request.Int("channel"))] = std::string(request.records);
  return Saved({});
}

}  // namespace qorvisim
