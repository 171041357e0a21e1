#include "qt/SimLogin.h"

#include "win/httppins.h"

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "wirox.h"
#include "wirox_testhook.h"

namespace qt {

namespace {

constexpr const char* kPassword = "Gr33n-Harbour";

class LoginInbox {
 public:
  static void OnLogin(int code, void* user) {
    auto* inbox = static_cast<LoginInbox*>(user);
    std::lock_guard<std::mutex> lock(inbox->mutex_);
    inbox->code_ = code;
    inbox->came_.notify_all();
  }
  int Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    came_.wait_for(lock, std::chrono::seconds(10), [&] { return code_ != kNone; });
    return code_;
  }

 private:
  static constexpr int kNone = -100;
  std::mutex mutex_;
  std::condition_variable came_;
  int code_ = kNone;
};

}  // namespace

SimLogin::SimLogin(const std::string& name, int vehicles, uint32_t seed)
    : dir_(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()))),
      fleet_(qorvisim::Fleet::Generate(vehicles, seed, kPassword)) {}

bool SimLogin::Start(std::string* error) {
  std::filesystem::remove_all(dir_);
  std::filesystem::create_directories(dir_);
  return Launch(error);
}

bool SimLogin::Restart(std::string* error) {
  Logout();
  sim_.reset();
  return Launch(error);
}

void SimLogin::Logout() {
  if (!loggedIn_) return;
  WIROX_LogoutDirSvr();
  WIROX_RegLoginMsg(nullptr, nullptr);
  loggedIn_ = false;
}

bool SimLogin::Launch(std::string* error) {
  wiroxhook::SetPinFile((dir_ / "pins").string());
  // The web requests to the sim trust the certificate the login pinned.
  qw::SetHttpPinFile((dir_ / "pins").string());
  qorvisim::SimOptions options;
  options.port = 0;
  options.dataDir = (dir_ / "sim").string();
  options.settings.pushIntervalMs = 0;
  options.settings.alarmPerMille = 0;
  options.settings.webPort = 0;
  options.settings.offlineSpells = false;
  sim_ = std::make_unique<qorvisim::SimServer>(fleet_, options);
  if (!sim_->Start(error)) return false;
  return LogIn(error);
}

bool SimLogin::Relogin(std::string* error) {
  Logout();
  return LogIn(error);
}

bool SimLogin::LogIn(std::string* error) {
  WIROX_Initialize(0);
  LoginInbox login;
  WIROX_RegLoginMsg(&login, &LoginInbox::OnLogin);
  const bool sent = WIROX_LoginDirSvr("127.0.0.1", sim_->Port(), "", "admin", kPassword, 1) == WIROX_OK;
  loggedIn_ = sent && login.Wait() == WIROX_LOGIN_SUCCESS;
  if (!loggedIn_) {
    WIROX_RegLoginMsg(nullptr, nullptr);
    *error = "the login to the sim failed";
  }
  return loggedIn_;
}

SimLogin::~SimLogin() {
  Logout();
  sim_.reset();
  std::filesystem::remove_all(dir_);
}

}  // namespace qt
