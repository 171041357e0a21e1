// The sim's answers to the task families of the command channel: offline
// files and tasks, device fences, fuel tables, WiFi download tasks, FTP
// upload tasks, map objects, the user's map configuration and alarm shield,
// PTZ, texts, SMS, dispatch commands, port data, transparent configuration,
// net-flow statistics and motion parameters. Requests and replies are laid
// out in docs/wire.md; the state lives in a TaskStore. Thread-safe.
#pragma once

#include <cstdint>
#include <ctime>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Fleet.h"
#include "TaskStore.h"

namespace qorvisim {

struct TaskAnswer {
  int result = 0;
  int value0 = 0;
  std::string idno;
  std::string body;
};

// Result codes of the task families (besides an injected one).
enum TaskResult {
  kTaskOk = 0,
  kTaskMalformed = 1,  // the request could not be read
  kTaskNotFound = 2,   // no such device, task, file or object
  kTaskRefused = 3,    // the device refused the command
};

// What became of an offline task, kept in the task record's bytes that the
// client leaves as they are (docs/wire.md).
enum OflTaskState {
  kOflTaskWaiting = 0,  // the device has not reached the platform since
  kOflTaskDone = 1,     // the device took it
  kOflTaskFailed = 2,   // the device refused it or its file is gone
};

struct OflConfigTask {
  std::string idno;
  int taskId = 0;
  int fileId = 0;
};

class TaskDesk {
 public:
  TaskDesk(const Fleet& fleet, uint32_t seed);

  // Reads the kept state; `clockStart` (0: now) dates the server's own
  // offline files in the week before it.
  bool Load(const std::string& dataDir, std::string* error, std::time_t clockStart = 0);
  // The answer to command-channel operation `op`, or nothing when `op` is
  // not one of the task families'.
  std::optional<TaskAnswer> Answer(std::string_view op, std::string_view body, const std::string& user, int company);

  // Every request of `family` answers `code` (0: answers again).
  void SetFailure(const std::string& family, int code);
  static bool IsFamily(const std::string& family);
  // Device `idno` refuses its commands with `code` (0: takes them again).
  void SetRefusal(const std::string& idno, int code);
  // What device `idno` answers a command: kTaskOk, kTaskNotFound or its refusal.
  int DeviceAnswer(const std::string& idno) const;
  // An offline file that an upload left on the server; returns its id.
  int AddOfflineFile(const std::string& name, int fileType, const std::string& version);
  // The parameter-file tasks that wait for their devices.
  std::vector<OflConfigTask> WaitingConfigTasks();
  // The device took or refused its waiting task now (a task given another
  // file meanwhile waits on).
  void SetTaskState(const OflConfigTask& task, OflTaskState state);
  // The state of the device's offline task; nothing when it has none.
  std::optional<OflTaskState> TaskState(const std::string& idno);
  // The id of a stored upload, never one of the desk's own records.
  int NewUploadId();
  // The offline file an upload of an OflFileInfo description (`info`, 232
  // bytes) left under the upload's id.
  void AddUploadedOfflineFile(int fileId, std::string_view info);
  // What a table keeps under a key (the last text or SMS of a device); empty
  // when nothing is kept.
  std::string Stored(const std::string& table, const std::string& key);
  // The answer to a service-state request "@#,1,<kind>,<device id>" over the
  // user-transparent channel: "@#,1,0" when the device takes it, otherwise
  // "@#,1," and the refusal (2 unknown device, 1 malformed, 3 refused).
  std::string ServiceState(std::string_view request);

  // What the user's own requests set, for the downloads that show it: the
  // map configuration record (empty when never set), the shielded alarm
  // types (nothing when never set) and the map objects added by anyone.
  std::string StoredMapConfig(const std::string& user) const;
  std::optional<std::vector<int>> StoredAlarmShield(const std::string& user) const;
  std::vector<SimMapTab> StoredMapTabs() const;
  // A map object of the fleet file that a user deleted.
  bool IsMapTabDeleted(int id) const;

 private:
  struct Request;
  using Handler = TaskAnswer (TaskDesk::*)(const Request&);

  void SeedFiles(uint32_t seed);
  void DateSeededFiles(std::time_t clockStart);
  int NewOfflineFile(const std::string& name, int fileType, const std::string& version);
  void StoreOfflineFile(int id, const std::string& name, int fileType, const std::string& version);
  bool Known(const std::string& idno) const { return companyOf_.count(idno) > 0; }
  int Refusal(const std::string& idno) const;
  // An answer naming the device: not found, its refusal, or done.
  TaskAnswer ForDevice(const std::string& idno) const;
  TaskAnswer Saved(TaskAnswer answer);

  TaskAnswer OflFiles(const Request&);
  TaskAnswer OflTask(const Request&);
  TaskAnswer SetOflTask(const Request&);
  TaskAnswer CopyOflTask(const Request&);
  TaskAnswer DelOflTask(const Request&);
  TaskAnswer SetMulOflTask(const Request&);
  TaskAnswer DelOflFiles(const Request&);
  TaskAnswer DevFences(const Request&);
  TaskAnswer SetDevFence(const Request&);
  TaskAnswer DelDevFence(const Request&);
  TaskAnswer OilTables(const Request&);
  TaskAnswer SetOilTables(const Request&);
  TaskAnswer DloadTasks(const Request&);
  TaskAnswer AddDloadTasks(const Request&);
  TaskAnswer DelDloadTasks(const Request&);
  TaskAnswer FtpAdd(const Request&);
  TaskAnswer FtpQuery(const Request&);
  TaskAnswer FtpDel(const Request&);
  TaskAnswer FtpState(const Request&);
  TaskAnswer MapLine(const Request&);
  TaskAnswer MapMarkers(const Request&);
  TaskAnswer MapMarker(const Request&);
  TaskAnswer DelMapMarker(const Request&);
  TaskAnswer UserMapConfig(const Request&);
  TaskAnswer AlarmShield(const Request&);
  TaskAnswer Ptz(const Request&);
  TaskAnswer Text(const Request&);
  TaskAnswer Sms(const Request&);
  TaskAnswer Dispatch(const Request&);
  TaskAnswer PortData(const Request&);
  TaskAnswer TransparentConfig(const Request&);
  TaskAnswer NetFlowRead(const Request&);
  TaskAnswer NetFlowSet(const Request&);
  TaskAnswer NetFlowClear(const Request&);
  TaskAnswer NetFlowAdjust(const Request&);
  TaskAnswer MotionRead(const Request&);
  TaskAnswer MotionSet(const Request&);

  std::string NetFlowRecord(const std::string& idno);

  mutable std::mutex mutex_;
  uint32_t seed_;
  std::map<std::string, int> companyOf_;  // device IDNO to its vehicle's company
  std::map<int, std::string> idnoOf_;     // device id to its IDNO
  std::set<int> fleetMapTabs_;            // ids of the fleet file's map objects
  TaskStore store_;
  std::map<std::string, int> failures_;   // family to injected result
  std::map<std::string, int> refusals_;   // device to its refusal
};

}  // namespace qorvisim
