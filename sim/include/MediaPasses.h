// The session tokens the media server honours: the session server grants
// one at each login, with the company its user sees, and takes it back when
// the session ends. Asked from the media server's connection threads.
#pragma once

#include <mutex>
#include <string>
#include <unordered_map>

namespace qorvisim {

// A user of company 0 sees every company.
inline bool CompanySees(int userCompany, int company) { return userCompany == 0 || userCompany == company; }

class MediaPasses {
 public:
  void Grant(const std::string& token, int company) {
    if (token.empty()) return;
    std::lock_guard lock(lock_);
    companyOf_[token] = company;
  }
  void Revoke(const std::string& token) {
    std::lock_guard lock(lock_);
    companyOf_.erase(token);
  }
  // The token is a live session's and its user sees devices of `company`.
  bool Admits(const std::string& token, int company) const {
    std::lock_guard lock(lock_);
    auto found = companyOf_.find(token);
    return found != companyOf_.end() && CompanySees(found->second, company);
  }
  bool Holds(const std::string& token) const {
    std::lock_guard lock(lock_);
    return companyOf_.count(token) != 0;
  }

 private:
  mutable std::mutex lock_;
  std::unordered_map<std::string, int> companyOf_;
};

}  // namespace qorvisim
