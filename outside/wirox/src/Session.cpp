#include "Session.h"

namespace wirox {

class SessionImpl {};

Session::Session(LoginParams) {}
Session::~Session() = default;
void Session::Begin() { NotifyLogin(WIROX_LOGIN_NET_FAILED, nullptr, 0); }
void Session::End() {}
bool Session::LoggedIn() const { return false; }
int Session::UserId() const { return 0; }
int Session::SvrVersion() const { return 0; }
std::string Session::Token() const { return {}; }
std::string Session::Account() const { return {}; }
void Session::ChannelChanged(uint64_t, ChannelEvent) {}
int Session::StartUserTrans(uint64_t) { return -3; }
void Session::SendMC(uint64_t) {}
bool Session::Drop() { return false; }

}  // namespace wirox
