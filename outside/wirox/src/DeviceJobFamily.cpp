// Device jobs on the wire: `dev-job` asks for an upgrade, a file transfer, a
// configuration write or a configuration download; `job-progress`,
// `job-data` and `job-end` answer; `cancel` ends a job early.
#include <map>
#include <string>

#include "TransferParams.h"
#include "WireFamily.h"
#include "WireFrame.h"
#include "WireHeader.h"
#include "ScramSha256.h"

namespace wirox {

namespace {

using wiroxwire::WireFrame;
using wiroxwire::WireHeader;

struct Job {
  uint64_t channel = 0;
  bool download = false;  // a configuration download reports with its own codes
};

void Message(uint64_t id, int code, int parameter) {
  Deliver(id, kMain, true,
          [&](AnyFn cb, void* user) { reinterpret_cast<FUNTransferMsgCB>(cb)(code, parameter, user); });
}

void Failed(const Job& job, int result) {
  Message(job.channel, job.download ? int{WIROX_GETCFG_FAILED} : int{WIROX_TRANSFER_FAILED}, result);
}

class DeviceJobFamily : public WireFamily {
 public:
  bool Handles(Family family) const override {
    return family == Family::DevTransfer || family == Family::SetDevCfg || family == Family::GetDevCfg;
  }

  void OnStart(uint64_t id, WireLink& link) override {
    Forget(id, link);
    DeviceJobParams params;
    Job job{id, false};
    {
      Library& lib = Library::Get();
      std::lock_guard<std::mutex> lock(lib.mutex);
      Channel* channel = lib.FindId(id);
      if (channel == nullptr || !channel->params) return;
      params = static_cast<const DeviceJobParams&>(*channel->params);
      job.download = channel->family == Family::GetDevCfg;
    }
    if (!link.IsLoggedIn()) return Failed(job, kResultNetwork);
    const uint32_t wireId = link.NewRequestId();
    jobs_[wireId] = job;
    WireHeader header("dev-job");
    header.Set("id", wireId).Set("job", params.job).Set("idno", params.idno);
    if (!job.download) {
      header.Set("fileId", params.fileId).Set("fileName", params.fileName).Set("fileKind", params.fileKind);
      if (!params.info.empty()) header.Set("info", wiroxwire::ScramSha256::Base64Encode(params.info));
    }
    link.SendWire(header, {});
  }

  void OnEnd(uint64_t id, WireLink& link) override { Forget(id, link); }

  bool OnMessage(std::string_view type, const rapidjson::Document& header, std::string_view body,
                 WireLink&) override {
    if (type != "job-progress" && type != "job-data" && type != "job-end") return false;
    const uint32_t wireId = static_cast<uint32_t>(WireFrame::Int(header, "id", 0, 0, UINT32_MAX));
    auto found = jobs_.find(wireId);
    if (found == jobs_.end()) return true;
    const Job job = found->second;
    if (type == "job-progress") {
      const int percent = static_cast<int>(WireFrame::Int(header, "percent", 0, 0, 100));
      if (job.download) {
        Message(job.channel, WIROX_GETCFG_RUNNING, percent);
      } else {
        Message(job.channel, WIROX_TRANSFER_PROGRESS, percent);
      }
    } else if (type == "job-data") {
      const int offset = static_cast<int>(WireFrame::Int(header, "offset", -1, -1, INT32_MAX));
      if (!job.download || offset < 0) return true;
      Deliver(job.channel, kSecond, true, [&](AnyFn cb, void* user) {
        reinterpret_cast<FUNGetCfgDataCB>(cb)(body.data(), static_cast<int>(body.size()), offset, user);
      });
    } else {
      jobs_.erase(found);
      const int result = static_cast<int>(WireFrame::Int(header, "result", kResultFailed));
      if (result != 0) return Failed(job, result), true;
      Message(job.channel, job.download ? int{WIROX_GETCFG_FINISHED} : int{WIROX_TRANSFER_FINISHED}, 0);
    }
    return true;
  }

  void OnLost(WireLink&) override {
    std::map<uint32_t, Job> lost;
    lost.swap(jobs_);
    for (const auto& [wireId, job] : lost) Failed(job, kResultNetwork);
  }

  void OnLogin(WireLink&) override {}

 private:
  void Forget(uint64_t channel, WireLink& link) {
    for (auto it = jobs_.begin(); it != jobs_.end();) {
      if (it->second.channel != channel) {
        ++it;
        continue;
      }
      if (link.IsLoggedIn()) link.SendWire(WireHeader("cancel").Set("id", it->first), {});
      it = jobs_.erase(it);
    }
  }

  std::map<uint32_t, Job> jobs_;  // by wire id
};

}  // namespace

std::unique_ptr<WireFamily> MakeDeviceJobFamily() { return std::make_unique<DeviceJobFamily>(); }

}  // namespace wirox
