#include "qt/ProcessRecorder.h"

namespace qt {

ProcessRecorder::ProcessRecorder() {
  qw::SetLaunchHook([this](const qw::LaunchRequest& request) { return Record(request); });
}

ProcessRecorder::~ProcessRecorder() { qw::SetLaunchHook(nullptr); }

std::vector<qw::LaunchRequest> ProcessRecorder::Launches() const {
  std::lock_guard lock(mutex_);
  return launches_;
}

void ProcessRecorder::SetStartsSucceed(bool succeed) {
  std::lock_guard lock(mutex_);
  succeed_ = succeed;
}

bool ProcessRecorder::Record(const qw::LaunchRequest& request) {
  std::lock_guard lock(mutex_);
  launches_.push_back(request);
  return succeed_;
}

}  // namespace qt
