// Device jobs: an uploaded file sent on to a device (an upgrade or a file of
// a kind), an uploaded configuration written to a device, and a device's
// configuration read back. Each device keeps its configuration as
// "devcfg/<device id>.cfg" in the data folder; a device that has none yet
// answers with a placeholder made from its fleet entry. Offline devices
// answer 22, devices whose id ends in 7 refuse (23), files the server does
// not hold 24, an upgrade whose file has no upgrade header 4. A job reports
// progress in steps of 10 %.
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include <boost/asio/steady_timer.hpp>

#include "DeviceConfigFile.h"
#include "SimConnection.h"
#include "SimFamily.h"
#include "UpgradeHeader.h"
#include "WireFrame.h"
#include "WireHeader.h"

namespace qorvisim {

namespace {

namespace fs = std::filesystem;
using wiroxwire::WireFrame;
using wiroxwire::WireHeader;

constexpr size_t kConfigPiece = 64 * 1024;
constexpr int kRefusingDigit = 7;

struct Job {
  uint32_t id = 0;
  std::string job;
  const SimDevice* device = nullptr;
  fs::path file;  // the uploaded file of the job
  int percent = 0;
  std::unique_ptr<boost::asio::steady_timer> timer;
};

bool IsUpgradeFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes(wiroxwire::UpgradeHeader::kBytes, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return in.gcount() == static_cast<std::streamsize>(bytes.size()) && wiroxwire::UpgradeHeader::Parse(bytes).has_value();
}

class SimDeviceJobs : public SimFamily {
 public:
  explicit SimDeviceJobs(SimConnection& connection) : connection_(connection) {}

  bool OnMessage(std::string_view type, const rapidjson::Document& header, std::string_view) override {
    const uint32_t id = static_cast<uint32_t>(WireFrame::Int(header, "id", 0, 0, UINT32_MAX));
    if (type == "cancel") return jobs_.erase(id) > 0;
    if (type != "dev-job") return false;
    auto job = std::make_unique<Job>();
    job->id = id;
    job->job = WireFrame::String(header, "job");
    const int result = Check(header, job.get());
    if (result != 0) {
      End(id, result);
      return true;
    }
    Progress(*job);
    if (job->job == "get-cfg") {
      SendConfig(*job);
      End(id, 0);
      return true;
    }
    Job& running = *job;
    jobs_[id] = std::move(job);
    Step(running);
    return true;
  }

  void OnClose() override { jobs_.clear(); }

 private:
  int Check(const rapidjson::Document& header, Job* job) {
    SimHost& host = connection_.Host();
    const SimSettings settings = host.Settings();
    if (settings.jobResult != 0) return settings.jobResult;
    if (job->job != "upgrade" && job->job != "upload-file" && job->job != "set-cfg" && job->job != "get-cfg") {
      return kSimBadParameter;
    }
    const std::string_view idno = WireFrame::String(header, "idno");
    const int company = CompanyOf(connection_);
    for (const SimVehicle& vehicle : host.GetFleet().vehicles) {
      if (company != 0 && vehicle.company != company) continue;
      for (const SimDevice& device : vehicle.devices) {
        if (device.idno == idno) job->device = &device;
      }
    }
    if (job->device == nullptr) return kSimNoDevice;
    if (!host.DeviceOnline(job->device->idno)) return kSimDeviceOffline;
    if (job->device->id % 10 == kRefusingDigit) return kSimDeviceRefused;
    if (job->job == "get-cfg") return 0;
    if (!FindUpload(header, job)) return kSimNoFile;
    return job->job != "upgrade" || IsUpgradeFile(job->file) ? 0 : kSimBadParameter;
  }

  // The upload the job names, by id and the name the server gave it.
  bool FindUpload(const rapidjson::Document& header, Job* job) {
    const int64_t fileId = WireFrame::Int(header, "fileId", 0, 1, INT32_MAX);
    std::string name;
    return FindUploadedFile(connection_.Host().DataDir(), static_cast<int>(fileId), &name, &job->file) &&
           name == WireFrame::String(header, "fileName");
  }

  void Step(Job& job) {
    const SimSettings settings = connection_.Host().Settings();
    job.timer = std::make_unique<boost::asio::steady_timer>(connection_.Io(), std::chrono::milliseconds(settings.jobStepMs));
    const uint32_t id = job.id;
    std::weak_ptr<SimConnection> weak = connection_.shared_from_this();
    job.timer->async_wait([this, weak, id](const boost::system::error_code& error) {
      auto alive = weak.lock();
      if (error || !alive) return;
      auto found = jobs_.find(id);
      if (found != jobs_.end()) Advance(*found->second);
    });
  }

  void Advance(Job& job) {
    job.percent += 10;
    Progress(job);
    const SimSettings settings = connection_.Host().Settings();
    if (settings.jobDropPercent > 0 && job.percent >= settings.jobDropPercent) return connection_.Close();
    if (job.percent < 100) return Step(job);
    int result = 0;
    if (job.job == "set-cfg") {
      const fs::path path = DeviceConfigPath(connection_.Host().DataDir(), *job.device);
      std::error_code error;
      fs::create_directories(path.parent_path(), error);
      fs::copy_file(job.file, path, fs::copy_options::overwrite_existing, error);
      if (error) result = kSimStorage;
    }
    const uint32_t id = job.id;
    jobs_.erase(id);
    End(id, result);
  }

  void SendConfig(const Job& job) {
    const std::string config = DeviceConfig(connection_.Host().DataDir(), *job.device);
    for (size_t offset = 0; offset < config.size(); offset += kConfigPiece) {
      connection_.SendWire(WireHeader("job-data").Set("id", job.id).Set("offset", static_cast<int64_t>(offset)).Value(),
                              std::string_view(config).substr(offset, kConfigPiece));
    }
  }

  void Progress(const Job& job) {
    connection_.SendWire(WireHeader("job-progress").Set("id", job.id).Set("percent", job.percent).Value());
  }

  void End(uint32_t id, int result) {
    connection_.SendWire(WireHeader("job-end").Set("id", id).Set("result", result).Value());
  }

  SimConnection& connection_;
  std::map<uint32_t, std::unique_ptr<Job>> jobs_;
};

}  // namespace

std::unique_ptr<SimFamily> MakeSimDeviceJobs(SimConnection& connection) {
  return std::make_unique<SimDeviceJobs>(connection);
}

}  // namespace qorvisim
