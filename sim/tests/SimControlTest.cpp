// The control channel's commands: malformed lines are refused with the list
// of commands, the media side goes away and comes back on its port, and a
// device is taken offline and back.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "Fleet.h"
#include "MediaServer.h"
#include "SimControl.h"
#include "SimServer.h"
#include "WireDamage.h"

namespace {

namespace fs = std::filesystem;
using qorvisim::SimControl;

// A plain TCP connection to the loopback port, or -1 when refused.
int Connect(unsigned short port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // On success the caller owns the socket and has to close it; on failure it is closed here.
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0) return fd;
  ::close(fd);
  return -1;
}

// Whether the server ended the connection (read gives end of file or an
// error, not a time-out).
bool EndedByServer(int fd) {
  // Ten seconds bound the wait. If they run out, recv fails with EAGAIN or EWOULDBLOCK, which
  // counts as a connection still open.
  timeval wait{10, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof(wait));
  char byte = 0;
  const ssize_t got = ::recv(fd, &byte, 1, 0);
  // A reset counts as ended just as an orderly close does, since a server that drops a connection
  // may cause either.
  return got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
}

// Runs a session server and a media server for one generated fleet in this process and gives
// commands straight to SimControl::Run, so the tests compare reply texts and then look at the
// effect through a socket or the shared damage object.
class SimControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("sim-control-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    qorvisim::SimOptions options;
    options.port = 0;
    options.dataDir = dir_.string();
    options.settings.pushIntervalMs = 0;
    // The server gets the same object the test holds, so a rate changed by a command can be read
    // back through damage_.
    options.settings.damage = damage_;
    server_ = std::make_unique<qorvisim::SimServer>(fleet_, options);
    std::string error;
    ASSERT_TRUE(server_->Start(&error)) << error;
    ASSERT_TRUE(media_.Start(&error)) << error;
    control_ = std::make_unique<SimControl>(*server_, media_);
  }
  void TearDown() override {
    // Taken down in the reverse of the order it was built: the control, made from both servers,
    // goes before they stop, and the folder goes last.
    control_.reset();
    media_.Stop();
    if (server_) server_->Stop();
    fs::remove_all(dir_);
  }

  fs::path dir_;
  std::shared_ptr<qorvisim::WireDamage> damage_ = std::make_shared<qorvisim::WireDamage>(
      qorvisim::WireDamage::Rates{}, qorvisim::WireDamage::Rates{}, 1);
  // Declared before media_, which is constructed from it; members are initialised in the order of
  // their declaration.
  qorvisim::Fleet fleet_ = qorvisim::Fleet::Generate(3, 1, "Amber-Field-9");
  qorvisim::MediaServer media_{fleet_, qorvisim::MediaSettings{}};
  std::unique_ptr<qorvisim::SimServer> server_;
  std::unique_ptr<SimControl> control_;
};

TEST_F(SimControlTest, MalformedCommandsAreRefusedWithTheListOfCommands) {
  const std::string usage =
      "error: commands are \"alarms N TYPE\", \"media off\", \"media on\", \"device IDNO off\", \"device IDNO on\", "
      "\"garble RATES\" and \"truncate RATES\"";
  // Covers missing, non-numeric, zero, negative and too large numbers, unknown words and words
  // left over. "device 10001 off now" fails for its extra word, and "garble 2" because a rate is
  // at most 1.
  for (const char* line : {"", "reboot", "alarms", "alarms 3", "alarms x 2", "alarms 0 2", "alarms -4 2", "alarms 3 0",
                           "alarms 3 2 9", "alarms 2000000 2", "media", "media up", "media off now", "device",
                           "device 10001", "device 10001 down", "device 10001 off now", "garble", "garble 2",
                           "truncate media=x", "garble 0.1 0.2"}) {
    EXPECT_EQ(control_->Run(line), usage) << '"' << line << '"';
  }
  // A well-formed command is carried out even when there is nobody to send to: the count is 0 and
  // the reply is no error.
  EXPECT_EQ(control_->Run("alarms 3 2"), "sent 0 alarms of type 2") << "no client watches a vehicle";
}

TEST_F(SimControlTest, TheDamageRatesChangeWhileTheSimRuns) {
  EXPECT_FALSE(damage_->Any(qorvisim::WireDamage::kMedia));
  EXPECT_EQ(control_->Run("garble media=1"), "garble media=1");
  // At rate 1 the outcome is certain, so a single draw is enough and no seed matters.
  EXPECT_EQ(damage_->Next(qorvisim::WireDamage::kMedia), qorvisim::WireDamage::kGarbled);
  EXPECT_FALSE(damage_->Any(qorvisim::WireDamage::kSession));
  EXPECT_EQ(control_->Run("truncate 1"), "truncate 1");
  // Asks the session channel because its garble rate is still 0, leaving truncation as the only
  // outcome. On the media channel both rates are now 1.
  EXPECT_EQ(damage_->Next(qorvisim::WireDamage::kSession), qorvisim::WireDamage::kTruncated);
  // The two kinds of damage have separate rates, so both have to go back to 0 before the media
  // channel is free of damage.
  EXPECT_EQ(control_->Run("garble 0"), "garble 0");
  EXPECT_EQ(control_->Run("truncate 0"), "truncate 0");
  EXPECT_FALSE(damage_->Any(qorvisim::WireDamage::kMedia));
}

TEST_F(SimControlTest, TheMediaSideDropsItsConnectionsAndComesBackOnItsPort) {
  // Remembered before the media side stops, to check afterwards that this very port refuses
  // connections and later takes them again.
  const unsigned short port = media_.Port();
  const int open = Connect(port);
  ASSERT_GE(open, 0);

  EXPECT_EQ(control_->Run("media off"), "media off");
  EXPECT_TRUE(EndedByServer(open)) << "an open connection outlived the media side";
  ::close(open);
  EXPECT_EQ(Connect(port), -1) << "the media port still takes connections";
  EXPECT_EQ(control_->Run("media off"), "media already off");

  EXPECT_EQ(control_->Run("media on"), "media on, port " + std::to_string(port));
  const int again = Connect(port);
  ASSERT_GE(again, 0);
  // Served: a request without TLS is answered by closing the connection.
  const std::string plain = "{\"op\":\"live\"}\n";
  // Connecting alone proves little, as the system can complete a connection that no one has
  // accepted. MSG_NOSIGNAL turns a write to a closed connection into an error instead of a signal
  // that ends the test.
  EXPECT_EQ(::send(again, plain.data(), plain.size(), MSG_NOSIGNAL), static_cast<ssize_t>(plain.size()));
  EXPECT_TRUE(EndedByServer(again)) << "the media side took the connection but serves no one";
  ::close(again);
  EXPECT_EQ(control_->Run("media on"), "media already on");
}

TEST_F(SimControlTest, ADeviceGoesOfflineAndComesBack) {
  const std::string idno = fleet_.vehicles[1].devices.front().idno;
  EXPECT_EQ(control_->Run("device " + idno + " off"), "device " + idno + " off");
  EXPECT_EQ(control_->Run("device " + idno + " on"), "device " + idno + " on");
  // The form of the command is right, so the reply names the unknown device instead of listing the
  // commands.
  EXPECT_EQ(control_->Run("device no-such-device off"), "error: no vehicle has the device no-such-device");
}

}  // namespace
