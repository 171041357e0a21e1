#include "Recorder.h"

#include <pthread.h>
#include <ctime>
#include <filesystem>

#include "Settings.h"
#include "qw/Paths.h"

namespace tapeli {
namespace {

constexpr int kHeaderType = 1;
constexpr int kVideoI = 0x63643000;
constexpr int kVideoP = 0x63643100;
constexpr int kAudio = 0x63643200;
constexpr size_t kMaxQueuedBytes = 32u << 20;

const char* MuxerOf(const std::string& extension) {
  if (extension == ".avi") return "avi";
  if (extension == ".mkv") return "matroska";
  return "mp4";
}

}  // namespace

Recorder::Recorder(std::string idno, int devId, int channel, int lengthSeconds)
    : idno_(std::move(idno)), devId_(devId), channel_(channel), lengthSeconds_(lengthSeconds) {
  worker_ = std::thread(&Recorder::Run, this);
}

Recorder::~Recorder() {
  Stop();
  if (worker_.joinable()) worker_.join();
}

void Recorder::SetCallback(TAPELI_TaskMsgCB callback, void* user) {
  std::lock_guard lock(callbackLock_);
  callback_ = callback;
  user_ = user;
}

void Recorder::Report(int code, int param) {
  std::lock_guard lock(callbackLock_);
  if (callback_) callback_(code, param, user_);
}

bool Recorder::SetFormat(const std::string& extension) {
  if (extension != ".mp4" && extension != ".avi" && extension != ".mkv") return false;
  std::lock_guard lock(lock_);
  extension_ = extension;
  return true;
}

bool Recorder::Input(const char* data, int length, int frameType, int param4) {
  if (!data || length <= 0) return false;
  if (frameType != kHeaderType && frameType != kVideoI && frameType != kVideoP && frameType != kAudio) return true;
  {
    std::lock_guard lock(lock_);
    if (stop_ || queuedBytes_ + static_cast<size_t>(length) > kMaxQueuedBytes) return false;
    queue_.push_back(Frame{frameType, static_cast<uint32_t>(param4), std::string(data, static_cast<size_t>(length))});
    queuedBytes_ += static_cast<size_t>(length);
  }
  changed_.notify_all();
  return true;
}

void Recorder::Stop() {
  {
    std::lock_guard lock(lock_);
    stop_ = true;
  }
  changed_.notify_all();
  if (worker_.joinable() && worker_.get_id() != std::this_thread::get_id()) worker_.join();
}

std::string Recorder::FileName() const {
  std::lock_guard lock(lock_);
  return fileName_;
}

void Recorder::Run() {
  pthread_setname_np(pthread_self(), "tapeli-record");
  for (;;) {
    Frame frame;
    {
      std::unique_lock lock(lock_);
      changed_.wait(lock, [this] { return stop_ || !queue_.empty(); });
      if (queue_.empty()) break;  // stopped, and everything queued is written
      frame = std::move(queue_.front());
      queue_.pop_front();
      queuedBytes_ -= frame.data.size();
    }
    Handle(frame);
  }
  CloseFile();
}

std::string Recorder::NewPath(int64_t ms) const {
  const Settings settings = CurrentSettings();
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char day[16], stamp[32];
  std::strftime(day, sizeof(day), "%Y-%m-%d", &local);
  std::strftime(stamp, sizeof(stamp), "%Y%m%d-%H%M%S", &local);
  std::string extension;
  {
    std::lock_guard lock(lock_);
    extension = extension_;
  }
  const std::string root = settings.rootFolder.empty() ? qw::ToNativePath(std::wstring(L"C:\\lumbo")) : settings.rootFolder;
  const std::string folder = root + "/" + idno_ + "/" + day;
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  return folder + "/CH" + std::to_string(channel_ + 1) + "_" + stamp + "_" + std::to_string(ms % 1000) + extension;
}

bool Recorder::OpenFile(const Frame& keyFrame) {
  const bool hevc = haveHeader_ && header_.videoCodec == mediawire::kVideoH265;
  const std::string path = NewPath(keyFrame.ms);
  std::string extension;
  {
    std::lock_guard lock(lock_);
    extension = extension_;
  }
  auto file = std::make_unique<RecordFile>();
  if (!file->Open(path, MuxerOf(extension), hevc, haveHeader_ ? header_.width : 0, haveHeader_ ? header_.height : 0,
                  ParameterSets(keyFrame.data, hevc), haveHeader_ ? header_.audioCodec : 0)) {
    return false;
  }
  file_ = std::move(file);
  fileStartMs_ = keyFrame.ms;
  {
    std::lock_guard lock(lock_);
    fileName_ = path;
  }
  Report(TAPELI_MSG_FILE_OPEN, ++fileNumber_);
  return true;
}

void Recorder::CloseFile() {
  if (!file_) return;
  file_->Close();
  file_.reset();
  Report(TAPELI_MSG_FILE_CLOSED, fileNumber_);
}

void Recorder::Fail() {
  CloseFile();
  done_ = true;
  Report(TAPELI_MSG_FAILED, 0);
}

// A new file starts at a key frame once the current one is long or big enough.
bool Recorder::Due(const Frame& keyFrame) const {
  const Settings settings = CurrentSettings();
  if (settings.splitMinutes > 0 && keyFrame.ms - fileStartMs_ >= int64_t(settings.splitMinutes) * 60000) return true;
  return settings.splitMegabytes > 0 && file_->Bytes() >= int64_t(settings.splitMegabytes) << 20;
}

void Recorder::Handle(const Frame& frame) {
  if (done_) return;
  if (frame.type == kHeaderType) {
    haveHeader_ = mediawire::ReadStreamHeader(frame.data.data(), frame.data.size(), &header_);
    return;
  }
  if (frame.type == kAudio) {
    if (file_ && !file_->WriteAudio(frame.data, frame.ms)) Fail();
    return;
  }
  const bool key = frame.type == kVideoI;
  if (!file_ && !key) return;  // a file starts with a key frame
  if (lengthSeconds_ > 0 && firstMs_ >= 0 && frame.ms - firstMs_ >= int64_t(lengthSeconds_) * 1000) {
    CloseFile();
    done_ = true;  // the span asked for is recorded
    return;
  }
  if (key && file_ && Due(frame)) CloseFile();
  if (!file_) {
    if (!OpenFile(frame)) {
      done_ = true;
      Report(TAPELI_MSG_FAILED, 0);
      return;
    }
    if (firstMs_ < 0) {
      firstMs_ = frame.ms;
      Report(TAPELI_MSG_RECORDING, 0);
    }
  }
  if (!file_->Write(frame.data, key, frame.ms)) {
    Fail();
    return;
  }
  if (lastReportMs_ < 0 || frame.ms - lastReportMs_ >= 1000) {
    lastReportMs_ = frame.ms;
    Report(TAPELI_MSG_WRITTEN, 0);
    Report(TAPELI_MSG_SECONDS, static_cast<int>((frame.ms - firstMs_) / 1000));
  }
}

}  // namespace tapeli
