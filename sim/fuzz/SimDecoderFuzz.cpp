// Client messages as qorvi-sim's dispatcher takes them, before and after a
// login: malformed frames, wrong versions, unknown types, odd members; and
// each message as the track, upload and device-job families and the
// track-in-fence search take it.
#include <cstddef>
#include <cstdint>

#include <string>

#include "FuzzScratch.h"
#include "SimConnection.h"
#include "SimFamily.h"
#include "WireFrame.h"

namespace {

// Stands in for the simulator behind a connection: the fleet and task desk are real objects, while
// the other answers are fixed text or constants, so a reply depends on the message and not on
// files or a running server.
class FuzzHost : public qorvisim::SimHost {
 public:
  FuzzHost() : fleet_(qorvisim::Fleet::Generate(3, 1, "fuzz-password")), tasks_(fleet_, 1) {
    std::string error;
    tasks_.Load("", &error);
  }
  qorvisim::SimSettings Settings() const override { return {}; }
  const qorvisim::Fleet& GetFleet() const override { return fleet_; }
  void Capture(std::string_view) override {}
  // Computed from the user name and a constant on each call, so any name gets a verifier and
  // SetVerifier has nothing to store.
  wiroxwire::ScramVerifier VerifierFor(const std::string& user) const override {
    return wiroxwire::ScramSha256::DecoyVerifier(user, "secret");
  }
  void SetVerifier(const std::string&, const std::string&) override {}
  std::string NewToken() const override { return "token"; }
  std::string AppInfoJson() const override { return "{}"; }
  std::string UserInfoJson(const qorvisim::SimUser&) const override { return "{}"; }
  std::shared_ptr<const std::string> DevicesJson(int) override { return devices_; }
  std::shared_ptr<const std::string> DeviceAttributesJson(int) override { return attributes_; }
  qorvisim::ListText StatusJson(const std::vector<std::string>&, int) const override { return {"{\"data\":", {}, "}"}; }
  std::string ListJson(const char*, const qorvisim::SimUser&) const override { return "{}"; }
  std::string XmlAnswer(const std::string&, int) const override { return "<x/>"; }
  bool GeocodeAnswer(std::string_view, std::string* json) const override {
    *json = "{\"result\":1}";
    return true;
  }
  bool TakeUserTransRefusal() override { return false; }
  // The count stays at 1 however many logins fail, so failures from earlier inputs don't add up.
  int NoteFailedLogin(const std::string&) override { return 1; }
  void ForgetFailedLogins(const std::string&) override {}
  qorvisim::TaskDesk& Tasks() override { return tasks_; }
  std::string DataDir() const override { return dataDir_; }
  std::string AlarmHandleAnswer(std::string_view) override { return "{}"; }

 private:
  // Must stay declared above tasks_, which the constructor builds from it; members are initialised
  // in declaration order.
  qorvisim::Fleet fleet_;
  qorvisim::TaskDesk tasks_;
  std::shared_ptr<const std::string> devices_ = std::make_shared<const std::string>("{}");
  // Shares the string devices_ points to, so it has to be declared after it.
  std::shared_ptr<const std::string> attributes_ = devices_;
  std::string dataDir_ = FuzzScratch::Path("sim-data");
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Built once and kept for the whole run to spare each input the set-up; changes a message makes
  // to the task desk therefore remain for later inputs.
  static FuzzHost host;
  static boost::asio::io_context io;
  static boost::asio::ssl::context ssl(boost::asio::ssl::context::tls_server);
  // A new connection per input, so no session state carries over. Its socket is never opened;
  // frames are handed straight to OnFrame.
  auto connection = std::make_shared<qorvisim::SimConnection>(boost::asio::ip::tcp::socket(io), ssl, host, io);
  static const std::string hello =
      "{\"type\":\"hello\",\"version\":" + std::to_string(wiroxwire::kProtocolVersion) + "}";
  // The greeting carries the current protocol version and goes first, so the input is taken as the
  // message after a hello.
  connection->OnFrame(hello);
  std::string_view frame(reinterpret_cast<const char*>(data), size);
  connection->OnFrame(frame);

  rapidjson::Document header;
  std::string_view body;
  std::string error;
  if (!wiroxwire::WireFrame::Decode(frame, &header, &body, &error)) return 0;
  const std::string_view type = wiroxwire::WireFrame::String(header, "type");
  // Each family gets the message whatever its type and whatever OnFrame made of it, which reaches
  // the handlers without a login.
  for (auto& family : qorvisim::MakeSimFamilies(*connection)) family->OnMessage(type, header, body);
  qorvisim::TrackInFenceJson(header, host, 0);
  return 0;
}
