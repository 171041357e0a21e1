// The media server serves a request only over TLS and only with the token of
// a live session whose user sees the device.
#include <gtest/gtest.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/write.hpp>
#include <istream>
#include <string>

#include "MediaServer.h"

namespace {

namespace asio = boost::asio;
using asio::ip::tcp;

qorvisim::Fleet TwoCompanies() {
  qorvisim::Fleet fleet;
  for (int company : {1, 2}) {
    qorvisim::SimVehicle vehicle;
    vehicle.id = company;
    vehicle.company = company;
    vehicle.plate = "P" + std::to_string(company);
    qorvisim::SimDevice device;
    device.id = company;
    device.idno = "1000" + std::to_string(company);
    device.channels = 1;
    device.sim = "13800000000" + std::to_string(company);
    vehicle.devices.push_back(device);
    fleet.vehicles.push_back(vehicle);
  }
  return fleet;
}

// The answer line to one request line over TLS; empty when none came.
std::string Ask(unsigned short port, const std::string& line) {
  asio::io_context io;
  asio::ssl::context context(asio::ssl::context::tls_client);
  context.set_verify_mode(asio::ssl::verify_none);
  asio::ssl::stream<tcp::socket> stream(io, context);
  boost::system::error_code error;
  stream.lowest_layer().connect({asio::ip::make_address("127.0.0.1"), port}, error);
  if (!error) stream.handshake(asio::ssl::stream_base::client, error);
  if (!error) asio::write(stream, asio::buffer(line + "\n"), error);
  asio::streambuf answer;
  if (!error) asio::read_until(stream, answer, '\n', error);
  if (error) return std::string();
  std::istream in(&answer);
  std::string first;
  std::getline(in, first);
  return first;
}

// What a plain TCP client hears: no answer line, only the end.
std::string AskPlain(unsigned short port, const std::string& line) {
  asio::io_context io;
  tcp::socket socket(io);
  boost::system::error_code error;
  socket.connect({asio::ip::make_address("127.0.0.1"), port}, error);
  if (!error) asio::write(socket, asio::buffer(line + "\n"), error);
  asio::streambuf answer;
  if (!error) asio::read_until(socket, answer, '\n', error);
  if (error) return std::string();
  std::istream in(&answer);
  std::string first;
  std::getline(in, first);
  return first;
}

bool Serves(const std::string& answer) { return answer.rfind("{\"result\":0,", 0) == 0; }

class MediaPassTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qorvisim::MediaSettings settings;
    settings.mainWidth = settings.subWidth = 64;
    settings.mainHeight = settings.subHeight = 48;
    settings.clipFrames = 5;
    settings.gop = 5;
    server_ = std::make_unique<qorvisim::MediaServer>(TwoCompanies(), settings);
    std::string error;
    ASSERT_TRUE(server_->Start(&error)) << error;
    server_->Passes()->Grant("every-company", 0);
    server_->Passes()->Grant("company-1", 1);
  }

  std::unique_ptr<qorvisim::MediaServer> server_;
};

TEST_F(MediaPassTest, OnlyALiveSessionWhoseUserSeesTheDeviceIsServed) {
  const std::string refused = "{\"result\":-2}";
  struct Case {
    const char* name;
    std::string request;
    bool served;
  } cases[] = {
      {"no token", R"({"op":"live","idno":"10001","channel":0,"stream":1})", false},
      {"an empty token", R"({"token":"","op":"live","idno":"10001","channel":0,"stream":1})", false},
      {"an unknown token", R"({"token":"guess","op":"live","idno":"10001","channel":0,"stream":1})", false},
      {"a token that is not a text", R"({"token":7,"op":"live","idno":"10001","channel":0,"stream":1})", false},
      {"another company's device", R"({"token":"company-1","op":"live","idno":"10002","channel":0,"stream":1})", false},
      {"another company's snapshot", R"({"token":"company-1","op":"snapshot","idno":"10002","channel":0})", false},
      {"another company's plate", R"({"token":"company-1","op":"search","idno":"P2","fileType":2})", false},
      {"its company's device", R"({"token":"company-1","op":"live","idno":"10001","channel":0,"stream":1})", true},
      {"every company's user", R"({"token":"every-company","op":"live","idno":"10002","channel":0,"stream":1})", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string answer = Ask(server_->Port(), c.request);
    if (c.served) {
      EXPECT_TRUE(Serves(answer)) << answer;
    } else {
      EXPECT_EQ(answer, refused);
    }
  }
}

TEST_F(MediaPassTest, AnEndedSessionsTokenIsRefusedAndPlainTcpIsNotAnswered) {
  const std::string live = R"({"token":"company-1","op":"live","idno":"10001","channel":0,"stream":1})";
  EXPECT_EQ(AskPlain(server_->Port(), live), "");
  server_->Passes()->Revoke("company-1");
  EXPECT_EQ(Ask(server_->Port(), live), "{\"result\":-2}");
}

}  // namespace
